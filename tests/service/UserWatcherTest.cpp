// The user watcher against the simulated service: it reports the list once,
// stays quiet while nothing compared changes, reports a changed password
// hash, ignores a field that is not compared, watches only for the active
// session's user as system.json says it at each moment, reads no file while
// nothing changes, and ends with its owner.
#include "DataManagerFixture.h"
#include "KDUserWatcher.h"
#include "KdFileWatch.h"

#include <QElapsedTimer>
#include <QSaveFile>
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
    // Describes the machine in the root's system.json for the rest of the
    // test: the program runs as "watch-owner", the active session is
    // `sessionUser`'s. Written as a new file renamed over the old one.
    void describeMachine(const char *sessionUser)
    {
        QSaveFile file(kdwin::platformRoot() + "/system.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QByteArray(R"({"user": {"name": "watch-owner"}, "sessions": [{"id": 1, "user": ")")
            + sessionUser + "\"}]}");
        ASSERT_TRUE(file.commit());
        describedMachine = true;
    }
    void TearDown() override
    {
        if (describedMachine)
            QFile::remove(kdwin::platformRoot() + "/system.json");
        kdtest::DataManagerTest::TearDown();
    }
    // Changes a compared field of the first profile.
    void changeFirstProfile(const char16_t *hash)
    {
        const auto first = *dm->getUserInfoList().begin();
        KDUserInfo info = first.second;
        info.setPasswordHash(hash);
        ASSERT_TRUE(dm->clientData().setUserInfo(first.first, info));
    }

    QObject receiver;
    std::vector<KDUserWatcher::UserList> reports;
    bool describedMachine = false;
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

// The session's user is read again when system.json changes, however long
// the watcher had been looking at an unchanged machine.
TEST_F(UserWatcher, FollowsTheActiveSessionsUserAsTheSystemFileChanges)
{
    importAll();
    describeMachine("someone-else");
    KDUserWatcher watcher(0, 20);
    watch(watcher);
    QTest::qWait(200);
    EXPECT_TRUE(reports.empty()) << "another user's session: this copy does not watch";

    describeMachine("watch-owner");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 1; }, 3000));
    changeFirstProfile(u"00112233445566778899");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }, 3000));

    describeMachine("someone-else");
    // The watcher learns of the rewrite shortly after it; a change made
    // before then may still be reported, not one made after.
    QTest::qWait(200);
    const std::size_t seen = reports.size();
    changeFirstProfile(u"FFEEDDCCBBAA99887766");
    QTest::qWait(200);
    EXPECT_EQ(reports.size(), seen);
}

// Once the list was reported and the log-in tries are over, a look that finds
// nothing changed reads no file's status (nor anything else the kernel has).
TEST_F(UserWatcher, AnIdleLookReadsNoFile)
{
    importAll();
    KDUserWatcher watcher(0, 10);
    watch(watcher);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 1; }, 3000));
    QTest::qWait(100);
    const int reads = kdwin::testing::fileStatusReads();
    QTest::qWait(300);
    EXPECT_EQ(kdwin::testing::fileStatusReads(), reads);
    EXPECT_EQ(reports.size(), 1u);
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
