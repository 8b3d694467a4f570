// Imports and the queries that ask the service, end to end against the
// simulated service: good roads, retries and the parsers' odd inputs.
#include "DataManagerFixture.h"

#include "KDReplyUser.h"
#include "KDReplyUserIDList.h"
#include "KDRequestUser.h"
#include "KDRequestUserIDList.h"
#include "SimFixture.h"
#include "SimRecords.h"

#include <QtEndian>

#include <algorithm>
#include <optional>

using kdsim::SimFault;
using kdtest::DataManagerTest;

namespace {

// One importData call makes three kinds of request: 121 once for the configuration, 125 once for
// the list of ids, then 127 once for each of the six ids. The counts below hold only because no
// request has to be repeated.
TEST_F(DataManagerTest, ImportDataFillsTheCache)
{
    ASSERT_TRUE(dm->importData());
    const auto list = dm->getUserInfoList();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list.at(1).getName(), u"Parent");
    EXPECT_EQ(list.at(1).flags, KDUserInfo::FlagParent);
    EXPECT_EQ(list.at(5).getName(), u"Léa");
    EXPECT_EQ(list.at(6).rid, 1001u);
    EXPECT_EQ(list.at(6).passwordType, 3);
    EXPECT_EQ(dm->getQuestion(), u"Couleur préférée ?");
    EXPECT_EQ(dm->getEmail(), u"parent@example.org");
    EXPECT_EQ(dm->getAnswerHash256(),
              u"651d0cb418a3c5d75eaa47a6c92fbbe23b355923913d7edd7d5aed539beda845");
    EXPECT_EQ(dm->getAnswerHash(), u"KVg/G3kEWL9n+lGlVeLAzZjgmyY=");
    EXPECT_EQ(dm->getAnswerSalt(), u"ECAwQA==");
    EXPECT_EQ(dm->getAllowStatistic(), 1);
    EXPECT_EQ(dm->getNumberOfNormalUsers(), 1); // Léa; Tom is bound
    EXPECT_EQ(model->count(121), 1);
    EXPECT_EQ(model->count(125), 1);
    EXPECT_EQ(model->count(127), 6);
    EXPECT_TRUE(logged("User list ID: 6"));

    // Profiles the list no longer names stay cached.
    model->removeUser(5);
    // The import succeeds although id 5 is gone from the list: entries are added or refreshed, not
    // pruned. Id 42 was not in any list, so it is the one that cannot be found.
    ASSERT_TRUE(dm->importUserIDList());
    KDUserInfo info;
    EXPECT_TRUE(dm->getUserInfo(5, info));
    EXPECT_FALSE(dm->getUserInfo(42, info));
}

// The simulated user is copied, changed and put back before the import, since the conversion under
// test starts from what the service sends. importAll creates the cache entry that importUser(5)
// then fills.
TEST_F(DataManagerTest, ImportUserConvertsTheProfile)
{
    kdsim::SimUser lea = *model->user(5);
    for (int i = 0; i < 150; ++i) // enough for a reply of several packages
        lea.personal[u"site" + QString::number(i).toStdU16String() + u".fr"] = uint8_t(i % 2);
    // Three cases for the category map: 12 is blocked by the user's own list and gives {0, 0}; 104
    // is allowed by it and gives {1, 0}, so the user's choice wins over the level; 100 is in
    // neither of these lists and gives {0, 1}.
    lea.normalBlock = {12};
    lea.normalAllow = {104}; // also in the AFNOR block list of the level
    lea.planning.fill(1);
    // The week has 7 x 48 = 336 half-hour slots. Monday starts at slot 48, so the table begins
    // with Sunday.
    std::fill(lea.planning.begin() + 48, lea.planning.begin() + 96, uint8_t(0)); // Monday
    // Minutes per day, Sunday first. The cache holds whole hours, Monday first, with the remainder
    // dropped: 30 gives 0, 1440 gives 24, 59 gives 0, and Sunday's 90 gives 1 and moves to the
    // last place.
    lea.quotaMinutes = {90, 30, 1440, 60, 120, 59, 600};
    lea.safeSearch = 1;
    model->setUser(lea);
    importAll();

    ASSERT_TRUE(dm->importUser(5));
    const KDPersonalList personal = dm->getPersonalList(5);
    EXPECT_EQ(personal.size(), 150u);
    EXPECT_EQ(personal.at(u"site0.fr"), 0);
    EXPECT_EQ(personal.at(u"site1.fr"), 1);

    const KDCategoryMap categories = dm->getCategoryList(5);
    EXPECT_EQ(categories.at(KD::CategoryID(12)), (KDCategoryState{0, 0}));
    EXPECT_EQ(categories.at(KD::CategoryID(104)), (KDCategoryState{1, 0}));
    EXPECT_EQ(categories.at(KD::CategoryID(100)), (KDCategoryState{0, 1}));

    uint8_t planning[336];
    dm->getPlanning(5, planning);
    // Slots 48 to 95 are checked at both edges, so a shift by one slot or by one day shows up with
    // its index.
    for (int i = 0; i < 336; ++i)
        ASSERT_EQ(planning[i], (i >= 48 && i < 96) ? 0 : 1) << i;
    uint8_t quota[7];
    dm->getQuota(5, quota);
    const uint8_t mondayFirst[7] = {0, 24, 1, 2, 0, 10, 1};
    EXPECT_TRUE(std::equal(quota, quota + 7, mondayFirst));
    EXPECT_EQ(dm->getSafeSearchValue(5), 1);
    EXPECT_TRUE(logged("Parsing safe search ... OK"));
    EXPECT_TRUE(logged("  Mon 000000000000000000000000000000000000000000000000"));
}

// Without importAll the cache has no entry for id 5. The request is still sent and answered, and
// importUser returns true, but the reply is dropped before any list is parsed and no entry is
// created.
TEST_F(DataManagerTest, ImportUserOfAnUncachedProfileChangesNothing)
{
    ASSERT_TRUE(dm->importUser(5));
    EXPECT_EQ(model->count(126), 1);
    EXPECT_TRUE(dm->getUserInfoList().empty());
    EXPECT_FALSE(logged("Parsing personal list"));
}

TEST_F(DataManagerTest, ImportUserOddRecords)
{
    kdsim::SimUser lea = *model->user(5);
    lea.personal = {{u"a.fr", 0}};
    lea.normalBlock = {40};
    lea.variant.hiddenListsFirst = true;
    // A URL named in both lists ends up with the value 1, while a.fr, which is in one list only,
    // keeps its 0.
    lea.variant.urlsInBothLists = {u"both.fr"};
    // Neither text can become a category id: the first has no digits, the second exceeds a 32-bit
    // integer. Each is skipped with a log line, and the valid id 40 of the same list is still
    // read.
    lea.variant.extraNormalBlockStarts = {u"abc", u"99999999999"};
    lea.variant.planningZeroMinutes = true;
    model->setUser(lea);
    kdsim::SimUser tom = *model->user(6);
    // A missing personal restriction fails only that part: the categories after it are still
    // parsed, and importUser returns true.
    tom.variant.omitPersonalRestriction = true;
    model->setUser(tom);
    importAll();

    ASSERT_TRUE(dm->importUser(5)); // must not hang on the planning
    const KDPersonalList personal = dm->getPersonalList(5);
    EXPECT_EQ(personal.at(u"both.fr"), 1);
    EXPECT_EQ(personal.at(u"a.fr"), 0);
    EXPECT_EQ(dm->getCategoryList(5).at(KD::CategoryID(40)), (KDCategoryState{0, 0}));
    EXPECT_GE(logCount("Category id is not a number, skipped: "), 2);

    ASSERT_TRUE(dm->importUser(6));
    EXPECT_TRUE(logged(" Can't find restriction"));
    EXPECT_TRUE(logged("Parsing personal list FAILED!!!"));
    EXPECT_TRUE(logged("Parsing category list ... OK"));

    model->clearFaults();
    // The fault covers a single reply, so a second try would have succeeded. The false result
    // shows that an unreadable user blob ends the import without a retry.
    model->addFault(126, SimFault::BadUserBlob, 1);
    EXPECT_FALSE(dm->importUser(5));
    EXPECT_TRUE(logged("Receive user failed!!!"));
}

TEST_F(DataManagerTest, ImportRetries)
{
    // Three bad replies and a good one make four requests. A failure that a later try repairs
    // leaves no "Send data failed" in the log.
    model->addFault(121, SimFault::BadMagic, 3);
    EXPECT_TRUE(dm->importConfig());
    EXPECT_EQ(model->count(121), 4);
    EXPECT_FALSE(logged("Send data failed"));

    model->clearLog();
    // Six bad replies use up the tries for the configuration. importData then returns false, yet
    // it still asks for the list and the six profiles, as the counts of 125 and 127 show.
    model->addFault(121, SimFault::BadMagic, 6);
    {
        kdtest::SleepRecorder sleeps; // five pauses between six tries, none after
        EXPECT_FALSE(dm->importData());
        EXPECT_EQ(sleeps.sleeps, std::vector<kdwin::DWORD>(5, 10));
    }
    EXPECT_EQ(model->count(121), 6);
    EXPECT_TRUE(logged("Send data failed"));
    EXPECT_TRUE(logged("Import config failed!!!"));
    EXPECT_EQ(model->count(125), 1);
    EXPECT_EQ(model->count(127), 6);

    model->clearLog();
    // The list gets four tries, not six, and giving up on it adds no "Send data failed". The
    // earlier count is taken first because the configuration failure above has already logged that
    // text.
    model->addFault(125, SimFault::BadMagic, 4);
    const int failedBefore = logCount("Send data failed");
    EXPECT_FALSE(dm->importUserIDList());
    EXPECT_EQ(model->count(125), 4);
    EXPECT_EQ(logCount("Send data failed"), failedBefore);
}

TEST_F(DataManagerTest, ImportUserIdListRetriesEachProfileOnce)
{
    importAll();
    // The old name marks an entry as stale: after the import it shows whether that profile was
    // rewritten or left alone.
    dm->clientData().setUserName(2, u"Ancien");
    dm->clientData().setUserName(3, u"Ancien");
    model->clearLog();
    // Two wrong replies, for profile 2 only. The second request for it follows the first directly,
    // before profile 3 is asked, and after that the walk moves on.
    model->addFault(127, SimFault::WrongType, 2, 2);
    EXPECT_FALSE(dm->importUserIDList()) << "profile 2 was not read";
    std::vector<int32_t> order;
    for (const kdsim::SimRequest &r : model->requests(127))
        order.push_back(r.userId.value_or(-1));
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 2, 3, 4, 5, 6}));
    EXPECT_EQ(dm->clientData().getUserInfo(2).getName(), u"Ancien");
    EXPECT_EQ(dm->clientData().getUserInfo(3).getName(), u"Hors ligne");

    // A profile that fails fast in both rounds (answered unreadably, or the
    // connection closed at once) keeps its entry; the walk goes on with the
    // next ids, and the import says it is not whole. The next import asks
    // again.
    for (const SimFault fault : {SimFault::BadMagic, SimFault::Close}) {
        SCOPED_TRACE(int(fault));
        dm->clientData().setUserName(3, u"Ancien");
        model->clearLog();
        model->clearFaults();
        // Two rounds of four tries use up exactly these eight faults for profile 2. With one
        // request for each of the five others, that makes 8 + 5 = 13.
        model->addFault(127, fault, 8, 2);
        EXPECT_FALSE(dm->importUserIDList());
        EXPECT_EQ(model->count(127, 1), 1);
        EXPECT_EQ(model->count(127, 2), 8);
        EXPECT_EQ(model->count(127), 13);
        EXPECT_EQ(dm->clientData().getUserInfo(2).getName(), u"Ancien");
        EXPECT_EQ(dm->clientData().getUserInfo(3).getName(), u"Hors ligne");
        EXPECT_FALSE(logged("user list import stopped"));
    }
    // No clearFaults is needed here: the eight faults are spent, so profile 2 is read and its
    // stale name replaced.
    EXPECT_TRUE(dm->importUserIDList());
    EXPECT_EQ(dm->clientData().getUserInfo(2).getName(), u"Profil par défaut");
}

// The report of an import names the profiles it read and those it could not,
// so that a caller that needs one profile can judge by that profile.
TEST_F(DataManagerTest, ImportReportSaysWhichProfilesWereRead)
{
    using Report = KDDataManager::ImportReport;
    using Ids = std::vector<int32_t>;
    // The silent case has to run into the receive time-out, which is shortened to keep the test
    // quick.
    kdtest::ShortReceiveWait shortWait(100);

    struct Fault
    {
        int code;
        SimFault mode;
        int count;
        std::optional<int32_t> user;
    };
    // The fault counts match the tries: 2 for a profile answered with the wrong type, 4 for the
    // list, 6 for the configuration. The silent case has 100, more than the walk can use. When no
    // list arrives, no profile is known, so both id lists stay empty.
    const struct
    {
        const char *what;
        std::vector<Fault> faults;
        bool whole;
        bool configRead;
        bool listReceived;
        Ids read;
        Ids unread;
    } cases[] = {
        {"every profile read", {}, true, true, true, {1, 2, 3, 4, 5, 6}, {}},
        {"profile 4 unreadable twice",
         {{127, SimFault::WrongType, 2, 4}},
         false,
         true,
         true,
         {1, 2, 3, 5, 6},
         {4}},
        {"profile 3 silent: the walk stops, the rest is unread",
         {{127, SimFault::Silent, 100, 3}},
         false,
         true,
         true,
         {1, 2},
         {3, 4, 5, 6}},
        {"no list", {{125, SimFault::BadMagic, 4, {}}}, false, true, false, {}, {}},
        {"configuration refused, every profile read",
         {{121, SimFault::BadMagic, 6, {}}},
         false,
         false,
         true,
         {1, 2, 3, 4, 5, 6},
         {}},
    };
    KDSocketClient *client = KDSocketClient::getInstance();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The silent case leaves most of its 100 faults unused; they would spoil the cases after
        // it.
        model->clearFaults();
        // After the silent case, until the link sees the service answer.
        ASSERT_TRUE(waitUntil([client] { return !client->isServiceHung(); }, 4000));
        for (const Fault &fault : c.faults)
            model->addFault(fault.code, fault.mode, fault.count, fault.user);
        Report report;
        report.read = {42}; // whatever the caller's report held goes
        kdtest::SleepRecorder sleeps;
        EXPECT_EQ(dm->importData(&report), c.whole);
        EXPECT_EQ(report.configRead, c.configRead);
        EXPECT_EQ(report.listReceived, c.listReceived);
        EXPECT_EQ(report.read, c.read);
        EXPECT_EQ(report.unread, c.unread);
    }

    // importUserIDList alone reports the same; a profile unread keeps its
    // entry, the ones read are new.
    model->clearFaults();
    dm->clientData().setUserName(4, u"Ancien");
    dm->clientData().setUserName(5, u"Ancien");
    model->addFault(127, SimFault::WrongType, 2, 4);
    Report report;
    EXPECT_FALSE(dm->importUserIDList(&report));
    EXPECT_TRUE(report.listReceived);
    EXPECT_EQ(report.unread, Ids{4});
    EXPECT_EQ(dm->clientData().getUserInfo(4).getName(), u"Ancien");
    EXPECT_EQ(dm->clientData().getUserInfo(5).getName(), u"Léa");
}

// Answers every request as the model does, but gives the test's reply to
// requests of one code; the model still counts what it received.
void replaceReply(kdsim::ServiceSimulator &sim, kdsim::SimServiceModel &model, int code,
                  KDSocketStructure &reply)
{
    const char *bytes = reply.toByteArray();
    ASSERT_NE(bytes, nullptr);
    // The bytes are copied here and captured by value, so the handler can run after the caller's
    // reply object is gone. The model is captured by reference and must outlive the handler.
    const QByteArray replyBytes(bytes, reply.getSize());
    sim.setRequestHandler([&model, code, replyBytes](const QByteArray &request, int connection) {
        // The model answers first even when its reply is about to be replaced; this is what
        // records the request for count() and requests().
        kdsim::SimAnswer answer = model.answer(request, connection);
        // The request type is a little-endian 32-bit value at offset 28, so 32 bytes are needed to
        // read it. A shorter request counts as type 0 and is not looked into.
        const int type
            = request.size() >= 32 ? int(qFromLittleEndian<quint32>(request.data() + 28)) : 0;
        // An answer without a reply stays without one.
        if (type == code && answer.hasReply)
            answer.reply = replyBytes;
        return answer;
    });
}

TEST_F(DataManagerTest, ImportUserIdListAsksEachProfileIdOnce)
{
    KDReplyUserIDList list;
    // Of the ten ids, four are asked for, in list order: the repeated 3 and 1 are dropped, and so
    // are 0, -2, 1000 and 70000. Id 999 is still accepted and 1000 is not. The logged total of 10
    // is the raw length of the list.
    list.setIds({3, 1, 3, 1000, 0, -2, 5, 70000, 1, 999});
    replaceReply(*sim, *model, KDRequestUserIDList::Code, list);
    EXPECT_TRUE(dm->importUserIDList());
    std::vector<int32_t> asked;
    for (const kdsim::SimRequest &r : model->requests(127))
        asked.push_back(r.userId.value_or(-1));
    EXPECT_EQ(asked, (std::vector<int32_t>{3, 1, 5, 999}));
    EXPECT_TRUE(logged("User list ID: 10"));
    // The line end is part of the text, so an id that merely starts with 3 would not be counted.
    EXPECT_EQ(logCount("- 3\r\n"), 1);
    EXPECT_FALSE(logged("- 70000"));
    KDUserInfo info;
    EXPECT_TRUE(dm->getUserInfo(5, info));
    EXPECT_FALSE(dm->getUserInfo(1000, info));
}

TEST_F(DataManagerTest, ImportUserIdListStopsAtTheFirstSilentProfile)
{
    kdtest::ShortReceiveWait shortWait(100);

    model->addFault(127, SimFault::Silent, 100);
    EXPECT_FALSE(dm->importUserIDList());
    // One try of the first profile: a silent service is not asked again
    // until it is seen answering; no other profile.
    EXPECT_EQ(model->count(127), 1);
    EXPECT_EQ(model->count(127, 1), 1);
    EXPECT_TRUE(dm->getUserInfoList().empty());

    // The remaining silent answers must go first, or the profiles asked for below would go
    // unanswered again.
    model->clearFaults();
    KDSocketClient *client = KDSocketClient::getInstance();
    ASSERT_TRUE(waitUntil([client] { return !client->isServiceHung(); }, 4000));
    EXPECT_TRUE(dm->importUserIDList());
    EXPECT_EQ(dm->getUserInfoList().size(), 6u);
}

// A planning of 8 KB of one-minute, one-bit atoms that claims a span of one
// minute: the week is walked in one run, with the table it always gave.
TEST_F(DataManagerTest, ImportUserReadsAPlanningOfManyShortAtomsInOneRun)
{
    // The entry must be cached first, or importUser would drop the reply without parsing the
    // planning.
    importAll();
    CUBuffer record;
    // 8192 bytes with each bit set give 65536 one-minute atoms, far more than the 10080 minutes of
    // a week.
    const std::vector<uint8_t> storage(8192, 0xFF);
    ASSERT_TRUE(record.AppendValue<uint32_t>(0x76B71A44) && record.AppendValue<uint32_t>(0x71D2BF4B)
                && record.AppendValue<uint32_t>(uint32_t(storage.size()))
                && record.Append(storage.data(), uint32_t(storage.size()))
                && record.AppendValue<uint8_t>(1) && record.AppendValue<uint8_t>(255)
                && record.AppendValue<uint8_t>(1) && record.AppendValue<int32_t>(1)
                && record.AppendValue<int32_t>(8192 * 8));
    // 600 minutes for each day, read back below as a quota of 10 hours.
    for (int day = 0; day < 7; ++day)
        ASSERT_TRUE(record.AppendValue<int32_t>(600));
    // Appending leaves the cursor behind the data; Import has to read from the first byte.
    record.SetCursor(0);
    CXRProfile profile = kdsim::profileRecord(*model->user(5));
    ASSERT_EQ(profile.Planning.Import(record), 0);
    KDReplyUser reply;
    reply.setUser(kdsim::userRecord(*model->user(5)));
    reply.setProfile(profile);
    replaceReply(*sim, *model, KDRequestUser::Code, reply);

    // The planning is zeroed first, so the 336 ones can only come from the import.
    dm->clientData().setPlanning(5, std::vector<uint8_t>(336, 0).data());
    ASSERT_TRUE(dm->importUser(5));
    uint8_t planning[336];
    dm->getPlanning(5, planning);
    EXPECT_EQ(std::count(planning, planning + 336, 1), 336);
    uint8_t quota[7];
    dm->getQuota(5, quota);
    EXPECT_EQ(quota[0], 10);
    EXPECT_TRUE(logged("Parsing planning data ... OK"));
}

TEST_F(DataManagerTest, ImportUserRetriesSixTimes)
{
    importAll();
    // Five bad replies leave the sixth and last try to succeed. Each failed try logs 0 received
    // bytes; the same text without the number also matches the good one, hence 5 and 6.
    model->addFault(126, SimFault::BadMagic, 5);
    EXPECT_TRUE(dm->importUser(6));
    EXPECT_EQ(model->count(126), 6);
    EXPECT_EQ(logCount(" Client received bytes: 0"), 5);
    EXPECT_EQ(logCount(" Client received bytes: "), 6);
}

TEST_F(DataManagerTest, CategoryTreeAndSafeSearch)
{
    const std::vector<KDCategoryGroupRecord> tree = dm->getAllCategory();
    const std::vector<KDCategoryGroupRecord> expected = kdsim::defaultCategoryTree();
    ASSERT_EQ(tree.size(), expected.size());
    for (size_t i = 0; i < tree.size(); ++i) {
        EXPECT_EQ(tree[i].id, expected[i].id);
        EXPECT_EQ(tree[i].name, expected[i].name);
        EXPECT_EQ(tree[i].subCategories.size(), expected[i].subCategories.size());
    }

    // Four bad replies exhaust the tries for the tree, and the caller gets an empty one.
    model->addFault(143, SimFault::BadMagic, 4);
    EXPECT_TRUE(dm->getAllCategory().empty());
    EXPECT_TRUE(logged("KDDataManager::getAllCategory OUT - (0 == received)"));

    importAll();
    model->clearLog();
    // Safe search has six tries, so the good reply after five bad ones still counts.
    model->addFault(131, SimFault::BadMagic, 5);
    EXPECT_TRUE(dm->getSafeSearch(5));
    EXPECT_EQ(model->count(131), 6);
    EXPECT_EQ(dm->getSafeSearchValue(5), 1);

    // One wrong type is enough to fail: unlike a bad magic, it is not retried here.
    model->addFault(131, SimFault::WrongType, 1);
    EXPECT_FALSE(dm->getSafeSearch(6));
    EXPECT_TRUE(logged("Receive user failed!!!"));
    EXPECT_EQ(dm->getSafeSearchValue(6), 0);
}

TEST_F(DataManagerTest, ReconnectsAfterTheServiceDroppedTheConnection)
{
    // The connection is closed instead of a reply. The same importConfig call connects again and
    // repeats the request, so the model sees two and the caller sees no failure.
    model->addFault(121, SimFault::Close, 1);
    EXPECT_TRUE(dm->importConfig());
    EXPECT_EQ(model->count(121), 2);
}

} // namespace
