// Which profiles the home list takes and in which order, without a screen:
// parents, offline and special profiles never; the default profile only
// while no child profile exists; names sorted without regard to case, equal
// names in id order; the protection status only for a logged-in, enabled
// profile while the protection is active.
#include "KDFamilyList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

KDUserInfo user(const std::u16string &name, int level, uint16_t flags)
{
    KDUserInfo info;
    info.setName(name);
    info.level = static_cast<KD::UserLevel>(level);
    info.flags = flags;
    return info;
}

std::vector<int> ids(const std::vector<KD::ListedProfile> &listed)
{
    std::vector<int> result;
    for (const KD::ListedProfile &profile : listed)
        result.push_back(profile.id);
    return result;
}

TEST(FamilyList, TakesOnlyChildrenSortedByNameWithoutRegardToCase)
{
    const std::map<int, KDUserInfo> users = {
        {1, user(u"Parent", 7, KDUserInfo::FlagParent)},
        {2, user(u"carl", 3, 0)},
        {3, user(u"Offline", 1, KDUserInfo::FlagOffline)},
        {4, user(u"bob", 5, KDUserInfo::FlagDisabled)},
        {5, user(u"Special", 1, KDUserInfo::FlagSpecial)},
        {6, user(u"Alice", 2, KDUserInfo::FlagBound)},
        {7, user(u"BOB", 9, 0)},
        {8, user(u"Default", 1, KDUserInfo::FlagDefault)},
    };
    const std::vector<KD::ListedProfile> listed = KD::listedProfiles(users, 4, 1);
    EXPECT_EQ(ids(listed), (std::vector<int>{6, 4, 7, 2}));
    EXPECT_EQ(listed[0].name, "Alice");
    EXPECT_EQ(listed[0].level, 2);
    EXPECT_TRUE(listed[1].disabled);
    EXPECT_FALSE(listed[0].disabled);
    EXPECT_EQ(listed[2].level, 9) << "an unknown level is listed all the same";
}

TEST(FamilyList, DefaultProfileStandsInOnlyWithoutChildren)
{
    std::map<int, KDUserInfo> users = {{8, user(u"Default", 1, KDUserInfo::FlagDefault)}};
    EXPECT_EQ(ids(KD::listedProfiles(users, 0, 1)), std::vector<int>{8});
    users[2] = user(u"carl", 3, 0);
    EXPECT_EQ(ids(KD::listedProfiles(users, 1, 1)), std::vector<int>{2});
}

TEST(FamilyList, ProtectionStatusOnlyForAnEnabledLoggedProfileWhileActive)
{
    struct Case
    {
        uint16_t flags;
        uint8_t protection;
        bool shown;
    };
    const Case cases[] = {
        {KDUserInfo::FlagLogged, 1, true},
        {KDUserInfo::FlagLogged, 0, false},
        {KDUserInfo::FlagLogged | KDUserInfo::FlagDisabled, 1, false},
        {0, 1, false},
    };
    for (const Case &c : cases) {
        const std::map<int, KDUserInfo> users = {{2, user(u"carl", 3, c.flags)}};
        const std::vector<KD::ListedProfile> listed = KD::listedProfiles(users, 1, c.protection);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].protectedNow, c.shown) << c.flags << " " << int(c.protection);
    }
}

} // namespace
