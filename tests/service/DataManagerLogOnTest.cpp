// The choice of the profile to log into for the Windows account that runs
// the interface, over the simulated service's family.
#include "DataManagerFixture.h"

#include "KDWinProcess.h"
#include "SimFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <system_error>

using kdtest::DataManagerTest;

namespace {

// Rewrites system.json whole as {"user":{"uid":rid}}, the account description the tests rely on
// for the RID. A failed ASSERT_TRUE leaves just this helper: the calling test runs on with the old
// account.
void setAccountRid(uint32_t rid)
{
    QFile file(kdwin::platformRoot() + "/system.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QJsonObject user{{"uid", int(rid)}};
    file.write(QJsonDocument(QJsonObject{{"user", user}}).toJson());
}

// Adds the bits of set, then takes away those of clear, so a bit given in both ends up cleared.
// The id must exist in the model, since the looked-up user is dereferenced at once. The change is
// made on a copy and takes effect through setUser().
void setFlags(kdsim::SimServiceModel &model, int32_t id, uint16_t set, uint16_t clear)
{
    kdsim::SimUser user = *model.user(id);
    user.flags = uint16_t((user.flags | set) & ~clear);
    model.setUser(user);
}

// Removes the account file before the base class tears down, so that the RID of one test is not
// read by the next. A test that wrote no such file is fine: the result of remove() is ignored.
class LogOnTest : public DataManagerTest
{
protected:
    void TearDown() override
    {
        QFile::remove(kdwin::platformRoot() + "/system.json");
        DataManagerTest::TearDown();
    }
};

TEST_F(LogOnTest, ChoosesTheSuitableProfile)
{
    constexpr uint16_t Logged = KDUserInfo::FlagLogged;
    struct Case
    {
        const char *name;
        uint32_t rid;
        // Changes the freshly seeded family before it is imported.
        std::function<void(kdsim::SimServiceModel &)> arrange;
        bool result;
        int loggedAfter; // 0: unchanged
        // How many 118 requests, the log on, the call may send. Confirming the current profile 7
        // is a success with 0 requests.
        int requests118;
        const char *line;
    };
    const Case cases[] = {
        {"bound profile of this account", 1001, [](kdsim::SimServiceModel &) {}, true, 6, 1,
         "Successfully log into 6. Tom"},
        {"parent logged in", 1001,
         [](kdsim::SimServiceModel &m) {
             // The flag leaves profile 3 before profile 1 gets it, so that the two are not logged
             // in together.
             setFlags(m, 3, 0, Logged);
             setFlags(m, 1, Logged, 0);
         },
         false, 0, 0, "getLoggedUser: 1"},
        {"bound profile disabled, current normal profile confirmed", 1001,
         [](kdsim::SimServiceModel &m) {
             setFlags(m, 6, KDUserInfo::FlagDisabled, 0);
             setFlags(m, 3, 0, Logged);
             kdsim::SimUser seven = kdsim::makeUser(7, u"Sept", 2, Logged);
             m.setUser(seven);
         },
         true, 7, 0, "Gonna log into current user (ID = 7)"},
        {"no bound profile: offline", 2000,
         [](kdsim::SimServiceModel &m) { setFlags(m, 3, 0, Logged); }, true, 3, 1,
         "Gonna log into offline user (ID = 3)"},
        {"no bound profile and no offline profile", 2000,
         [](kdsim::SimServiceModel &m) { m.removeUser(3); }, false, 0, 0,
         "Can't find offline user"},
        {"no normal profile: default", 2000,
         [](kdsim::SimServiceModel &m) {
             m.removeUser(5);
             // With 5 removed and 6 disabled no normal profile can be chosen, and the default
             // profile 2 is expected.
             setFlags(m, 6, KDUserInfo::FlagDisabled, 0);
             setFlags(m, 3, 0, Logged);
         },
         true, 2, 1, "Successfully log into 2. "},
        {"no normal profile, parent logged in", 2000,
         [](kdsim::SimServiceModel &m) {
             m.removeUser(5);
             m.removeUser(6);
             setFlags(m, 3, 0, Logged);
             setFlags(m, 1, Logged, 0);
         },
         false, 0, 0, "Number of normal users: 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows remove and disable profiles, so each starts again from the seed. The cache is
        // emptied too, or profile 7 of an earlier row could still be found.
        model->setState(kdsim::seedState());
        c.arrange(*model);
        dm->clientData().clear();
        importAll();
        setAccountRid(c.rid);
        // Cleared after the import, so that the count of 118 covers logIntoSuitableUser() alone.
        model->clearLog();
        const KDUserEntry before = dm->clientData().getLoggedUser();
        EXPECT_EQ(dm->logIntoSuitableUser(), c.result);
        EXPECT_EQ(model->count(118), c.requests118);
        if (c.loggedAfter)
            EXPECT_TRUE(dm->clientData().isLogged(c.loggedAfter));
        else
            EXPECT_EQ(dm->clientData().getLoggedUser().first, before.first);
        EXPECT_TRUE(logged(c.line)) << c.line;
    }
}

TEST_F(LogOnTest, RefusedLogOnIsFalse)
{
    importAll();
    setAccountRid(1001);
    // The account is the one bound to profile 6, as in the first row above, but the service now
    // answers False. The cache must not show 6 as logged in.
    model->addFault(118, kdsim::SimFault::False, 1);
    EXPECT_FALSE(dm->logIntoSuitableUser());
    EXPECT_TRUE(logged("Failed to log into 6. Tom"));
    EXPECT_FALSE(dm->clientData().isLogged(6));
}

// Without the account's RID nothing is chosen, and nothing is thrown at the
// worker thread that asks; the recorder still gets a file name.
TEST_F(LogOnTest, UnreadableAccountGivesFalse)
{
    // The family is imported first, so a false result comes from the RID and not from an empty
    // cache.
    importAll();
    struct Case
    {
        const char *name;
        KDDataManager::RidReader reader;
        const char *fileName;
    };
    // An exception or an empty text gives the name "unknown"; other text goes into the file name
    // as it is, even when it is no valid RID. 4294967296 is 2^32, one more than 32 bits can hold.
    const Case cases[] = {
        {"throws",
         []() -> std::u16string {
             throw std::system_error(5, std::system_category(), "OpenProcessToken failed");
         },
         "UI_unknown.bin"},
        {"empty", [] { return std::u16string(); }, "UI_unknown.bin"},
        {"not a number", [] { return std::u16string(u"12ab"); }, "UI_12ab.bin"},
        {"beyond 32 bits", [] { return std::u16string(u"4294967296"); }, "UI_4294967296.bin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reader is shared by the whole program. The checks in this loop are EXPECTs, which do
        // not return, so the saved reader is put back even after a failed row.
        const KDDataManager::RidReader saved = KDDataManager::setRidReader(c.reader);
        // Starts as true so that a call that throws before assigning also fails the next check.
        bool result = true;
        EXPECT_NO_THROW(result = dm->logIntoSuitableUser());
        EXPECT_FALSE(result);
        std::string fileName;
        EXPECT_NO_THROW(fileName = KDDataManager::recorderFileName());
        EXPECT_EQ(fileName, c.fileName);
        KDDataManager::setRidReader(saved);
    }
    EXPECT_EQ(logCount("Can't read the Windows account RID: no profile chosen"), 4);
    EXPECT_EQ(model->count(118), 0);
    EXPECT_EQ(KDDataManager::recorderFileName(),
              "UI_" + QString::fromStdU16String(KD::WinHelper::getCurrentUserRid()).toStdString()
                  + ".bin");
}

} // namespace
