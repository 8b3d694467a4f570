/*
 * Holds CXRProfile to a fixed record layout and to its rules for finding, walking and copying
 * restrictions. Builder-made records go through Import and are compared with what exported gives
 * back, so reader and writer are measured against a layout that neither defines. Restrictions are
 * addressed by period and resource id together, either directly through getRestriction or by a
 * walk from findFirstRestriction to findClose. Damaged records are judged by the returned code
 * and, in places, by the cursor and what is left in the object.
 */
#include "CXRNumericList.h"
#include "CXRProfile.h"
#include "KdPlatform.h"
#include "ModelRecordBuilder.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace modeltest;
namespace rb = ModelRecordBuilder;

namespace {

CXRResID filterId(int32_t id)
{
    return CXRResID(std::u16string(rb::FilterGuid), id);
}

// A profile as the service sends one: categories (normal and fixed) and
// personal lists under period 1, something else under period 2, its own
// planning and quotas.
rb::ProfileValues typicalProfile()
{
    rb::ProfileValues p;
    p.name = u"Enfant 6+";
    // One entry per half hour of the week, 7 * 48 = 336; the 14 cleared below are seven hours.
    std::vector<uint8_t> table(336, 1);
    for (int i = 0; i < 14; ++i)
        table[i] = 0; // Sunday 00:00 to 07:00 blocked
    p.planning = rb::PlanningValues::fromTable(table);
    p.planning.quotas = {1440, 60, 90, 120, 150, 180, 59};
    // The number is the period of the restriction after it. Resource 1 stands under periods 1 and
    // 2 with different categories, so a look-up that ignored the period would return the wrong
    // ones.
    p.restrictions = {
        {1, rb::categoryRestriction(1, {3, 14}, {20})},
        {1, rb::categoryRestriction(3, {7}, {})},
        {1, rb::personalListRestriction({u"blocked.example"}, {u"allowed.example"})},
        {2, rb::categoryRestriction(1, {99}, {})},
    };
    p.options = 0x10;
    p.property1 = 77;
    p.safeSearch = 1;
    return p;
}

// Start is text in numeric lists too, so category 3 comes back as u"3".
std::vector<std::u16string> starts(const CXRParamList &list)
{
    std::vector<std::u16string> out;
    for (const CXRParam &p : list)
        out.push_back(p.Start);
    return out;
}

// Gives the IDs in walk order. A null handle means that nothing matched and nothing needs closing.
// Otherwise r already holds the first match, hence the do-while; after the last one r must be null
// and the handle must still close.
std::vector<int32_t> ids(CXRProfile &profile, const CXRRestrictionFilter *filter)
{
    std::vector<int32_t> out;
    CXRRestriction *r = nullptr;
    CXRProfile::RestrictionFindHandle h = profile.findFirstRestriction(&r, filter);
    if (!h)
        return out;
    do
        out.push_back(r->ID);
    while (profile.findNextRestriction(h, &r));
    EXPECT_EQ(r, nullptr);
    EXPECT_TRUE(profile.findClose(h));
    return out;
}

} // namespace

TEST(Profile, DefaultRecordIsPinned)
{
    std::vector<uint8_t> golden = {0x2C, 0x3E, 0x19, 0x8A, 0x00, 0x00};
    // These bytes come from CXRPlanning's own writer, so the test fixes their place and that a new
    // profile's planning equals CXRPlanning(0), not their layout.
    CXRPlanning planning(0);
    const std::vector<uint8_t> planningRecord = exported(planning);
    golden.insert(golden.end(), planningRecord.begin(), planningRecord.end());
    golden.resize(golden.size() + 16, 0); // count, Options, Property1, SafeSearch
    ASSERT_EQ(golden.size(), 73u);
    CXRProfile p;
    EXPECT_EQ(exported(p), golden);
    EXPECT_EQ(p.getQuotaMonday(), 1440);
}

TEST(Profile, RecordFromTheBuilderIsReadAndLookedUp)
{
    const rb::ProfileValues values = typicalProfile();
    const std::vector<uint8_t> record = rb::profileRecord(values);
    CXRProfile p;
    CUBuffer buffer = bufferOf(record);
    ASSERT_EQ(p.Import(buffer), 0);
    EXPECT_EQ(buffer.GetCursor(), record.size());
    EXPECT_EQ(p.Name, u"Enfant 6+");
    EXPECT_EQ(p.restrictionCount(), 4u);
    EXPECT_EQ(p.Options, 0x10u);
    EXPECT_EQ(p.Property1, 77u);
    EXPECT_EQ(p.safeSearch(), 1);
    const int32_t quotas[7]
        = {p.getQuotaSunday(),   p.getQuotaMonday(), p.getQuotaTuesday(), p.getQuotaWednesday(),
           p.getQuotaThursday(), p.getQuotaFriday(), p.getQuotaSaturday()};
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(quotas[day], values.planning.quotas[day]) << day;

    const CXRPlanning planning = p.getPlanning();
    uint8_t value = 9, next = 9;
    // The 14 blocked half hours make one run of 14 * 30 = 420 minutes; value is the state within
    // the run, next the state that follows it.
    EXPECT_EQ(planning.getRunLength(0, &value, &next), 7u * 60);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(next, 1);

    // Look-up by resource id under period 1, as the data manager does it.
    CXRRestriction *normal = p.getRestriction(filterId(1), 1, false);
    ASSERT_NE(normal, nullptr);
    ASSERT_EQ(normal->listCount(), 2u);
    EXPECT_EQ(starts(*normal->listAt(0)), (std::vector<std::u16string>{u"3", u"14"}));
    EXPECT_EQ(starts(*normal->listAt(1)), (std::vector<std::u16string>{u"20"}));
    CXRRestriction *fixed = p.getRestriction(filterId(3), 1, false);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(starts(*fixed->listAt(0)), (std::vector<std::u16string>{u"7"}));
    CXRRestriction *personal = p.getRestriction(filterId(4), 1, false);
    ASSERT_NE(personal, nullptr);
    CXRListFilter allow;
    allow.mask = CXRParamList::WHITELIST;
    CXRParamList *list = nullptr;
    CXRRestriction::ListFindHandle h = personal->findFirstList(&list, &allow);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(starts(*list), (std::vector<std::u16string>{u"allowed.example"}));
    personal->findClose(h);

    EXPECT_EQ(p.getRestriction(filterId(1), 2, false)->listAt(0)->begin()->Start, u"99");
    // Each look-up misses by one part of the key: a number that no restriction has, a number
    // present only under period 1, and a known number under another GUID.
    EXPECT_EQ(p.getRestriction(filterId(2), 1, false), nullptr);
    EXPECT_EQ(p.getRestriction(filterId(4), 2, false), nullptr);
    EXPECT_EQ(p.getRestriction(CXRResID(u"00000000-0000-0000-0000-000000000001", 1), 1, false),
              nullptr);

    // Written back, the same bytes.
    EXPECT_EQ(exported(p), record);
    CXRProfile copy(p);
    EXPECT_EQ(exported(copy), record);
    // Equal bytes could also come from shared restrictions; a different pointer for the same key
    // shows that the copy has its own.
    EXPECT_NE(copy.getRestriction(filterId(1), 1, false), normal);
    CXRProfile assigned;
    assigned = p;
    EXPECT_EQ(exported(assigned), record);
}

TEST(Profile, RestrictionsByPeriod)
{
    CXRProfile p;
    // Added as periods 2, 1, 1, 5, so the sequence 10, 11, 20, 50 cannot be mere insertion order.
    p.addRestriction(2, CXRRestriction(filterId(20)));
    p.addRestriction(1, CXRRestriction(filterId(10)));
    p.addRestriction(1, CXRRestriction(filterId(11)));
    p.addRestriction(5, CXRRestriction(filterId(50)));

    // Ascending periods, equal periods in the order added.
    EXPECT_EQ(ids(p, nullptr), (std::vector<int32_t>{10, 11, 20, 50}));
    CXRRestrictionFilter any;
    EXPECT_EQ(any.period, CXRProfile::AnyPeriod);
    EXPECT_EQ(ids(p, &any), (std::vector<int32_t>{10, 11, 20, 50}));
    CXRRestrictionFilter period1;
    period1.period = 1;
    EXPECT_EQ(ids(p, &period1), (std::vector<int32_t>{10, 11}));
    CXRRestrictionFilter period4;
    period4.period = 4;
    EXPECT_EQ(ids(p, &period4), std::vector<int32_t>{});
    // A nil id in the filter counts as no condition on the resource, not as a search for the nil
    // id.
    const CXRResID nil;
    CXRRestrictionFilter nilResource;
    nilResource.resource = &nil;
    EXPECT_EQ(ids(p, &nilResource), (std::vector<int32_t>{10, 11, 20, 50}));
    // The filter holds only a pointer, so the id must be an object that outlives the walk.
    const CXRResID eleven = filterId(11);
    CXRRestrictionFilter oneResource;
    oneResource.resource = &eleven;
    EXPECT_EQ(ids(p, &oneResource), (std::vector<int32_t>{11}));

    // Offset 61 is the low byte of the first stored period. It is 1 although period 2 was added
    // first, so the writer follows the period order too.
    std::vector<uint8_t> record = exported(p);
    // magic, empty name, planning (51), count, then the first period
    EXPECT_EQ(record[4 + 2 + 51 + 4], 1);

    CXRProfile empty;
    // A non-null start value, never dereferenced, shows that a failed search writes null to the
    // out pointer.
    CXRRestriction *r = reinterpret_cast<CXRRestriction *>(1);
    EXPECT_EQ(empty.findFirstRestriction(&r, nullptr), nullptr);
    EXPECT_EQ(r, nullptr);
}

// The last argument decides whether a miss creates an empty restriction under that id and period.
// Asking again, with either flag, gives the same object, so the count stays at 1.
TEST(Profile, GetRestrictionCreates)
{
    CXRProfile p;
    EXPECT_EQ(p.getRestriction(filterId(4), 1, false), nullptr);
    CXRRestriction *made = p.getRestriction(filterId(4), 1, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ID, 4);
    EXPECT_EQ(made->toString(), rb::FilterGuid);
    EXPECT_EQ(made->listCount(), 0u);
    EXPECT_EQ(made->getPlanning(), nullptr);
    EXPECT_EQ(p.getRestriction(filterId(4), 1, false), made);
    EXPECT_EQ(p.getRestriction(filterId(4), 1, true), made);
    EXPECT_EQ(p.restrictionCount(), 1u);
}

TEST(Profile, EnumerationHandles)
{
    CXRProfile p;
    p.addRestriction(1, CXRRestriction(filterId(1)));
    p.addRestriction(1, CXRRestriction(filterId(2)));
    CXRRestriction *r = nullptr;
    CXRProfile::RestrictionFindHandle h = p.findFirstRestriction(&r, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(p.findClose(h));
    EXPECT_FALSE(p.findClose(h));
    EXPECT_EQ(kdwin::GetLastError(), kdwin::ERROR_INVALID_HANDLE);
    EXPECT_FALSE(p.findNextRestriction(h, &r));

    // A reader that replaces the restrictions ends an open walk.
    h = p.findFirstRestriction(&r, nullptr);
    CXRProfile other;
    std::vector<uint8_t> record = exported(other);
    CUBuffer buffer = bufferOf(record);
    // The record has no restrictions, so r points to a replaced one from here until
    // findNextRestriction sets it to null. The handle itself stays known and can still be closed.
    ASSERT_EQ(p.Import(buffer), 0);
    EXPECT_FALSE(p.findNextRestriction(h, &r));
    EXPECT_EQ(r, nullptr);
    EXPECT_TRUE(p.findClose(h));
}

TEST(Profile, WrongMagicAndDamagedRecords)
{
    CXRProfile p;
    p.Name = u"keep";
    std::vector<uint8_t> record = rb::profileRecord(typicalProfile());
    // Spoils the low byte of the little-endian magic. All four magic bytes are consumed even so,
    // but no field is changed.
    record[0] = 0;
    CUBuffer buffer = bufferOf(record);
    EXPECT_EQ(code(p.Import(buffer)), code(BadArguments));
    EXPECT_EQ(buffer.GetCursor(), 4u);
    EXPECT_EQ(p.Name, u"keep");

    // A restriction with a list type without a class ends the profile's read.
    rb::ProfileValues values;
    rb::RestrictionValues bad;
    bad.lists.push_back(rb::ListValues());
    bad.lists[0].type = 4;
    values.restrictions = {{1, bad}};
    std::vector<uint8_t> badRecord = rb::profileRecord(values);
    CUBuffer badBuffer = bufferOf(badRecord);
    EXPECT_EQ(code(p.Import(badBuffer)), code(InvalidData));

    // A nested restriction with a wrong magic does not stop the read.
    rb::Bytes b;
    b.u32(0x8A193E2C).text(u"n");
    rb::writePlanning(b, rb::PlanningValues());
    b.u32(1).i32(1).u32(0x0BADF00D); // period 1, a restriction magic that is not one
    // The restriction consumes only its wrong magic, so the profile's trailing numbers must follow
    // at once: Options 0x10, then 0x20, then safe search 1. The entry still counts as a
    // restriction although its content was not read.
    b.u32(0x10).u32(0x20).i32(1);
    CXRProfile q;
    CUBuffer nested = bufferOf(b.data);
    ASSERT_EQ(q.Import(nested), 0);
    EXPECT_EQ(q.restrictionCount(), 1u);
    EXPECT_EQ(q.Options, 0x10u);
    EXPECT_EQ(q.safeSearch(), 1);
}

TEST(Profile, EveryCutShortRecordFails)
{
    rb::ProfileValues values = typicalProfile();
    // Adds the optional planning to the first restriction, so that the cuts can fall inside that
    // part as well.
    values.restrictions[0].second.planning
        = rb::PlanningValues::fromTable(std::vector<uint8_t>(336, 1));
    sweepPrefixes(
        rb::profileRecord(values),
        [](CUBuffer &b) {
            CXRProfile fresh;
            return fresh.Import(b);
        },
        [](size_t) { return InvalidData; });
}
