// What a broadcast changes in the cache and what it tells the screens, against
// the simulated service: the cache-only changes send nothing, the re-reads
// ask the service, and the outcome names the texts and steps to show.
#include "DataManagerFixture.h"
#include "KDBroadcastItem.h"
#include "KDBroadcastReactions.h"
#include "KDRequestUserInfo.h"
#include "KDSocketStructure.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

using Outcome = KD::BroadcastOutcome;

// The user id travels in intValue1. Tests that need name, intValue2 or intValue6 set them on the
// returned item.
KDBroadcastItem item(int type, int userId = 0, const std::u16string &text = {})
{
    KDBroadcastItem broadcast;
    broadcast.type = type;
    broadcast.intValue1 = userId;
    broadcast.text = text;
    return broadcast;
}

// Broadcast 408 carries the removed profile's name in block, little-endian.
KDBroadcastItem deleted(int userId, const std::u16string &name)
{
    KDBroadcastItem broadcast = item(KDSocketStructure::BROADCAST_NOTIFY_DELETE_USER, userId);
    // Each UTF-16 unit takes two bytes, low byte first: é (U+00E9) becomes e9 00. The name must
    // fit in block at that size. An empty name writes nothing, which gives the unnamed case.
    for (size_t i = 0; i < name.size(); ++i) {
        broadcast.block[2 * i] = uint8_t(name[i] & 0xff);
        broadcast.block[2 * i + 1] = uint8_t(name[i] >> 8);
    }
    return broadcast;
}

class BroadcastReactionsTest : public kdtest::DataManagerTest
{
protected:
    // The base set-up comes first because it provides the model and the cache. The log is cleared
    // after the import, so a test that expects no requests sees only those its broadcasts cause.
    void SetUp() override
    {
        kdtest::DataManagerTest::SetUp();
        importAll();
        model->clearLog();
    }
    void TearDown() override
    {
        // The retry pause is a global setting that outlives the fixture. Tests shorten it, so it
        // is put back here for the ones that follow.
        KD::testing::setUnlockRetryMs(5000);
        kdtest::DataManagerTest::TearDown();
    }

    bool has(int id)
    {
        KDUserInfo info;
        return dm->getUserInfo(id, info);
    }

    // gtest builds a new fixture for each test, so no pending retry or other state passes from one
    // test to the next. It is constructed before SetUp runs.
    KD::BroadcastReactions reactions;
};

TEST_F(BroadcastReactionsTest, CacheOnlyChangesSendNothingAndSayWhatToShow)
{
    // The cases run in order on one cache. Profile 5 must still exist for the login and enabling
    // cases, so its deletion comes after them. A null key means no message is shown, and an empty
    // name means the message names nobody.
    const struct
    {
        const char *what;
        KDBroadcastItem broadcast;
        bool ends;
        const char *key;
        std::optional<std::u16string> name;
        bool updateTray;
        bool reload;
    } cases[] = {
        {"login of a cached profile", item(402, 5), false, "ids_user_connected", u"Léa", true,
         false},
        {"login of the offline profile", item(402, 3), false, "ids_user_disconnected", std::nullopt,
         true, false},
        {"login of an unknown profile", item(402, 99), false, nullptr, std::nullopt, true, false},
        {"logged-in profile changed", item(403, 6), false, "ids_user_connected", u"Tom", true,
         false},
        {"profile enabled", item(405, 5), false, "ids_active_user", u"Léa", false, false},
        {"unknown profile enabled", item(405, 99), true, nullptr, std::nullopt, false, false},
        {"profile deleted, named", deleted(4, u"Invité"), false, "ids_delete_user", u"Invité",
         false, false},
        {"profile deleted, unnamed", deleted(5, u""), true, nullptr, std::nullopt, false, false},
        {"a type of no rule", item(600), false, nullptr, std::nullopt, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome out = reactions.react(c.broadcast);
        EXPECT_EQ(out.ends, c.ends);
        // EXPECT_STREQ accepts two null pointers as equal and fails when just one is null, so the
        // cases without a message need no branch.
        EXPECT_STREQ(out.message.key, c.key);
        EXPECT_EQ(out.message.name, c.name);
        EXPECT_EQ(out.updateTray, c.updateTray);
        EXPECT_EQ(out.reloadChildSettings, c.reload);
        EXPECT_FALSE(out.rereadShownChild);
        // The log is not cleared between cases, so this covers every broadcast sent so far.
        EXPECT_TRUE(model->requests().empty()) << "the cache only";
    }
    // Both deletions took effect in the cache, including the one whose broadcast carried no name
    // and so showed no message.
    EXPECT_FALSE(has(4));
    EXPECT_FALSE(has(5));
    KDUserInfo tom;
    ASSERT_TRUE(dm->getUserInfo(6, tom));
    EXPECT_TRUE(tom.flags & KDUserInfo::FlagLogged);
}

TEST_F(BroadcastReactionsTest, AllowedCategoryIsAllowedInTheCache)
{
    // The profile holds the category before the broadcast arrives, so the reaction has an entry to
    // change. The broadcast gives the profile in intValue1 and the category in intValue2, both 5
    // here.
    dm->clientData().addCategory(5, KD::CategoryID(5), 0, 0);
    KDBroadcastItem broadcast = item(411, 5);
    broadcast.intValue2 = 5;
    EXPECT_TRUE(reactions.react(broadcast).reloadChildSettings);
    EXPECT_EQ(dm->clientData().getCategoryList(5).at(KD::CategoryID(5)).isAllow, 1);
    EXPECT_TRUE(model->requests().empty());
}

TEST_F(BroadcastReactionsTest, OnlyTheAdministratorsPasswordChangeRereadsItsRecord)
{
    KDUserInfo parent;
    ASSERT_TRUE(dm->getUserInfo(1, parent));
    // A marker the service does not hold. If the record is read again, the service's hash replaces
    // it, which is how the last part of the test detects the re-read. The changed copy has to be
    // stored back with setUserInfo to reach the cache.
    parent.setPasswordHash(u"unchanged");
    dm->clientData().setUserInfo(1, parent);

    KDBroadcastItem other = item(415, 5);
    other.name = u"Secret1";
    EXPECT_TRUE(reactions.react(other).ends);
    EXPECT_TRUE(model->requests().empty());

    // User id 0 stands for the administrator here, whose record has id 1, so the request to look
    // for is the one for profile 1.
    KDBroadcastItem admin = item(415, 0);
    admin.name = u"Secret1";
    EXPECT_TRUE(reactions.react(admin).ends);
    EXPECT_GE(model->count(KDRequestUserInfo::Code, 1), 1);
    ASSERT_TRUE(dm->getUserInfo(1, parent));
    EXPECT_EQ(parent.getPasswordHash(), model->user(1)->passwordHash);
    EXPECT_FALSE(logged("Secret1")) << "the name field is never taken or logged";
}

TEST_F(BroadcastReactionsTest, UpdateBroadcastsSayWhatTheUpdaterAndTrayShow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty file is enough, since the finished download is judged by whether its file exists.
    // With the missing path the same broadcast 419 is reported as a failure, with the text and
    // progress code of 420.
    const QString setup = dir.filePath("TutelioSetup.exe");
    QFile file(setup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const std::u16string present = QDir::toNativeSeparators(setup).toStdU16String();
    const std::u16string missing = (setup + ".gone").toStdU16String();

    const struct
    {
        const char *what;
        KDBroadcastItem broadcast;
        const char *key;
        // In this table -1 means that the broadcast sets no progress code or no status, and an
        // empty offered means that it leaves the offer alone.
        int progress;
        std::optional<bool> offered;
        int status;
    } cases[] = {
        {"download started", item(418), "ids_download_start", 418, std::nullopt, -1},
        {"download finished", item(419, 0, present), "ids_download_finish", 419, std::nullopt, -1},
        {"download finished, no file", item(419, 0, missing), "ids_download_error", 420,
         std::nullopt, -1},
        {"download failed", item(420, 0, u"x"), "ids_download_error", 420, std::nullopt, -1},
        {"new version", item(421, 0, u"8.1"), "ids_have_new_version", -1, true, 0},
        {"silent install stopped", item(422), "ids_silent_install_stop", 422, std::nullopt, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome out = reactions.react(c.broadcast);
        EXPECT_FALSE(out.ends);
        EXPECT_STREQ(out.message.key, c.key);
        EXPECT_EQ(out.progressCode, c.progress);
        EXPECT_EQ(out.updateOffered, c.offered);
        EXPECT_EQ(out.updateStatus, c.status);
    }

    // The check's result: 2 offers the version; 3 and 1 are the screen's
    // statuses 3 and 2; every other value only withdraws the offer.
    const struct
    {
        int result;
        bool offered;
        int status;
    } results[] = {{2, true, 0}, {3, false, 3}, {1, false, 2}, {0, false, -1}, {7, false, -1}};
    for (const auto &r : results) {
        SCOPED_TRACE(r.result);
        KDBroadcastItem broadcast = item(423, 0, u"8.1");
        // The result of the check travels in intValue6 and the version in text. The version is
        // passed on for each result, even when the offer is withdrawn.
        broadcast.intValue6 = r.result;
        const Outcome out = reactions.react(broadcast);
        EXPECT_EQ(out.message.key, nullptr);
        EXPECT_EQ(out.updateOffered, std::optional<bool>(r.offered));
        EXPECT_EQ(out.updateStatus, r.status);
        EXPECT_EQ(out.text, u"8.1");
    }

    EXPECT_TRUE(reactions.react(item(513)).restart);
    const Outcome second = reactions.react(item(416));
    EXPECT_TRUE(second.activateTray);
    EXPECT_TRUE(second.ends);
    EXPECT_TRUE(second.rule->logAfterAction) << "its line follows the tray's step";
    EXPECT_TRUE(model->requests().empty());
}

// A white-list change reads everything again; a profile the service could not
// give back is read once more after the pause, and the screens hear of it.
TEST_F(BroadcastReactionsTest, ReimportReadsAnUnreadableProfileLater)
{
    // Short enough for the test to wait for the second read.
    KD::testing::setUnlockRetryMs(50);
    QSignalSpy read(&reactions, &KD::BroadcastReactions::profilesRead);
    // Stale names make a re-read visible: a profile that was read again has the service's name,
    // and one that was not keeps the stale one.
    dm->clientData().setUserName(5, u"Ancienne");
    dm->clientData().setUserName(6, u"Ancien");
    // Profile 6 gets two answers of the wrong type. They make the import fail for it alone and are
    // used up before the later read, which then succeeds.
    model->addFault(KDRequestUserInfo::Code, kdsim::SimFault::WrongType, 2, 6);

    const Outcome out = reactions.react(item(410, 5));
    EXPECT_TRUE(out.reloadChildSettings);
    EXPECT_TRUE(out.rereadShownChild);
    EXPECT_GE(model->count(KDSocketStructure::REQUEST_CONFIG_ENTRY), 1);
    KDUserInfo info;
    ASSERT_TRUE(dm->getUserInfo(5, info));
    EXPECT_EQ(info.getName(), u"Léa") << "read at once";
    ASSERT_TRUE(dm->getUserInfo(6, info));
    EXPECT_EQ(info.getName(), u"Ancien") << "kept as it was";
    // The signal belongs to the delayed read, so it must not have come yet, although profile 5 is
    // already up to date.
    EXPECT_EQ(read.count(), 0);

    // The wait runs the event loop, which the delayed read needs in order to happen.
    ASSERT_TRUE(read.wait(3000));
    ASSERT_TRUE(dm->getUserInfo(6, info));
    EXPECT_EQ(info.getName(), u"Tom");
}

TEST_F(BroadcastReactionsTest, SessionEventsReimportOnlyOnAnUnlock)
{
    QSignalSpy read(&reactions, &KD::BroadcastReactions::profilesRead);
    // Text 7 is a lock and is only logged. The others are no valid event: 8x has a trailing
    // letter, one is empty and the last is too large for a 32-bit int. None may pass for the
    // unlock, 8.
    for (const char16_t *text : {u"7", u"8x", u"", u"99999999999"}) {
        const Outcome out = reactions.react(item(507, 0, text));
        EXPECT_FALSE(out.ends);
        EXPECT_EQ(out.message.key, nullptr);
    }
    EXPECT_TRUE(model->requests().empty());
    EXPECT_EQ(logCount("Session locked"), 1);

    reactions.react(item(507, 0, u"8"));
    EXPECT_GE(model->count(KDSocketStructure::REQUEST_CONFIG_ENTRY), 1);
    // Here the signal comes before react returns, unlike the delayed read after a white-list
    // change.
    EXPECT_EQ(read.count(), 1) << "the shown child is read again at once";
    EXPECT_TRUE(logged("Import succeeded."));
}

TEST_F(BroadcastReactionsTest, AFailedUnlockImportIsRetriedOnceThenGivenUp)
{
    KD::testing::setUnlockRetryMs(100);
    kdtest::ShortReceiveWait brief(300, 300);
    // Enough faults to spoil the first import and its retry, with plenty left over, so a third
    // import would fail and be counted too.
    model->addFault(KDSocketStructure::REQUEST_CONFIG_ENTRY, kdsim::SimFault::BadCheck, 100);

    reactions.react(item(507, 0, u"8"));
    // One failed import may send the request several times, so its count is measured rather than
    // assumed. If it were 3, the retry would bring the total to 6.
    const int first = model->count(KDSocketStructure::REQUEST_CONFIG_ENTRY);
    EXPECT_GE(first, 1);
    // The logged text keeps its 5 s although the pause is set to 100 ms here.
    EXPECT_TRUE(logged("Import failed. Retry after 5s..."));
    EXPECT_TRUE(QTest::qWaitFor([this] { return logged("Retry failed again."); }, 3000));
    EXPECT_EQ(model->count(KDSocketStructure::REQUEST_CONFIG_ENTRY), 2 * first);
    // Three times the retry pause, so a further retry would have had time to show up in the count.
    QTest::qWait(300);
    EXPECT_EQ(model->count(KDSocketStructure::REQUEST_CONFIG_ENTRY), 2 * first) << "no third";
}

} // namespace
