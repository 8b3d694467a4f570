/*
 * Checks the in-memory cache of user profiles, keyed by id, with no service behind it. Each test
 * that needs a cache builds its own, fills it through setUserInfo or addUser, and reads it back
 * through the getters. An entry joins the profile record to its categories, personal list,
 * planning, quota and safe search, and the tests pin down which calls reset those parts and which
 * leave them alone. Absent ids must never gain an entry through a read or a refused change. The
 * last two tests cover what watchers and other threads rely on: the change count of the user list,
 * and a logged-in mark that moves in one step.
 */
#include "KDClientData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Stores the flags exactly as given, unlike addUser, which works out the bound flag from the rid.
// Tests use it to set up any mix of flags.
KDUserInfo record(const std::u16string &name, KD::UserLevel level, uint16_t flags, uint32_t rid = 0)
{
    KDUserInfo info;
    info.setName(name);
    info.level = level;
    info.flags = flags;
    info.rid = rid;
    return info;
}

TEST(ClientDataTest, EmptyCacheGivesEmptyAnswers)
{
    KDClientData cache;
    EXPECT_TRUE(cache.getUserInfoList().empty());
    EXPECT_EQ(cache.getNumberOfNormalUsers(), 0);
    // Searches that find nobody answer id 0, so 0 stands for no profile.
    EXPECT_EQ(cache.getAdminUser().first, 0);
    EXPECT_EQ(cache.getLoggedUser().first, 0);
    EXPECT_EQ(cache.getAllowStatistic(), 1);
    EXPECT_EQ(cache.getServiceStatus(), 0);
}

// Reads of an id the cache does not hold answer the defaults of a new entry
// and never create one.
TEST(ClientDataTest, ReadsOfAnAbsentIdGiveDefaultsAndInsertNothing)
{
    KDClientData cache;
    uint8_t planning[336];
    uint8_t quota[7];
    // Filled with 7, which is neither default, so the checks below prove that the calls wrote the
    // whole array: 1 in each planning cell and 24 in each quota entry.
    std::fill(std::begin(planning), std::end(planning), uint8_t(7));
    std::fill(std::begin(quota), std::end(quota), uint8_t(7));
    cache.getPlanning(42, planning);
    cache.getQuota(42, quota);
    EXPECT_TRUE(
        std::all_of(std::begin(planning), std::end(planning), [](uint8_t v) { return v == 1; }));
    EXPECT_TRUE(std::all_of(std::begin(quota), std::end(quota), [](uint8_t v) { return v == 24; }));
    EXPECT_EQ(cache.getSafeSearch(42), 0);
    EXPECT_TRUE(cache.getPersonalList(42).empty());
    EXPECT_TRUE(cache.getCategoryList(42).empty());
    EXPECT_EQ(cache.getUserInfo(42).getName(), u"");
    EXPECT_FALSE(cache.isLogged(42));
    KDUserInfo untouched = record(u"x", KD::LevelChild, 0);
    // A failed find must leave the caller's record as it was, not overwrite it with defaults.
    EXPECT_FALSE(cache.findUserInfo(42, untouched));
    EXPECT_EQ(untouched.getName(), u"x");
    EXPECT_TRUE(cache.getUserInfoList().empty());

    // Setters refuse it too.
    EXPECT_FALSE(cache.setUserName(42, u"a"));
    EXPECT_FALSE(cache.setLevel(42, KD::LevelChild));
    EXPECT_FALSE(cache.addCategory(42, KD::CategoryID(1), 1, 0));
    EXPECT_FALSE(cache.addPersonalListItem(42, u"a.fr", 1));
    EXPECT_FALSE(cache.setPlanning(42, planning));
    EXPECT_FALSE(cache.setQuota(42, quota));
    EXPECT_FALSE(cache.setDisabled(42, true));
    EXPECT_FALSE(cache.deleteUser(42));
    // The result of this setter is not checked, so the empty list on the next line is what shows
    // that nothing was inserted.
    cache.setSafeSearch(42, 1);
    EXPECT_TRUE(cache.getUserInfoList().empty());
}

TEST(ClientDataTest, DefaultCategoriesByLevel)
{
    struct Case
    {
        int level;
        size_t locked;
        size_t open;
    };
    // Each row gives a level, its locked count and its open count. Levels without defaults, the
    // out-of-range 99 among them, must give an empty map.
    const Case cases[] = {{0, 0, 0},  {1, 12, 0}, {2, 8, 0}, {3, 4, 2}, {4, 0, 0},
                          {5, 10, 0}, {6, 0, 0},  {7, 0, 0}, {99, 0, 0}};
    for (const Case &c : cases) {
        const KDCategoryMap map = KDUserData::getDefaultCategories(c.level);
        size_t locked = 0;
        size_t open = 0;
        for (const auto &entry : map) {
            EXPECT_GE(int(entry.first), 100) << "level " << c.level;
            // A locked category is the pair {0, 1} and an open one {1, 0}. A pair of another kind
            // is counted in neither.
            if (entry.second == KDCategoryState{0, 1})
                ++locked;
            else if (entry.second == KDCategoryState{1, 0})
                ++open;
        }
        EXPECT_EQ(locked, c.locked) << "level " << c.level;
        EXPECT_EQ(open, c.open) << "level " << c.level;
        // Catches such other pairs: for level 3 the map must hold exactly 4 + 2 = 6 entries.
        EXPECT_EQ(map.size(), c.locked + c.open) << "level " << c.level;
    }
    // Counts alone would not notice an open and a locked category changing places, so three ids of
    // level 3 are checked by name.
    const KDCategoryMap teen = KDUserData::getDefaultCategories(3);
    EXPECT_EQ(teen.at(KD::CategoryID(104)), (KDCategoryState{1, 0}));
    EXPECT_EQ(teen.at(KD::CategoryID(105)), (KDCategoryState{1, 0}));
    EXPECT_EQ(teen.at(KD::CategoryID(111)), (KDCategoryState{0, 1}));
}

TEST(ClientDataTest, SetUserInfoReplacesTheWholeEntry)
{
    KDClientData cache;
    cache.setUserInfo(5, record(u"Léa", KD::LevelChild, 0));
    cache.addPersonalListItem(5, u"a.fr", 1);
    const uint8_t quota[7] = {1, 2, 3, 4, 5, 6, 7};
    cache.setQuota(5, quota);
    cache.setSafeSearch(5, 1);

    // Same id and same name, so what disappears below is due to the replacement alone.
    cache.setUserInfo(5, record(u"Léa", KD::LevelTeenager, 0));
    EXPECT_TRUE(cache.getPersonalList(5).empty());
    uint8_t out[7];
    cache.getQuota(5, out);
    // The quota was 1 for this entry; 24 is the default of a new one.
    EXPECT_EQ(out[0], 24);
    EXPECT_EQ(cache.getSafeSearch(5), 0);
    // The categories follow the new level: 4 locked and 2 open for a teenager, where a child has
    // 12.
    EXPECT_EQ(cache.getCategoryList(5).size(), 6u);

    cache.setUserInfo(6, record(u"Adulte", KD::LevelAdult, 0));
    EXPECT_TRUE(cache.getCategoryList(6).empty());
}

TEST(ClientDataTest, AddUserCutsTheNameAndMarksBinding)
{
    KDClientData cache;
    // The name has 30 units and is cut to 21, ending at "u". A rid of 0 means the profile is not
    // bound; the 1001 of the next profile sets the bound flag.
    cache.addUser(7, u"abcdefghijklmnopqrstuvwxyz0123", KD::LevelChild, 0);
    cache.addUser(8, u"Tom", KD::LevelTeenager, 1001);
    const KDUserInfo unbound = cache.getUserInfo(7);
    EXPECT_EQ(unbound.getName(), u"abcdefghijklmnopqrstu");
    EXPECT_EQ(unbound.flags & KDUserInfo::FlagBound, 0);
    EXPECT_EQ(cache.getCategoryList(7).size(), 12u);
    const KDUserInfo bound = cache.getUserInfo(8);
    EXPECT_EQ(bound.flags & KDUserInfo::FlagBound, KDUserInfo::FlagBound);
    EXPECT_EQ(bound.rid, 1001u);
    EXPECT_EQ(cache.getUserByRID(1001).first, 8);
    EXPECT_EQ(cache.getUserByRID(55).first, 0);

    // Renaming applies the same limit of 21 units as adding, and still reports success when it
    // cuts.
    EXPECT_TRUE(cache.setUserName(8, u"abcdefghijklmnopqrstuvwxyz0123"));
    EXPECT_EQ(cache.getUserInfo(8).getName(), u"abcdefghijklmnopqrstu");
}

TEST(ClientDataTest, LoggedFlagMovesAndDisablingClearsIt)
{
    KDClientData cache;
    cache.setUserInfo(3, record(u"Hors ligne", KD::LevelUndefined, KDUserInfo::FlagOffline));
    cache.setUserInfo(5, record(u"a", KD::LevelChild, 0));
    cache.setUserInfo(6, record(u"b", KD::LevelChild, 0));

    EXPECT_TRUE(cache.setLogged(5));
    // Logging in the second profile takes the mark from the first, without a separate log-out
    // call.
    EXPECT_TRUE(cache.setLogged(6));
    EXPECT_FALSE(cache.isLogged(5));
    EXPECT_TRUE(cache.isLogged(6));
    EXPECT_EQ(cache.getLoggedUser().first, 6);

    EXPECT_FALSE(cache.setLogged(99)); // absent: the previous one stays
    EXPECT_TRUE(cache.isLogged(6));

    EXPECT_TRUE(cache.setDisabled(6, true));
    EXPECT_FALSE(cache.isLogged(6));
    EXPECT_TRUE(cache.getUserInfo(6).flags & KDUserInfo::FlagDisabled);
    EXPECT_TRUE(cache.setDisabled(6, false));
    // Enabling the profile again does not bring the login back: both flags stay clear.
    EXPECT_EQ(cache.getUserInfo(6).flags & (KDUserInfo::FlagDisabled | KDUserInfo::FlagLogged), 0);

    // A logged-in mark on a disabled or offline profile does not count.
    cache.setLogged(3);
    // Profile 6 lost its mark above, so 3 is the one candidate left, and it is passed over because
    // it is offline.
    EXPECT_EQ(cache.getLoggedUser().first, 0);
    EXPECT_EQ(cache.getOfflineUser().first, 3);
}

TEST(ClientDataTest, FlagSearchesTakeTheFirstIdAndCountNormalProfiles)
{
    KDClientData cache;
    // Id 9 goes in before id 2, so the search below tells the lowest id apart from the first
    // inserted.
    cache.setUserInfo(9, record(u"d2", KD::LevelAdult, KDUserInfo::FlagDefault));
    cache.setUserInfo(2, record(u"d1", KD::LevelAdult, KDUserInfo::FlagDefault));
    cache.setUserInfo(1, record(u"Parent", KD::LevelParent, KDUserInfo::FlagParent));
    cache.setUserInfo(4, record(u"Invité", KD::LevelAdult, KDUserInfo::FlagSpecial));
    cache.setUserInfo(5, record(u"n1", KD::LevelChild, 0));
    cache.setUserInfo(6, record(u"n2", KD::LevelTeenager, KDUserInfo::FlagLogged));
    cache.setUserInfo(7, record(u"n3", KD::LevelTeenager, KDUserInfo::FlagBound));

    EXPECT_EQ(cache.getDefaultUser().first, 2);
    EXPECT_EQ(cache.getAdminUser().first, 1);
    EXPECT_EQ(cache.getAdminUser().second.info.getName(), u"Parent");
    // Profiles 5 and 6 count. The default, parent, special and bound ones do not, while being
    // logged in makes no difference.
    EXPECT_EQ(cache.getNumberOfNormalUsers(), 2);
    EXPECT_EQ(cache.getLoggedUser().first, 6);

    const auto list = cache.getUserInfoList();
    std::vector<int> ids;
    for (const auto &entry : list)
        ids.push_back(entry.first);
    // The list comes back in ascending id order, whatever the order of insertion.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 5, 6, 7, 9}));
}

TEST(ClientDataTest, PersonalListAndCategories)
{
    KDClientData cache;
    cache.setUserInfo(5, record(u"a", KD::LevelTeenager, 0));
    EXPECT_TRUE(cache.addPersonalListItem(5, u"a.fr", 0));
    // The address is already listed, so its value changes from 0 to 1 and no second entry appears.
    EXPECT_TRUE(cache.addPersonalListItem(5, u"a.fr", 1));
    // The answer tells whether the profile exists, not whether the address was listed.
    EXPECT_TRUE(cache.removePersonalListItem(5, u"never.fr"));
    EXPECT_EQ(cache.getPersonalList(5), (KDPersonalList{{u"a.fr", 1}}));
    EXPECT_TRUE(cache.removePersonalListItem(5, u"a.fr"));
    EXPECT_TRUE(cache.getPersonalList(5).empty());

    EXPECT_TRUE(cache.addCategory(5, KD::CategoryID(12), 0, 0));
    // Default categories have ids from 100 up, so 12 is a new one: 6 + 1 = 7.
    EXPECT_EQ(cache.getCategoryList(5).size(), 7u);
    EXPECT_TRUE(cache.setLevel(5, KD::LevelAdult));
    EXPECT_EQ(cache.getCategoryList(5).size(), 7u); // the level alone keeps them
    // Replaces the whole list, the category added by hand included. An adult has no defaults, so
    // nothing is left.
    EXPECT_TRUE(cache.setDefaultCategories(5, KD::LevelAdult));
    EXPECT_TRUE(cache.getCategoryList(5).empty());
}

TEST(ClientDataTest, PasswordHashGoesToTheFirstParent)
{
    KDClientData cache;
    // With no parent profile there is nowhere to keep the hash, and the call is refused.
    EXPECT_FALSE(cache.setPasswordHash(u"ab", 3, 9));
    cache.setUserInfo(1, record(u"Parent", KD::LevelParent, KDUserInfo::FlagParent));
    cache.setUserInfo(5, record(u"a", KD::LevelChild, 0));
    const std::u16string longHash(70, u'f');
    EXPECT_TRUE(cache.setPasswordHash(longHash, 3, 9));
    KDUserInfo parent = cache.getUserInfo(1);
    // The hash is cut from 70 units to 64, and the call still succeeds.
    EXPECT_EQ(parent.getPasswordHash(), std::u16string(64, u'f'));
    EXPECT_EQ(parent.passwordType, 3);
    EXPECT_EQ(parent.passwordSalt, 0u); // the salt counts only with kind 2
    EXPECT_TRUE(cache.setPasswordHash(u"cd", 2, 0x04030201));
    parent = cache.getUserInfo(1);
    EXPECT_EQ(parent.passwordSalt, 0x04030201u);
    // The child's record must stay untouched by the parent's password.
    EXPECT_EQ(cache.getUserInfo(5).getPasswordHash(), u"");
}

// The GUI thread and the home screen's worker use the cache at once.
// The user list's change count moves with every change of what
// getUserInfoList returns, and only then: a watcher that trusts it misses no
// change and copies nothing for a change elsewhere.
TEST(ClientDataTest, UserListChangeCountFollowsTheListOnly)
{
    KDClientData cache;
    cache.setUserInfo(1, record(u"Parent", KD::UserLevel(7), KDUserInfo::FlagParent));
    cache.addUser(2, u"Emma", KD::UserLevel(1), 0);
    uint8_t planning[KDUserData::PlanningSize] = {};
    uint8_t quota[KDUserData::QuotaSize] = {};
    // One change to the cache, its name for the failure message, and whether the count has to
    // move.
    struct Step
    {
        const char *what;
        std::function<void()> change;
        bool listChanged;
    };
    // The steps run in order on one cache and build on each other: profile 3 is added first
    // because later steps change it, and 4 is added before it is deleted. The steps on profile 3
    // that expect no movement need it to exist, or they would pass merely by being refused.
    // Clearing comes last because it removes what the others use.
    const std::vector<Step> steps = {
        {"setUserInfo", [&] { cache.setUserInfo(3, record(u"Léo", KD::UserLevel(2), 0)); }, true},
        {"addUser", [&] { cache.addUser(4, u"Zoé", KD::UserLevel(3), 1001); }, true},
        {"setUserName", [&] { cache.setUserName(2, u"Emma B."); }, true},
        {"setLevel", [&] { cache.setLevel(2, KD::UserLevel(2)); }, true},
        {"setDisabled", [&] { cache.setDisabled(2, true); }, true},
        {"setLogged", [&] { cache.setLogged(3); }, true},
        {"setPasswordHash", [&] { cache.setPasswordHash(u"ABCD", 2, 7); }, true},
        {"deleteUser", [&] { cache.deleteUser(4); }, true},
        {"deleteUser of an absent id", [&] { cache.deleteUser(42); }, false},
        {"setUserName of an absent id", [&] { cache.setUserName(42, u"X"); }, false},
        {"setLogged of an absent id", [&] { cache.setLogged(42); }, false},
        {"addPersonalListItem", [&] { cache.addPersonalListItem(3, u"a.fr", 1); }, false},
        {"addCategory", [&] { cache.addCategory(3, KD::CategoryID(1), 0, 0); }, false},
        {"setDefaultCategories", [&] { cache.setDefaultCategories(3, KD::UserLevel(1)); }, false},
        {"setPlanning", [&] { cache.setPlanning(3, planning); }, false},
        {"setQuota", [&] { cache.setQuota(3, quota); }, false},
        {"setSafeSearch", [&] { cache.setSafeSearch(3, 1); }, false},
        {"setEmail", [&] { cache.setEmail(u"parent@example.org"); }, false},
        {"setServiceStatus", [&] { cache.setServiceStatus(1); }, false},
        {"clear", [&] { cache.clear(); }, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const uint64_t before = cache.getUserListChangeCount();
        step.change();
        // Checks that the count differs, not by how much, so one change may move it by more than
        // one.
        EXPECT_EQ(cache.getUserListChangeCount() != before, step.listChanged);
    }
}

TEST(ClientDataTest, ConcurrentReadersAndWritersSeeOneLoggedProfile)
{
    KDClientData cache;
    for (int id = 1; id <= 6; ++id)
        cache.setUserInfo(id, record(u"p", KD::LevelChild, 0));
    // Sets the mark before the readers start, so that exactly one logged profile is the right
    // answer from their first look.
    cache.setLogged(1);
    std::atomic<bool> stop{false};
    std::atomic<bool> broken{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                int logged = 0;
                // Each pass counts the marks in a single copy of the list. Zero or two would mean
                // that the copy was taken halfway through setLogged, between clearing one profile
                // and marking the next.
                for (const auto &entry : cache.getUserInfoList())
                    logged += (entry.second.flags & KDUserInfo::FlagLogged) ? 1 : 0;
                if (logged != 1)
                    broken = true;
            }
        });
    }
    // The ids run from 1 to 6 and start over: i = 5 gives 6 and i = 6 gives 1. They all exist, so
    // no call is refused.
    for (int i = 0; i < 500; ++i)
        cache.setLogged(1 + i % 6);
    // The readers loop until this is set, and they use locals by reference, so they must be joined
    // before the test returns.
    stop = true;
    for (auto &t : readers)
        t.join();
    EXPECT_FALSE(broken.load());
}

} // namespace
