// The user watcher against the simulated service: it reports the list once,
// stays quiet while nothing compared changes, reports a changed password
// hash, ignores a field that is not compared, and ends with its owner.
#include "DataManagerFixture.h"
#include "KDUserWatcher.h"

#include <QElapsedTimer>
#include <QTest>

#include <vector>

namespace {

class UserWatcher : public kdtest::DataManagerTest
{
protected:
    // The reports as the screens' thread receives them.
    void watch(KDUserWatcher &watcher)
    {
        QObject::connect(
            &watcher, &KDUserWatcher::userListChanged, &receiver,
            [this](const KDUserWatcher::UserList &users) { reports.push_back(users); });
    }
    QObject receiver;
    std::vector<KDUserWatcher::UserList> reports;
};

TEST_F(UserWatcher, ReportsOnlyChangesOfTheComparedFields)
{
    importAll();
    const KDUserWatcher::UserList first = dm->getUserInfoList();
    ASSERT_FALSE(first.empty());
    auto watcher = std::make_unique<KDUserWatcher>(0, 20);
    watch(*watcher);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 1; }, 3000));
    EXPECT_TRUE(KD::sameUserLists(reports[0], first));
    EXPECT_TRUE(
        waitUntil([this] { return logged("Do logIntoSuitableUser() with the time(s): 1"); }));

    // Ten looks or so, nothing changed.
    QTest::qWait(200);
    EXPECT_EQ(reports.size(), 1u);

    const int id = first.begin()->first;
    KDUserInfo info = first.begin()->second;
    info.passwordSalt += 1;
    ASSERT_TRUE(dm->clientData().setUserInfo(id, info));
    QTest::qWait(200);
    EXPECT_EQ(reports.size(), 1u) << "the salt is not compared";

    info.setPasswordHash(u"0123456789ABCDEF");
    ASSERT_TRUE(dm->clientData().setUserInfo(id, info));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }, 3000));
    EXPECT_EQ(reports[1].at(id).getPasswordHash(), u"0123456789ABCDEF");

    // A list handed over from elsewhere counts as seen.
    info.level = KD::UserLevel(int(info.level) == 1 ? 2 : 1);
    KDUserWatcher::UserList handed = reports[1];
    handed[id] = info;
    watcher->setCurrentList(handed);
    ASSERT_TRUE(dm->clientData().setUserInfo(id, info));
    QTest::qWait(200);
    EXPECT_EQ(reports.size(), 2u);

    QElapsedTimer ending;
    ending.start();
    watcher.reset();
    EXPECT_LT(ending.elapsed(), 1000);
}

TEST_F(UserWatcher, AWatcherWithoutAFirstDelayStaysIdle)
{
    importAll();
    KDUserWatcher watcher(-1, 20);
    watch(watcher);
    QTest::qWait(200);
    EXPECT_TRUE(reports.empty());
}

} // namespace
