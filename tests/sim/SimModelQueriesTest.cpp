// The simulated service's answers to the imports and queries: the records of
// replies 209 to 216, pinned where the layout matters by bytes from the tables.
#include "SimTestSupport.h"

#include "SimFixture.h"

#include "CUBuffer.h"
#include "CXRParamList.h"
#include "CXRRestriction.h"
#include "CXRUser.h"
#include "KDReplyCategoryList.h"
#include "KDReplyLoadProfileHistory.h"
#include "KDReplySafeSearch.h"
#include "KDReplyUser.h"
#include "KDReplyUserIDList.h"
#include "KDReplyUserInfo.h"
#include "KDRequestCategoryList.h"
#include "KDRequestLoadProfileHistory.h"
#include "KDRequestSafeSearch.h"
#include "KDRequestUser.h"
#include "KDRequestUserIDList.h"
#include "KDRequestUserInfo.h"

#include <gtest/gtest.h>

using namespace kdtest;
using kdsim::SimServiceModel;

namespace {

// Text form. On the wire the first three groups have their bytes reversed: d30cc34f is sent as
// 4fc30cd3, 835b as 5b83 and 455f as 5f45, while the rest keeps its order.
const char16_t Guid[] = u"d30cc34f-835b-455f-ac1b-63e7ca25bcd6";

// Returns the raw bytes, so that a test can check offsets and parse the very same reply.
QByteArray userReply(SimServiceModel &model, int32_t id)
{
    KDRequestUser r;
    r.setUserId(id);
    return ask(model, r).reply;
}

// A parse error is recorded but does not stop the test. The profile is returned by value and so
// outlives the local reply it was read from.
CXRProfile profileOf(const QByteArray &reply)
{
    KDReplyUser parsed;
    EXPECT_EQ(parseInto(parsed, reply), 0);
    return parsed.getProfile();
}

// Finds a list by restriction id, period and position; null when there is no such restriction. The
// pointer leads into the profile passed in, so that profile must outlive it and must not be
// reassigned while it is in use.
CXRParamList *list(CXRProfile &profile, int32_t id, size_t index, int32_t period = 1)
{
    CXRRestriction *restriction = profile.getRestriction(CXRResID(Guid, id), period, false);
    return restriction ? restriction->listAt(index) : nullptr;
}

// A null list gives an empty vector, just like a list without entries. Where the difference
// matters, check the pointer first.
std::vector<std::u16string> starts(const CXRParamList *list)
{
    std::vector<std::u16string> texts;
    if (list)
        for (const CXRParam &param : *list)
            texts.push_back(param.Start);
    return texts;
}

} // namespace

TEST(SimModelQueries, UserListHoldsEveryIdAscending)
{
    SimServiceModel model;
    KDRequestUserIDList r;
    const QByteArray reply = ask(model, r).reply;
    EXPECT_EQ(headerOf(reply).type, 209u);
    // The body starts at 152: the count 6, then the ids, each as four little-endian bytes.
    EXPECT_EQ(reply.mid(152), QByteArray::fromHex("06000000"
                                                  "01000000020000000300000004000000"
                                                  "0500000006000000"));
}

TEST(SimModelQueries, UserInfoRecordAtItsOffsets)
{
    SimServiceModel model;
    KDRequestUserInfo r;
    r.setUserId(6);
    const QByteArray reply = ask(model, r).reply;
    // 152 bytes of header and a record of 192. The offsets added to 152 below are positions within
    // that record.
    ASSERT_EQ(reply.size(), 344);
    EXPECT_EQ(headerOf(reply).type, 211u);
    // Three UTF-16 characters take 6 bytes; the two zero bytes after them end the name.
    EXPECT_EQ(reply.mid(152, 8), utf16(u"Tom") + QByteArray(2, '\0'));
    EXPECT_EQ(uint8_t(reply.at(152 + 44)), 3);                      // level
    EXPECT_EQ(le32(reply, 152 + 48), 1001u);                        // rid
    EXPECT_EQ(reply.mid(152 + 52, 2), QByteArray::fromHex("0800")); // flags
    EXPECT_EQ(uint8_t(reply.at(152 + 186)), 3);                     // SHA-256
    KDReplyUserInfo parsed;
    ASSERT_EQ(parseInto(parsed, reply), 0);
    // The hash has to survive the trip: the password is checked against the value read from the
    // reply, with the type 3 found at offset 186.
    EXPECT_TRUE(CXRUser::checkPassword(TomPassword, 3, parsed.getUserInfo().getPasswordHash(), 0));

    r.setUserId(50);
    const QByteArray unknown = ask(model, r).reply;
    // An unknown id is no error on the wire: the record keeps its full 192 bytes, all zero.
    EXPECT_EQ(unknown.mid(152), QByteArray(192, '\0'));
}

TEST(SimModelQueries, UserRecordsCarryTheProfile)
{
    SimServiceModel model;
    kdsim::SimUser tom = *model.user(6);
    // Set in descending order on purpose of the check below, which expects 7 before 41.
    tom.normalBlock = {41, 7};
    tom.normalAllow = {19};
    // The number picks the list: 0 puts the address in the first list of restriction 4, 1 in the
    // second.
    tom.personal = {{u"www.bloque.fr", 0}, {u"www.permis.fr", 1}};
    model.setUser(tom);

    const QByteArray reply = userReply(model, 6);
    EXPECT_EQ(headerOf(reply).type, 210u);
    const uint32_t userBytes = le32(reply, 152);
    const uint32_t profileBytes = le32(reply, 156);
    // Two 4-byte lengths follow the header, so the user record starts at 160 and the profile
    // record right behind it, at 160 + userBytes. Nothing may follow them.
    ASSERT_EQ(uint64_t(reply.size()), 160ull + userBytes + profileBytes);
    EXPECT_EQ(reply.mid(160, 4), QByteArray::fromHex("ffd4335a"));
    EXPECT_EQ(reply.mid(160 + int(userBytes), 4), QByteArray::fromHex("2c3e198a"));
    // The restrictions' GUID as it stands on the wire, once per restriction.
    EXPECT_EQ(reply.count(QByteArray::fromHex("4fc30cd35b835f45ac1b63e7ca25bcd6")), 3);

    CUBuffer userBuffer;
    // Only the user record is copied, so Import has to manage with exactly the bytes its length
    // announces.
    userBuffer.Write(reply.constData() + 160, userBytes, 0);
    CXRUser user;
    ASSERT_EQ(user.Import(userBuffer), 0);
    EXPECT_EQ(user.Options, CXRUser::USER | CXRUser::WINUSER);
    EXPECT_EQ(user.RID, 1001);
    EXPECT_EQ(user.UserID, 6u);
    EXPECT_TRUE(user.Profile == u"Teenager 13+");
    EXPECT_EQ(user.PasswordType, 3);

    CXRProfile profile = profileOf(reply);
    EXPECT_EQ(profile.restrictionCount(), 3u);
    EXPECT_EQ(profile.safeSearch(), 1);
    EXPECT_EQ(profile.getPlanning().getUniform(), 1);
    // 24 * 60 minutes, a whole day.
    EXPECT_EQ(profile.getQuotaSunday(), 1440);
    struct Expect
    {
        int32_t id;
        size_t index;
        uint32_t options;
        uint32_t type;
        std::vector<std::u16string> items;
    };
    // Each restriction has two lists, and the second differs from the first by the bit 0x02:
    // category 41 is blocked in list 0 of restriction 1, category 19 allowed in list 1.
    // Restriction 3 has the same pair with 0x08 added, and its second list must be there although
    // it is empty.
    const Expect lists[] = {
        {1, 0, 0x00, 1, {u"7", u"41"}},
        {1, 1, 0x02, 1, {u"19"}},
        {3, 0, 0x08, 1, {u"103", u"111", u"112", u"113"}},
        {3, 1, 0x0A, 1, {}},
        {4, 0, 0x00, 5, {u"www.bloque.fr"}},
        {4, 1, 0x02, 5, {u"www.permis.fr"}},
    };
    for (const Expect &e : lists) {
        const CXRParamList *found = list(profile, e.id, e.index);
        // Stops the test on a missing list, which would otherwise be dereferenced next and would
        // pass for an empty one in starts.
        ASSERT_TRUE(found) << e.id << "/" << e.index;
        EXPECT_EQ(found->Options, e.options) << e.id << "/" << e.index;
        EXPECT_EQ(found->Type, e.type);
        EXPECT_TRUE(starts(found) == e.items) << e.id << "/" << e.index;
    }
}

TEST(SimModelQueries, PlanningIsUniformOnlyWhenEveryHalfHourAgrees)
{
    SimServiceModel model;
    kdsim::SimUser lea = *model.user(5);
    // A single differing half hour out of 7 * 48 = 336 is enough to make the planning mixed,
    // reported as 255. The values then have to be stored one by one: 336 * 2 bits are 84 bytes.
    lea.planning[10] = 0;
    // A different quota for each day, so that a shifted or swapped day would show.
    lea.quotaMinutes = {60, 120, 180, 240, 300, 360, 420};
    model.setUser(lea);
    CXRPlanning planning = profileOf(userReply(model, 5)).getPlanning();
    EXPECT_EQ(planning.getUniform(), 255);
    EXPECT_EQ(planning.GetSize(), 84u); // 336 atoms of 2 bits
    // The neighbours are checked too, as several values share a byte and a packing error would
    // spill into them.
    EXPECT_EQ(planning.getValue(9), 1);
    EXPECT_EQ(planning.getValue(10), 0);
    EXPECT_EQ(planning.getValue(11), 1);
    EXPECT_EQ(planning.getQuota(0), 60);
    EXPECT_EQ(planning.getQuota(6), 420);

    lea.planning.fill(0);
    model.setUser(lea);
    planning = profileOf(userReply(model, 5)).getPlanning();
    EXPECT_EQ(planning.getUniform(), 0);
    // When all values agree, the uniform value says everything and no single values are stored.
    EXPECT_EQ(planning.GetSize(), 0u);
}

TEST(SimModelQueries, UnknownUserGetsDefaultRecords)
{
    SimServiceModel model;
    // User 40 does not exist, but the reply still holds both records and parses.
    const QByteArray reply = userReply(model, 40);
    EXPECT_EQ(le32(reply, 156), 73u); // a default profile record
    KDReplyUser parsed;
    EXPECT_EQ(parseInto(parsed, reply), 0);
}

TEST(SimModelQueries, ProfileVariantsForTheReadersOddRoads)
{
    SimServiceModel model;
    kdsim::SimUser lea = *model.user(5);
    lea.personal = {{u"a.fr", 1}};
    lea.variant.hiddenListsFirst = true;
    // The other entries of this list are category numbers written as text; this one is not a
    // number.
    lea.variant.extraNormalBlockStarts = {u"abc"};
    lea.variant.urlsInBothLists = {u"deux.fr"};
    model.setUser(lea);
    CXRProfile profile = profileOf(userReply(model, 5));
    // Hidden lists now come before the visible ones, so the visible block list moves from index 0
    // to 1 and, in restriction 4, the visible allow list from 1 to 3.
    EXPECT_EQ(list(profile, 1, 0)->Options, CXRParamList::HIDDEN);
    EXPECT_EQ(list(profile, 1, 1)->Options, 0u);
    EXPECT_TRUE(starts(list(profile, 1, 1)) == std::vector<std::u16string>{u"abc"});
    EXPECT_EQ(list(profile, 4, 2)->Options, CXRParamList::HIDDEN | CXRParamList::WHITELIST);
    EXPECT_TRUE(starts(list(profile, 4, 1)) == std::vector<std::u16string>{u"deux.fr"});
    // The user's own address comes first, then the one the variant adds to both lists.
    EXPECT_TRUE(starts(list(profile, 4, 3)) == (std::vector<std::u16string>{u"a.fr", u"deux.fr"}));

    // Starts from a plain variant again, so the oddities of the previous step do not carry over.
    lea.variant = kdsim::SimProfileVariant();
    lea.variant.omitPersonalRestriction = true;
    lea.variant.planningZeroMinutes = true;
    model.setUser(lea);
    profile = profileOf(userReply(model, 5));
    // Restrictions 1 and 3 remain. The user still has a personal address, but the restriction that
    // would carry it is left out.
    EXPECT_EQ(profile.restrictionCount(), 2u);
    EXPECT_FALSE(profile.getRestriction(CXRResID(Guid, 4), 1, false));
    EXPECT_EQ(profile.getPlanning().getMinutes(), 0u);

    lea.variant = kdsim::SimProfileVariant();
    lea.variant.restrictionPeriod = 2;
    model.setUser(lea);
    profile = profileOf(userReply(model, 5));
    // The period is part of the lookup: the same restriction is absent under 1 and found under 2.
    EXPECT_FALSE(profile.getRestriction(CXRResID(Guid, 1), 1, false));
    EXPECT_TRUE(profile.getRestriction(CXRResID(Guid, 1), 2, false));
}

TEST(SimModelQueries, SafeSearchState)
{
    SimServiceModel model;
    // Pairs of user id and expected state. 77 is not a user and gets 0, as user 2 does, in a reply
    // that parses.
    for (const auto &c :
         std::vector<std::pair<int32_t, int32_t>>{{5, 1}, {6, 1}, {2, 0}, {77, 0}}) {
        KDRequestSafeSearch r;
        r.setUserId(c.first);
        KDReplySafeSearch reply;
        ASSERT_EQ(parseInto(reply, ask(model, r).reply), 0);
        EXPECT_EQ(reply.getState(), c.second) << c.first;
    }
}

TEST(SimModelQueries, HistoryWeekLayout)
{
    SimServiceModel model;
    KDRequestLoadProfileHistory r;
    r.setUserId(5);
    const QByteArray reply = ask(model, r).reply;
    // 7 records of 28 bytes, then 7 of 12, then id, begin and end.
    ASSERT_EQ(reply.size(), 172 + 196 + 84);
    // Each block has its byte length in front: 196 at 152, the pages from 156, 84 at 352, the
    // times from 356. The user id follows at 440, and with begin and end the reply closes at 452.
    EXPECT_EQ(le32(reply, 152), 196u);
    EXPECT_EQ(le32(reply, 156 + 196), 84u);
    EXPECT_EQ(le32(reply, 160 + 196 + 84), 5u);
    KDReplyLoadProfileHistory parsed;
    ASSERT_EQ(parseInto(parsed, reply), 0);
    KDProfileHistory history;
    parsed.getProfileHistory(history);
    ASSERT_EQ(history.pages.size(), 7u);
    ASSERT_EQ(history.times.size(), 7u);
    for (int32_t day = 0; day < 7; ++day) {
        EXPECT_EQ(history.pages[size_t(day)].day, day);
        EXPECT_EQ(history.times[size_t(day)].day, day);
    }
    // 604800 seconds, a full week without a second missing at the end.
    EXPECT_EQ(history.end - history.begin, 7 * 24 * 3600);

    r.setUserId(123);
    KDReplyLoadProfileHistory none;
    ASSERT_EQ(parseInto(none, ask(model, r).reply), 0);
    // history still holds the seven pages of user 5, so an empty result also shows that the old
    // contents are replaced and not added to.
    none.getProfileHistory(history);
    EXPECT_TRUE(history.pages.empty());
}

TEST(SimModelQueries, CategoryTree)
{
    SimServiceModel model;
    KDRequestCategoryList r;
    const QByteArray full = ask(model, r).reply;
    EXPECT_GT(full.size(), 2048); // several packages on the wire
    KDReplyCategoryList parsed;
    ASSERT_EQ(parseInto(parsed, full), 0);
    const auto groups = parsed.getCategoryGroups();
    ASSERT_EQ(groups.size(), 12u);
    size_t categories = 0;
    for (const auto &g : groups)
        categories += g.subCategories.size();
    EXPECT_EQ(categories, 65u);
    EXPECT_EQ(groups[0].id, 103);
    EXPECT_TRUE(groups[0].name == u"Comportements à risque");
    EXPECT_TRUE(groups[0].subCategories[0].name == u"Alcool et tabac");
    EXPECT_TRUE(groups[11].subCategories.back().profiles == u"18,0");

    // A small tree, byte for byte: counts are in UTF-16 units.
    KDCategoryGroupRecord group;
    group.id = KD::CategoryID(103);
    group.name = u"Ab";
    KDCategoryRecord category;
    category.id = KD::CategoryID(2);
    category.name = u"C";
    category.profiles = u"18,0";
    group.subCategories.push_back(category);
    // Replaces the whole built-in tree, so the reply below holds this one group.
    model.setCategoryTree({group});
    // In order: one group, id 103 (0x67), name length 2 and "Ab", one category, id 2, length 1 and
    // "C", length 4 and "18,0". That last length of 4 stands before 8 bytes. fromHex skips the
    // blanks.
    EXPECT_EQ(ask(model, r).reply.mid(152), QByteArray::fromHex("01000000"
                                                                "67000000"
                                                                "02000000 41006200"
                                                                "01000000"
                                                                "02000000"
                                                                "01000000 4300"
                                                                "04000000 310038002c003000"));
    EXPECT_EQ(model.violations(), 0);
}
