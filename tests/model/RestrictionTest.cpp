/*
 * Checks the record, the lists and the list walks of a CXRRestriction, together with the CXRResID
 * it carries. A restriction creates its lists through addList or Import, keeps them in order and
 * may hold a planning; a copy has its own of each. Record tests start from hand-laid or
 * builder-made bytes and compare what is read and written back. Walk tests look at the last error
 * as well as the return value, because the end of a walk and a refused handle both make
 * findNextList return false.
 */
#include "CXRRestriction.h"
#include "CXRStringList.h"
#include "CXRURList.h"
#include "KdPlatform.h"
#include "ModelRecordBuilder.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace modeltest;
namespace rb = ModelRecordBuilder;

namespace {

CXRParam value(const std::u16string &start)
{
    CXRParam p;
    p.Start = start;
    return p;
}

// Three lists: a block list of addresses, an allow list named "Allowed" and a
// read-only allow list of numbers.
CXRRestriction threeLists()
{
    CXRRestriction r(CXRResID(std::u16string(rb::FilterGuid), 4));
    // The restriction owns what addList returns, so the lists are filled through the pointer and
    // not deleted here. Tests refer to them by position: 0 block, 1 allow, 2 read-only.
    CXRParamList *block = r.addList(5);
    block->addParam(value(u"bad.example"));
    CXRParamList *allow = r.addList(5);
    allow->Options = CXRParamList::WHITELIST;
    allow->Name = u"Allowed";
    allow->addParam(value(u"good.example"));
    CXRParamList *fixed = r.addList(1);
    // Both bits are set here and one in the list before, which separates a filter that wants all
    // its bits from one content with any.
    fixed->Options = CXRParamList::WHITELIST | CXRParamList::READONLY;
    fixed->addParam(value(u"12"));
    return r;
}

// Gives the matching lists in walk order. When nothing matches it returns at once, leaving the
// last error of findFirstList for the caller to check.
std::vector<CXRParamList *> walk(CXRRestriction &r, const CXRListFilter *filter)
{
    std::vector<CXRParamList *> found;
    CXRParamList *list = nullptr;
    CXRRestriction::ListFindHandle h = r.findFirstList(&list, filter);
    if (!h)
        return found;
    do
        found.push_back(list);
    while (r.findNextList(h, &list));
    // Read before findClose, since a refused close sets the last error too; this value must come
    // from the findNextList that returned false.
    EXPECT_EQ(kdwin::GetLastError(), kdwin::ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(r.findClose(h));
    return found;
}

} // namespace

TEST(Restriction, DefaultRecordIsPinned)
{
    std::vector<uint8_t> golden = {0x75, 0x30, 0xC7, 0xCE, 0x45, 0x84, 0x48, 0xD3};
    golden.resize(8 + 16 + 4 + 4 + 4 + 4, 0); // nil GUID, ID, Options, count, planning flag
    ASSERT_EQ(golden.size(), 40u);
    CXRRestriction r;
    EXPECT_EQ(exported(r), golden);

    CXRResID id;
    // A resource id is written alone exactly as inside a restriction: bytes 4 to 27, which are its
    // magic, GUID and ID, 4 + 16 + 4 = 24.
    std::vector<uint8_t> idGolden(golden.begin() + 4, golden.begin() + 28);
    EXPECT_EQ(exported(id), idGolden);
}

TEST(Restriction, RecordFromTheBuilderIsRead)
{
    // The addresses are given out of order on purpose, so that reading has something to sort.
    rb::RestrictionValues values
        = rb::personalListRestriction({u"z.example", u"b.example"}, {u"ok.example"});
    // The highest and lowest bit are set, to show that neither end of the 32 bits is lost.
    values.options = 0x80000001u;
    values.lists[1].name = u"Allowed";
    values.planning = rb::PlanningValues();
    values.planning->uniform = 1;
    values.planning->quotas[0] = 30;
    rb::Bytes b;
    rb::writeRestriction(b, values);

    CXRRestriction r;
    CUBuffer buffer = bufferOf(b.data);
    ASSERT_EQ(r.Import(buffer), 0);
    EXPECT_EQ(buffer.GetCursor(), b.data.size());
    EXPECT_EQ(r.toString(), rb::FilterGuid);
    EXPECT_EQ(r.ID, 4);
    EXPECT_EQ(r.Options, 0x80000001u);
    ASSERT_EQ(r.listCount(), 2u);
    CXRParamList *block = r.listAt(0);
    // The type number in the record selects the class of the list object.
    ASSERT_NE(dynamic_cast<CXRURList *>(block), nullptr);
    ASSERT_EQ(block->size(), 2u);
    EXPECT_EQ(block->begin()->Start, u"b.example");
    EXPECT_EQ(r.listAt(1)->Name, u"Allowed");
    EXPECT_EQ(r.listAt(1)->Options, CXRParamList::WHITELIST);
    ASSERT_NE(r.getPlanning(), nullptr);
    EXPECT_EQ(r.getPlanning()->getUniform(), 1);
    EXPECT_EQ(r.getPlanning()->getQuota(0), 30);

    // Written back: the lists' parameters in list order.
    values.lists[0].params = {{u"b.example"}, {u"z.example"}};
    rb::Bytes sorted;
    rb::writeRestriction(sorted, values);
    EXPECT_EQ(exported(r), sorted.data);

    // A copy owns copies of everything.
    CXRRestriction copy(r);
    EXPECT_EQ(exported(copy), sorted.data);
    // Adding to the copy must not reach the original. The copied parameters must also name the
    // copied list as owner, or they would point at a list that can be destroyed before them.
    copy.listAt(0)->addParam(value(u"c.example"));
    EXPECT_EQ(r.listAt(0)->size(), 2u);
    EXPECT_EQ(copy.listAt(0)->begin()->owner, copy.listAt(0));
    EXPECT_NE(copy.getPlanning(), r.getPlanning());
    CXRRestriction assigned;
    assigned = r;
    EXPECT_EQ(exported(assigned), sorted.data);
}

TEST(Restriction, ResourceIdMagicMissingKeepsTheOldId)
{
    // Another number where the resource id's magic belongs: those 4 bytes are
    // consumed and the read goes on with Options.
    rb::Bytes b;
    // In order: restriction magic, stray number, Options 7, list count 0 and planning flag 0,
    // which makes 20 bytes. No GUID or ID follows the stray number.
    b.u32(0xCEC73075).u32(0x11111111).u32(7).u32(0).u32(0);
    // Starts from a set id, because with a default one it would not show whether the id was kept
    // or cleared.
    CXRRestriction r(CXRResID(std::u16string(rb::FilterGuid), 3));
    CUBuffer buffer = bufferOf(b.data);
    ASSERT_EQ(r.Import(buffer), 0);
    EXPECT_EQ(r.toString(), rb::FilterGuid);
    EXPECT_EQ(r.ID, 3);
    EXPECT_EQ(r.Options, 7u);
    EXPECT_EQ(buffer.GetCursor(), b.data.size());
}

TEST(Restriction, ListTypesWithoutClass)
{
    // 0 and 6 lie just outside types 1 and 5, which have a class; 4 lies between them, and the
    // last is the largest value the field can hold.
    for (uint32_t type : {0u, 4u, 6u, 0xFFFFFFFFu}) {
        rb::Bytes b;
        b.u32(0xCEC73075).u32(0xD3488445).guid(rb::FilterGuid).i32(1).u32(0).u32(1).u32(type);
        // The list body and the planning flag are complete, so the type is the only reason left
        // for the failure.
        rb::writeList(b, rb::ListValues());
        b.u32(0);
        CXRRestriction r;
        CUBuffer buffer = bufferOf(b.data);
        EXPECT_EQ(code(r.Import(buffer)), code(InvalidData)) << type;
    }
    CXRRestriction r;
    // Cleared first, so that the 1168 below must have been set by addList.
    kdwin::SetLastError(0);
    EXPECT_EQ(r.addList(4), nullptr);
    EXPECT_EQ(kdwin::GetLastError(), 1168u);
    EXPECT_EQ(r.listCount(), 0u);
}

TEST(Restriction, WrongMagicLeavesItUnchanged)
{
    CXRRestriction r = threeLists();
    std::vector<uint8_t> record = exported(r);
    // Spoils the top byte, 0xCE, of the little-endian magic. The lists must still be there, so the
    // magic has to be compared before the old ones are dropped.
    record[3] = 0;
    CUBuffer buffer = bufferOf(record);
    EXPECT_EQ(code(r.Import(buffer)), code(BadArguments));
    EXPECT_EQ(buffer.GetCursor(), 4u);
    EXPECT_EQ(r.listCount(), 3u);

    CXRResID id;
    // 0x44 instead of 0x45, a single bit off, is enough for a refusal, and the four bytes behind
    // the magic stay unread.
    CUBuffer idBuffer = bufferOf({0x44, 0x84, 0x48, 0xD3, 0, 0, 0, 0});
    EXPECT_EQ(code(id.Import(idBuffer)), code(BadArguments));
    EXPECT_EQ(idBuffer.GetCursor(), 4u);
}

TEST(Restriction, ListEnumeration)
{
    CXRRestriction r = threeLists();
    const std::vector<CXRParamList *> all = walk(r, nullptr);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], r.listAt(0));

    struct Case
    {
        const char *what;
        CXRListFilter filter;
        // Positions in threeLists. The loop turns them into pointers, so a walk has to yield the
        // very objects that listAt gives.
        std::vector<size_t> expected;
    };
    // Each filter sets one field and leaves the others at defaults that do not narrow the walk.
    CXRListFilter mask2;
    mask2.mask = CXRParamList::WHITELIST;
    CXRListFilter bothBits;
    bothBits.mask = CXRParamList::WHITELIST | CXRParamList::READONLY;
    CXRListFilter byName;
    byName.name = u"aLLOWED";
    CXRListFilter byType;
    byType.type = 1;
    CXRListFilter none;
    none.mask = CXRParamList::HIDDEN;
    const Case cases[] = {
        {"mask 2", mask2, {1, 2}},          {"every bit of the mask", bothBits, {2}},
        {"name without case", byName, {1}}, {"type", byType, {2}},
        {"nothing matches", none, {}},
    };
    for (const auto &c : cases) {
        std::vector<CXRParamList *> expected;
        for (size_t i : c.expected)
            expected.push_back(r.listAt(i));
        EXPECT_EQ(walk(r, &c.filter), expected) << c.what;
        if (c.expected.empty()) {
            EXPECT_EQ(kdwin::GetLastError(), kdwin::ERROR_NO_MORE_ITEMS) << c.what;
        }
    }
}

TEST(Restriction, ListEnumerationErrors)
{
    CXRParamList *list = reinterpret_cast<CXRParamList *>(1);
    CXRRestriction empty;
    EXPECT_EQ(empty.findFirstList(&list, nullptr), nullptr);
    EXPECT_EQ(kdwin::GetLastError(), kdwin::ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(list, nullptr);

    CXRRestriction r = threeLists();
    CXRListFilter badSize;
    // A filter with an unexpected size is refused as a bad parameter, which callers can tell from
    // a search without matches.
    badSize.size = 24;
    EXPECT_EQ(r.findFirstList(&list, &badSize), nullptr);
    EXPECT_EQ(kdwin::GetLastError(), kdwin::ERROR_INVALID_PARAMETER);

    CXRRestriction::ListFindHandle h = r.findFirstList(&list, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(r.findClose(h));
    // A closed handle, and one of another restriction, are refused.
    EXPECT_FALSE(r.findNextList(h, &list));
    EXPECT_EQ(kdwin::GetLastError(), kdwin::ERROR_INVALID_HANDLE);
    EXPECT_FALSE(r.findClose(h));
    EXPECT_EQ(kdwin::GetLastError(), kdwin::ERROR_INVALID_HANDLE);
    CXRRestriction other = threeLists();
    CXRRestriction::ListFindHandle foreign = other.findFirstList(&list, nullptr);
    // A handle belongs to the restriction that gave it. The refusal leaves the walk open, so its
    // owner can still close it.
    EXPECT_FALSE(r.findClose(foreign));
    EXPECT_TRUE(other.findClose(foreign));

    // A reader that replaces the lists ends an open walk instead of leaving
    // it pointing at freed lists.
    h = r.findFirstList(&list, nullptr);
    ASSERT_NE(h, nullptr);
    CXRRestriction replacement;
    std::vector<uint8_t> record = exported(replacement);
    CUBuffer buffer = bufferOf(record);
    ASSERT_EQ(r.Import(buffer), 0);
    // The handle is still known after Import, so this is the ordinary end of a walk, not a refused
    // handle.
    EXPECT_FALSE(r.findNextList(h, &list));
    EXPECT_EQ(kdwin::GetLastError(), kdwin::ERROR_NO_MORE_ITEMS);
    EXPECT_TRUE(r.findClose(h));
    // One left open is freed with the restriction (the sanitizer build
    // checks for the leak).
    CXRRestriction leftOpen = threeLists();
    EXPECT_NE(leftOpen.findFirstList(&list, nullptr), nullptr);
}

TEST(Restriction, EveryCutShortRecordFails)
{
    CXRRestriction r = threeLists();
    // Puts a planning behind the flag at the end, so that the record to be cut has lists,
    // parameters and a planning.
    CXRPlanning planning(255);
    planning.setValues(10, 1, 20);
    r.setPlanning(&planning);
    sweepPrefixes(
        exported(r),
        [](CUBuffer &b) {
            CXRRestriction fresh;
            return fresh.Import(b);
        },
        [](size_t) { return InvalidData; });

    CXRResID id(std::u16string(rb::FilterGuid), 1);
    sweepPrefixes(
        exported(id),
        [](CUBuffer &b) {
            CXRResID fresh;
            return fresh.Import(b);
        },
        [](size_t) { return InvalidData; });
}
