// Commands end to end against the simulated service: the service's state
// and the cache afterwards, refusals, lost requests and big lists.
#include "DataManagerFixture.h"

#include "KDBroadcastReceiver.h"
#include "KDRequestValidatePassword.h"
#include "SimFixture.h"

#include <algorithm>
#include <cstring>

using kdsim::SimFault;
using kdtest::DataManagerTest;

namespace {

// Builds a valid profile whose values tell the days apart, so that a reordered quota shows up. A
// `rid` of 0 stands for a profile bound to no account.
KDNewUserInfo newProfile(const std::u16string &name, int32_t rid)
{
    KDNewUserInfo info;
    info.name = name;
    info.password = u"pw-of-the-new-profile";
    info.rid = rid;
    info.level = KD::LevelPreTeenager;
    // Hours per day with Monday first. The last one, 24, is the largest the service takes;
    // FilterCommands shows 25 being refused.
    const uint8_t quota[7] = {1, 2, 3, 4, 5, 6, 24};
    std::copy(quota, quota + 7, info.quota);
    // Gives 0, 1, 1, 0, 1, 1 and so on, which neither an all-zero nor an all-one planning could
    // pass for.
    for (int i = 0; i < 336; ++i)
        info.planning[i] = uint8_t(i % 3 != 0);
    return info;
}

TEST_F(DataManagerTest, AddNewUser)
{
    importAll();
    int userId = 0;
    const KDNewUserInfo info = newProfile(u"Zoé", 0);
    ASSERT_TRUE(dm->addNewUser(userId, info));
    // The service picks the id, and addNewUser hands it back through its first argument.
    EXPECT_EQ(userId, 7);
    const auto created = model->user(7);
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->name, u"Zoé");
    EXPECT_EQ(created->level, 2);
    EXPECT_TRUE(std::equal(info.planning, info.planning + 336, created->planning.begin()));
    // The service counts minutes with Sunday first, while the caller gives hours with Monday
    // first. So quota[6] = 24 lands in slot 0 as 1440, and quota[0] = 1 lands in slot 1 as 60.
    EXPECT_EQ(created->quotaMinutes[0], 24 * 60); // Sunday
    EXPECT_EQ(created->quotaMinutes[1], 60);      // Monday

    const KDUserInfo cached = dm->clientData().getUserInfo(7);
    EXPECT_EQ(cached.getName(), u"Zoé");
    EXPECT_EQ(cached.level, KD::LevelPreTeenager);
    // The profile was made with rid 0, so the flag stays clear. The second profile below, with rid
    // 1002, gets it.
    EXPECT_EQ(cached.flags & KDUserInfo::FlagBound, 0);
    // The profile passed in sets no categories; the cache has filled in a list for the new user by
    // itself.
    EXPECT_EQ(dm->getCategoryList(7).size(), 8u);
    uint8_t quota[7];
    dm->getQuota(7, quota);
    // Read back from the cache, the quota is again in hours with Monday first, just as it was
    // given.
    EXPECT_TRUE(std::equal(quota, quota + 7, info.quota));
    uint8_t planning[336];
    dm->getPlanning(7, planning);
    EXPECT_TRUE(std::equal(planning, planning + 336, info.planning));
    EXPECT_TRUE(logged("Add new user successfully"));

    int bound = 0;
    ASSERT_TRUE(dm->addNewUser(bound, newProfile(u"Lié", 1002)));
    EXPECT_EQ(dm->clientData().getUserInfo(bound).flags & KDUserInfo::FlagBound,
              KDUserInfo::FlagBound);
}

// The service is made to answer with a chosen id. An id of 1000 or above, or a negative one, makes
// the call fail although the service agreed, and nothing is cached under it.
TEST_F(DataManagerTest, AddNewUserAcceptsIdsBelowOneThousand)
{
    importAll();
    struct Case
    {
        int32_t id;
        bool accepted;
    };
    // Both sides of the upper limit are tried: 1000 is refused and 999 is taken.
    for (const Case c : {Case{1000, false}, Case{-1, false}, Case{999, true}}) {
        kdsim::SimFaultRule rule;
        rule.code = 100;
        rule.mode = SimFault::IdOverride;
        rule.value = c.id;
        model->addFault(rule);
        // A value that no case uses, so that the last check can tell an untouched output from a
        // written one.
        int userId = 55;
        EXPECT_EQ(dm->addNewUser(userId, newProfile(u"X", 0)), c.accepted) << c.id;
        KDUserInfo info;
        EXPECT_EQ(dm->getUserInfo(c.id, info), c.accepted) << c.id;
        EXPECT_EQ(userId, c.accepted ? c.id : 55) << c.id;
    }
    EXPECT_EQ(logCount("Failed to add new user"), 2);
}

// The steps build on each other: user 5 is logged in, renamed, disabled and enabled again before
// being removed. The cache-only calls come last because they leave the cache different from the
// service.
TEST_F(DataManagerTest, ProfileCommands)
{
    importAll();

    ASSERT_TRUE(dm->changeLevel(6, KD::LevelPreTeenager));
    EXPECT_EQ(model->user(6)->level, 2);
    EXPECT_EQ(dm->clientData().getUserInfo(6).level, KD::LevelPreTeenager);
    // A new level also replaces the user's categories with the defaults of that level.
    EXPECT_EQ(dm->getCategoryList(6), KDUserData::getDefaultCategories(2));

    ASSERT_TRUE(dm->changeLoggedUser(5, false));
    EXPECT_TRUE(model->user(5)->flags & KDUserInfo::FlagLogged);
    // Logging in moves the flag: user 3 had it, and must lose it both on the service and in the
    // cache.
    EXPECT_FALSE(model->user(3)->flags & KDUserInfo::FlagLogged);
    EXPECT_TRUE(dm->clientData().isLogged(5));
    EXPECT_FALSE(dm->clientData().isLogged(3));
    EXPECT_TRUE(logged("Successfully log into 5. Léa"));
    // Already logged in: no request.
    EXPECT_TRUE(dm->changeLoggedUser(5, false));
    // Still 1, from the first login: the repeated call returned true straight from the cache.
    EXPECT_EQ(model->count(118), 1);
    // User 42 is not in the cache, so the call fails and says so in the log.
    EXPECT_FALSE(dm->changeLoggedUser(42, false));
    EXPECT_TRUE(logged("Request user does not exist. User ID = 42"));

    ASSERT_TRUE(dm->changeUserName(5, u"Léonie"));
    EXPECT_EQ(model->user(5)->name, u"Léonie");
    EXPECT_EQ(dm->clientData().getUserInfo(5).getName(), u"Léonie");

    ASSERT_TRUE(dm->enableUser(5, false));
    EXPECT_TRUE(model->user(5)->flags & KDUserInfo::FlagDisabled);
    EXPECT_TRUE(dm->clientData().getUserInfo(5).flags & KDUserInfo::FlagDisabled);
    // Disabling the logged-in user also ends the login in the cache.
    EXPECT_FALSE(dm->clientData().isLogged(5));
    ASSERT_TRUE(dm->enableUser(5, true));
    EXPECT_FALSE(dm->clientData().getUserInfo(5).flags & KDUserInfo::FlagDisabled);

    ASSERT_TRUE(dm->deleteUser(6, false));
    EXPECT_FALSE(model->user(6).has_value());
    KDUserInfo info;
    EXPECT_FALSE(dm->getUserInfo(6, info));

    // The service refuses to delete the parent: nothing changes.
    EXPECT_FALSE(dm->deleteUser(1, false));
    EXPECT_TRUE(dm->getUserInfo(1, info));
    EXPECT_TRUE(logged("Failed to delete user"));

    // Cache-only forms send nothing.
    model->clearLog();
    EXPECT_TRUE(dm->deleteUser(5, true));
    EXPECT_FALSE(dm->getUserInfo(5, info));
    EXPECT_TRUE(logged("Request delete user (userID = 5)"));
    EXPECT_TRUE(dm->changeLoggedUser(2, true));
    EXPECT_TRUE(dm->clientData().isLogged(2));
    // The list was emptied before the two cache-only calls, so this covers the deletion and the
    // login together.
    EXPECT_TRUE(model->requests().empty());
}

// A changed password is followed by a read from the service, so that the cache holds the new hash.
// For a child that means 121, then 125 and six times 127; for the parent, given as user 0, only
// 121.
TEST_F(DataManagerTest, ChangePasswordReadsTheServiceBack)
{
    importAll();
    model->clearLog();
    ASSERT_TRUE(dm->changePassword(6, u"efgh"));
    std::vector<int> codes;
    for (const kdsim::SimRequest &r : model->requests())
        codes.push_back(r.code);
    // Guards the three indexed reads below; stopping here is better than reading past the end.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], 116);
    EXPECT_EQ(codes[1], 121);
    EXPECT_EQ(codes[2], 125);
    EXPECT_EQ(model->count(127), 6);
    // User 6's password is checked locally, so this passes only if the read-back has replaced the
    // old hash in the cache.
    EXPECT_TRUE(dm->checkUserPassword(6, u"efgh"));

    // The parent's: the configuration only.
    model->clearLog();
    ASSERT_TRUE(dm->changePassword(0, u"Nouveau1"));
    codes.clear();
    for (const kdsim::SimRequest &r : model->requests())
        codes.push_back(r.code);
    EXPECT_EQ(codes, (std::vector<int>{116, 121}));

    model->addFault(116, SimFault::False, 1);
    // The fault answers no to this one request, and the call reports the refusal as false.
    EXPECT_FALSE(dm->changePassword(5, u"x"));
    EXPECT_TRUE(logged("Failed to change password of user"));
}

// How the password is stored decides who checks it: for kinds 1 and 2 the service is asked, for
// kind 3 the cached hash is enough. The count of 101 requests tells the two ways apart.
TEST_F(DataManagerTest, CheckUserPasswordByKind)
{
    kdsim::SimUser sha1 = kdsim::makeUser(8, u"Sha", 3, 0);
    kdsim::setPassword(sha1, u"one", 1);
    // The user has to be on the service before importAll(), or the cache would not know him and
    // the kind 1 cases would end as "not cached".
    model->setUser(sha1);
    importAll();
    model->clearLog();

    struct Case
    {
        int userId;
        std::u16string password;
        bool result;
        int requests; // 101 sent
    };
    // For example, "parent1" differs from the right password only in its first letter: one request
    // goes out and the answer is false. User 5 has no password, so the empty one is right and "x"
    // is wrong, both without a request.
    const Case cases[] = {
        {0, u"Parent1", true, 1},                         // kind 2: the service decides
        {0, u"parent1", false, 1}, {8, u"one", true, 1},  // kind 1: the service decides
        {8, u"two", false, 1},     {6, u"abcd", true, 0}, // kind 3: local
        {6, u"abce", false, 0},    {5, u"", true, 0},     // Child 3+ without password
        {5, u"x", false, 0},       {42, u"x", false, 0},  // not cached
    };
    for (const Case &c : cases) {
        // Emptied for each case, so that the count below belongs to this case alone.
        model->clearLog();
        EXPECT_EQ(dm->checkUserPassword(c.userId, c.password), c.result) << c.userId;
        EXPECT_EQ(model->count(101), c.requests) << c.userId;
    }
    // The parent's name goes out empty.
    model->clearLog();
    dm->checkAdminPassword(u"Parent1");
    ASSERT_EQ(model->requests(101).size(), 1u);
    KDRequestValidatePassword sent;
    const QByteArray raw = model->requests(101)[0].raw;
    // The recorded bytes are parsed with the request's own class, where 0 means success, to see
    // what was really sent.
    ASSERT_EQ(sent.fromByteArray(raw.constData(), uint32_t(raw.size())), 0);
    EXPECT_TRUE(sent.getName().empty());
    // This and the next three checks look for lines written by the cases above; clearing the
    // model's list does not touch the text log.
    EXPECT_TRUE(logged("User entered correct admin password"));
    EXPECT_TRUE(logged("User entered wrong admin password"));
    EXPECT_TRUE(logged("Child 3+ user without password5"));
    EXPECT_TRUE(logged("No user found with ID = 42"));
}

// Runs each filter setting of user 5 through a change, and compares the service's copy with the
// cached one. Cache-only forms and one refused quota are mixed in, to show which side moves and
// which does not.
TEST_F(DataManagerTest, FilterCommands)
{
    importAll();
    // Three categories but only two flags: items are paired up to the shorter list. So 12 is
    // allowed, 40 is blocked, and 41 is neither sent nor cached.
    ASSERT_TRUE(dm->modifyCategory(5, {KD::CategoryID(12), KD::CategoryID(40), KD::CategoryID(41)},
                                   {true, false}, false));
    ASSERT_EQ(model->requests(110).size(), 1u);
    EXPECT_EQ(model->user(5)->normalAllow, (std::set<int32_t>{12}));
    EXPECT_EQ(model->user(5)->normalBlock, (std::set<int32_t>{40}));
    KDCategoryMap categories = dm->getCategoryList(5);
    EXPECT_EQ(categories.at(KD::CategoryID(12)), (KDCategoryState{1, 0}));
    EXPECT_EQ(categories.at(KD::CategoryID(40)), (KDCategoryState{0, 0}));
    EXPECT_EQ(categories.count(KD::CategoryID(41)), 0u);

    // The first address is trimmed, put in lower case and stripped of its scheme and final slash,
    // giving "a.fr". The third has its add flag false: removing an entry that is not there is no
    // error and leaves no trace.
    ASSERT_TRUE(dm->modifyPersonalList(5, {u"  HTTP://A.fr/", u"b.fr", u"c.fr"},
                                       {true, false, true}, {true, true, false}, false));
    const std::map<std::u16string, uint8_t> expected{{u"a.fr", 1}, {u"b.fr", 0}};
    EXPECT_EQ(model->user(5)->personal, expected);
    EXPECT_EQ(dm->getPersonalList(5), (KDPersonalList{{u"a.fr", 1}, {u"b.fr", 0}}));
    // Cache-only removal reaches the entry by the typed form.
    model->clearLog();
    ASSERT_TRUE(dm->modifyPersonalList(5, {u"http://A.FR//"}, {true}, {false}, true));
    EXPECT_EQ(dm->getPersonalList(5), (KDPersonalList{{u"b.fr", 0}}));
    // The cache-only form writes no IN trace, so the count must be the same before and after.
    const int linesBefore = logCount("KDDataManager::modifyCategory IN");
    ASSERT_TRUE(dm->modifyCategory(5, {KD::CategoryID(50)}, {true}, true));
    EXPECT_EQ(logCount("KDDataManager::modifyCategory IN"), linesBefore);
    EXPECT_TRUE(model->requests().empty());
    EXPECT_EQ(dm->getCategoryList(5).at(KD::CategoryID(50)), (KDCategoryState{1, 0}));

    uint8_t planning[336];
    // The first 48 cells are the first day, so the log must show one row of ones and six rows of
    // zeros.
    for (int i = 0; i < 336; ++i)
        planning[i] = uint8_t(i < 48);
    ASSERT_TRUE(dm->modifyPlanning(5, planning));
    EXPECT_TRUE(std::equal(planning, planning + 336, model->user(5)->planning.begin()));
    uint8_t out[336];
    dm->getPlanning(5, out);
    EXPECT_TRUE(std::equal(planning, planning + 336, out));
    EXPECT_TRUE(logged("  111111111111111111111111111111111111111111111111\r\n"));
    EXPECT_EQ(logCount("  000000000000000000000000000000000000000000000000\r\n"), 6);

    const uint8_t quota[7] = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(dm->modifyQuota(5, quota));
    // The last quota, 7 hours on Sunday, becomes 420 minutes in the service's first slot.
    EXPECT_EQ(model->user(5)->quotaMinutes[0], 7 * 60);
    EXPECT_EQ(model->user(5)->quotaMinutes[1], 60);
    uint8_t quotaOut[7];
    dm->getQuota(5, quotaOut);
    EXPECT_TRUE(std::equal(quota, quota + 7, quotaOut));
    const uint8_t bad[7] = {25, 2, 3, 4, 5, 6, 7}; // over a day: refused by the service
    EXPECT_FALSE(dm->modifyQuota(5, bad));
    EXPECT_TRUE(logged("Failed to modify quota"));
    // The cache must still hold the quota accepted before, not the refused one.
    dm->getQuota(5, quotaOut);
    EXPECT_TRUE(std::equal(quota, quota + 7, quotaOut));

    // The value picks the log line: 2 is logged as a disable, 1 as an enable.
    ASSERT_TRUE(dm->updateSafeSearchState(5, 2));
    EXPECT_EQ(model->user(5)->safeSearch, 2);
    EXPECT_EQ(dm->getSafeSearchValue(5), 2);
    EXPECT_TRUE(logged("Disable safeSearch successfully"));
    ASSERT_TRUE(dm->updateSafeSearchState(5, 1));
    EXPECT_TRUE(logged("Enable safeSearch successfully"));
}

// More items than one request holds go in several requests, none lost.
TEST_F(DataManagerTest, BigListsTravelInChunksOfTwoHundred)
{
    importAll();
    std::vector<KD::CategoryID> ids;
    std::vector<bool> allowed;
    for (int i = 0; i < 450; ++i) {
        // Ids from 1000 up do not meet the ones the user already has, so the cache must end with
        // exactly 450 more entries than its first 6.
        ids.push_back(KD::CategoryID(1000 + i));
        allowed.push_back(i % 2 == 0);
    }
    ASSERT_TRUE(dm->modifyCategory(6, ids, allowed, false));
    // 450 items make requests of 200, 200 and 50.
    EXPECT_EQ(model->count(110), 3);
    const kdsim::SimUser tom = *model->user(6);
    EXPECT_EQ(tom.normalAllow.size() + tom.normalBlock.size(), 450u);
    EXPECT_EQ(dm->getCategoryList(6).size(), 450u + 6u);

    std::vector<std::u16string> urls;
    for (int i = 0; i < 250; ++i)
        urls.push_back(u"s" + QString::number(i).toStdU16String() + u".fr");
    ASSERT_TRUE(dm->modifyPersonalList(6, urls, std::vector<bool>(250, true),
                                       std::vector<bool>(250, true), false));
    // 250 addresses make requests of 200 and 50.
    EXPECT_EQ(model->count(109), 2);
    EXPECT_EQ(model->user(6)->personal.size(), 250u);
    EXPECT_EQ(dm->getPersonalList(6).size(), 250u);

    // A refused chunk stops the rest; what was accepted stays in both.
    model->clearLog();
    model->addFault(109, SimFault::Delay, 1); // the first passes (after no delay)
    model->addFault(109, SimFault::False, 1);
    urls.clear();
    for (int i = 0; i < 300; ++i)
        urls.push_back(u"t" + QString::number(i).toStdU16String() + u".fr");
    EXPECT_FALSE(dm->modifyPersonalList(6, urls, std::vector<bool>(300, false),
                                        std::vector<bool>(300, true), false));
    // 300 addresses need two requests: the first 200 are taken, the other 100 are refused.
    EXPECT_EQ(model->count(109), 2);
    // The 250 from before plus the 200 of the accepted chunk. The call returned false, yet this
    // part of it stands, and the cache holds the same number.
    EXPECT_EQ(model->user(6)->personal.size(), 450u);
    EXPECT_EQ(dm->getPersonalList(6).size(), 450u);
}

// The cache follows the service only after a yes. A 200 that says no, an unreadable reply and a
// reply of the wrong type must each leave the old level or name in place.
TEST_F(DataManagerTest, RefusalsAndLostRequestsLeaveTheCache)
{
    importAll();
    model->addFault(117, SimFault::False, 1);
    EXPECT_FALSE(dm->changeLevel(6, KD::LevelChild));
    EXPECT_TRUE(logged("Failed to change level user"));
    EXPECT_EQ(dm->clientData().getUserInfo(6).level, KD::LevelTeenager);

    model->clearLog();
    model->addFault(117, SimFault::BadMagic, 1);
    EXPECT_FALSE(dm->changeLevel(6, KD::LevelPreTeenager));
    // The request went out once: a spoilt reply does not make the client send it again.
    EXPECT_EQ(model->count(117), 1);
    EXPECT_TRUE(logged("Send data failed"));
    EXPECT_EQ(dm->clientData().getUserInfo(6).level, KD::LevelTeenager);

    model->addFault(115, SimFault::WrongType, 1);
    EXPECT_FALSE(dm->changeUserName(6, u"Thomas"));
    EXPECT_EQ(dm->clientData().getUserInfo(6).getName(), u"Tom");

    // No fault is set here; the address has no '@' and the change is refused for that.
    EXPECT_FALSE(dm->changeEmail(u"sans-arobase"));
    EXPECT_TRUE(logged("Failed to change email"));
    EXPECT_EQ(dm->getEmail(), u"parent@example.org");
}

// Changes the parent's settings with and without the service's agreement, each time comparing the
// cache with the service's configuration or with the value held before.
TEST_F(DataManagerTest, ParentAccountCommands)
{
    importAll();
    ASSERT_TRUE(dm->changeEmail(u"autre@example.org"));
    EXPECT_EQ(model->config().email, u"autre@example.org");
    EXPECT_EQ(dm->getEmail(), u"autre@example.org");

    ASSERT_TRUE(dm->changeQuestionAnswer(u"Animal ?", u"chat"));
    // A copy taken here serves twice: to compare the hashes now, and to show after the later
    // refusal that the cached one has not moved.
    const kdsim::SimConfig config = model->config();
    EXPECT_EQ(config.question, u"Animal ?");
    EXPECT_EQ(dm->getQuestion(), u"Animal ?");
    EXPECT_EQ(dm->getAnswerHash256(), config.answerHash256);
    EXPECT_EQ(dm->getAnswerHash(), config.answerHash);
    // Two empty hashes would be equal as well, so the comparison above needs this check.
    EXPECT_FALSE(dm->getAnswerHash256().empty());

    ASSERT_TRUE(dm->changeAllowStatistic(false));
    EXPECT_EQ(model->config().allowStatistic, 0);
    EXPECT_EQ(dm->getAllowStatistic(), 0);

    // A 200 that says no is a refusal, not a change.
    model->addFault(122, SimFault::False, 1);
    EXPECT_FALSE(dm->changeAllowStatistic(true));
    EXPECT_EQ(dm->getAllowStatistic(), 0);
    model->addFault(120, SimFault::False, 1);
    EXPECT_FALSE(dm->changeQuestionAnswer(u"Autre ?", u"chien"));
    EXPECT_EQ(dm->getQuestion(), u"Animal ?");
    EXPECT_EQ(dm->getAnswerHash256(), config.answerHash256);
}

TEST_F(DataManagerTest, UpdateAndHistoryCommands)
{
    importAll();
    ASSERT_TRUE(dm->requestDownloadUpdate());
    EXPECT_TRUE(logged("[KDW-5570] Receive request download result from service successfully!"));
    kdsim::SimUpdate update = model->update();
    // From here the service answers the same request with a no, without any fault being set.
    update.downloadAccept = false;
    model->setUpdate(update);
    EXPECT_FALSE(dm->requestDownloadUpdate());
    EXPECT_TRUE(logged("Failed to receive request download result from service!!!"));

    model->clearLog();
    ASSERT_TRUE(dm->requestCheckUpdate());
    // requestCheckUpdate() waits for no reply, so it can return before the service has recorded
    // the request. The count has to be polled.
    EXPECT_TRUE(waitUntil([&] { return model->count(139) == 1; }));

    ASSERT_TRUE(dm->requestLoadProfileHistory(5));
    const KDProfileHistory history = dm->getProfileHistory();
    EXPECT_EQ(history.pages.size(), 7u);
    EXPECT_EQ(history.times.size(), 7u);

    model->addFault(141, SimFault::WrongType, 1);
    // The bad reply makes the load fail, and the history loaded for user 5 stays: the checks below
    // find the same seven pages and the same id.
    EXPECT_FALSE(dm->requestLoadProfileHistory(6));
    EXPECT_TRUE(
        logged("KDDataManager::requestLoadProfileHistory FAIL: fromByteArray error code: 5"));
    EXPECT_EQ(dm->getProfileHistory().pages.size(), 7u);
    EXPECT_EQ(dm->getProfileHistory().id, history.id);
}

} // namespace

namespace {

// The parent's password changed on the service: the broadcast 415 carries it
// back, the cache keeps its hash, and the next check needs no request.
TEST_F(DataManagerTest, ParentPasswordAfterItsBroadcast)
{
    importAll();
    model->setEchoBroadcasts(true);
    KDBroadcastReceiver receiver;
    receiver.start();
    // The receiver connects in the background. A broadcast sent before it is connected would be
    // missed, and the wait below would time out.
    ASSERT_TRUE(sim->waitForBroadcastClients(1, 3000));
    model->clearLog();

    ASSERT_TRUE(dm->changePassword(0, u"Nouveau1"));
    std::vector<int> codes;
    for (const kdsim::SimRequest &r : model->requests())
        codes.push_back(r.code);
    EXPECT_EQ(codes, (std::vector<int>{116, 121}));

    KDBroadcastItem item;
    // Takes items off the queue until the 415 turns up; other types are dropped on the way. `item`
    // lives outside the lambda so that the one found can be examined afterwards.
    ASSERT_TRUE(waitUntil([&] {
        while (!receiver.isEmpty()) {
            item = receiver.popBroadcast();
            if (item.type == 415)
                return true;
        }
        return false;
    }));
    receiver.shutdown();
    EXPECT_TRUE(item.headerName().empty()) << "no password on a channel every account can read";
    // What the controller does on 415: the parent's record, read again.
    ASSERT_TRUE(dm->importUserInfo(1));

    model->clearLog();
    EXPECT_TRUE(dm->checkAdminPassword(u"Nouveau1"));
    EXPECT_FALSE(dm->checkAdminPassword(u"Parent1"));
    // Both the right and the old password were judged from the cache. Before this import, a check
    // of the parent's password cost one request.
    EXPECT_EQ(model->count(101), 0);
}

// Commands are recorded with the user and the level the cache gives them.
TEST_F(DataManagerTest, RecorderHoldsTheCommandsUserAndLevel)
{
    importAll();
    ASSERT_TRUE(dm->changeLevel(6, KD::LevelPreTeenager));
    const QByteArray file = kdtest::readFile(
        QString::fromStdString(KD::Monitoring::filePath(dm->getMonitoring()->getFileName())));
    // The reads below use fixed offsets, so the file must have its full size first.
    ASSERT_EQ(file.size(), int(KD::Monitoring::FileSize));
    uint32_t count = 0;
    // The counter sits at a fixed offset and is copied out, which avoids a misaligned read.
    memcpy(&count, file.constData() + 320000, 4);
    // The count is unsigned: with fewer than two records, count - 2 would wrap round to a huge
    // index.
    ASSERT_GE(count, 2u);
    auto record = [&](uint32_t index) {
        KD::MonitoringRecord r;
        // The records form a ring. The counter keeps growing past the number of slots, and the
        // remainder gives the slot that a record was written to.
        memcpy(&r, file.constData() + (index % KD::Monitoring::RecordSlots) * 32, 32);
        return r;
    };
    const KD::MonitoringRecord request = record(count - 2);
    const KD::MonitoringRecord reply = record(count - 1);
    EXPECT_EQ(request.code, 117);
    EXPECT_EQ(request.userId, 6);
    EXPECT_EQ(request.value, KD::LevelTeenager); // the level before the change
    EXPECT_EQ(reply.code, 200);
    EXPECT_EQ(reply.userId, 6);
    // Even the reply is recorded with the old level, so it is recorded before the cache takes over
    // the new one.
    EXPECT_EQ(reply.value, KD::LevelTeenager);
}

// The accounts come from a system.json file that the test writes itself, so that the expected ids
// are known.
TEST_F(DataManagerTest, WindowsAccounts)
{
    QFile file(kdwin::platformRoot() + "/system.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"user": {"name": "alice", "uid": 1001},
                  "accounts": [{"name": "alice", "uid": 1001},
                               {"name": "bob", "uid": 1002, "disabled": true},
                               {"name": "carol", "uid": 1003}]})");
    file.close();

    // Starts with other text, to show that the call replaces it and does not append.
    std::u16string rid = u"old";
    EXPECT_TRUE(dm->checkCurrentLoggedOnWindowsAccount(rid));
    EXPECT_EQ(rid, u"1001");
    EXPECT_TRUE(logged("Current windows account ID:S-1-5-21-"));

    std::vector<std::string> rids{"stale"};
    // bob is disabled and is left out, which leaves 2. The "stale" entry must go too: the list is
    // emptied before it is filled.
    EXPECT_EQ(dm->listAllWindowsAccountRID(rids), 2);
    EXPECT_EQ(rids, (std::vector<std::string>{"1001", "1003"}));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"accounts": [{"name": "bob", "uid": 1002, "disabled": true}]})");
    file.close();
    // The changed file is seen at once, so the accounts are read again on each call. With no
    // enabled account the result is 0 and the earlier ids are gone.
    EXPECT_EQ(dm->listAllWindowsAccountRID(rids), 0);
    EXPECT_TRUE(rids.empty());
    // Removed so that later tests do not find these accounts.
    QFile::remove(kdwin::platformRoot() + "/system.json");

    // A null token gives the fixed text "Unknown" and not an empty string.
    EXPECT_EQ(dm->getTokenUserSid(nullptr), u"Unknown");
}

} // namespace
