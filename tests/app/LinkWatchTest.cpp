// The link watch against the simulated service and the program's own
// broadcast receiver: the status follows the service going away, and a
// service back again is read afresh, profiles it no longer has dropped.
#include "DataManagerFixture.h"
#include "KDBroadcastReceiver.h"
#include "KDLinkWatch.h"
#include "KDSocket.h"

#include <QSignalSpy>
#include <QTest>

namespace {

class LinkWatchTest : public kdtest::DataManagerTest
{
protected:
    void SetUp() override
    {
        // The receiver tries again after the connect time-out: short here.
        saved = KDSocket::defaultTimeouts();
        KDSocket::Timeouts brief = saved;
        brief.connectMs = 200;
        KDSocket::setDefaultTimeouts(brief);
        kdtest::DataManagerTest::SetUp();
    }
    void TearDown() override
    {
        KDBroadcastReceiver::shutdownInstance();
        if (!sim->isRunning()) {
            ASSERT_TRUE(sim->start());
        }
        kdtest::DataManagerTest::TearDown();
        KDSocket::setDefaultTimeouts(saved);
    }

    // Looks at the link on every turn, as the controller's tick does, until
    // the condition holds.
    bool watchUntil(KD::LinkWatch &watch, const std::function<bool()> &condition)
    {
        return QTest::qWaitFor(
            [&] {
                watch.watch();
                return condition();
            },
            8000);
    }

    KDSocket::Timeouts saved;
};

TEST_F(LinkWatchTest, TheStatusFollowsTheServiceAndItsReturnIsReadAfresh)
{
    KD::LinkWatch watch;
    QSignalSpy status(&watch, &KD::LinkWatch::serviceStatusChanged);
    QSignalSpy resynced(&watch, &KD::LinkWatch::resynced);
    watch.open();
    EXPECT_TRUE(logged("Broadcast channel connected."));
    EXPECT_TRUE(logged("Data imported successfully from service"));
    KDUserInfo tom;
    ASSERT_TRUE(dm->getUserInfo(6, tom));
    EXPECT_EQ(dm->getServiceStatusValue(), 1);

    // Nothing changed: a look costs no request and says nothing.
    model->clearLog();
    watch.watch();
    EXPECT_TRUE(model->requests().empty());
    EXPECT_EQ(status.count(), 0);
    EXPECT_EQ(resynced.count(), 0);

    sim->stop();
    ASSERT_TRUE(watchUntil(watch, [&] { return status.count() == 1; }));
    EXPECT_EQ(status.at(0).at(0).toBool(), false);
    EXPECT_EQ(dm->getServiceStatusValue(), 0);
    EXPECT_TRUE(logged("Service does not answer"));

    // Back with a profile fewer, removed while no broadcast could say so.
    ASSERT_TRUE(model->removeUser(6));
    ASSERT_TRUE(sim->start());
    ASSERT_TRUE(watchUntil(watch, [&] { return resynced.count() == 1; }));
    EXPECT_EQ(status.count(), 2);
    EXPECT_EQ(status.at(1).at(0).toBool(), true);
    EXPECT_EQ(dm->getServiceStatusValue(), 1);
    EXPECT_TRUE(logged("Service link restored: re-importing its data"));
    EXPECT_TRUE(logged("Profile 6 is gone from the service"));
    EXPECT_FALSE(dm->getUserInfo(6, tom));
    KDUserInfo lea;
    EXPECT_TRUE(dm->getUserInfo(5, lea));

    // Read once: the next looks leave it.
    watch.watch();
    EXPECT_EQ(resynced.count(), 1);
}

} // namespace
