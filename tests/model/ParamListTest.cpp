#include "CXRNumericList.h"
#include "CXRRestriction.h"
#include "CXRStringList.h"
#include "CXRStringNCList.h"
#include "CXRURList.h"
#include "KdStringCompare.h"
#include "ModelRecordBuilder.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace modeltest;
namespace rb = ModelRecordBuilder;

namespace {

CXRParam param(const std::u16string &start, const std::u16string &end = {}, uint32_t flags = 0,
               const std::u16string &name = {})
{
    CXRParam p;
    p.Start = start;
    p.End = end;
    p.flags = flags;
    p.Name = name;
    return p;
}

CXRParam range(const std::u16string &start, const std::u16string &end)
{
    return param(start, end, CXRParam::Range);
}

// Start texts in list order, labelled by Name where one was given.
std::vector<std::u16string> order(const CXRParamList &list)
{
    std::vector<std::u16string> out;
    for (const CXRParam &p : list)
        out.push_back(p.Name.empty() ? p.Start : p.Name);
    return out;
}

} // namespace

TEST(ParamList, CreateByType)
{
    struct Case
    {
        uint32_t type;
        bool made;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}, {5, true}, {6, false}};
    for (const auto &c : cases) {
        auto list = CXRParamList::create(c.type);
        ASSERT_EQ(list != nullptr, c.made) << c.type;
        if (!list)
            continue;
        EXPECT_EQ(list->Type, c.type);
        EXPECT_EQ(list->classType(), c.type);
        EXPECT_EQ(list->Options, 0u);
        EXPECT_TRUE(list->Name.empty());
    }
    EXPECT_NE(dynamic_cast<CXRNumericList *>(CXRParamList::create(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<CXRStringList *>(CXRParamList::create(2).get()), nullptr);
    EXPECT_NE(dynamic_cast<CXRStringNCList *>(CXRParamList::create(3).get()), nullptr);
    EXPECT_NE(dynamic_cast<CXRURList *>(CXRParamList::create(5).get()), nullptr);
}

TEST(ParamList, Orderings)
{
    struct Case
    {
        const char *what;
        uint32_t type;
        std::vector<CXRParam> added;
        std::vector<std::u16string> expected;
    } cases[] = {
        {"numbers inside text compare by value",
         1,
         {param(u"cat10"), param(u"cat9")},
         {u"cat9", u"cat10"}},
        {"code units put 10 before 9", 2, {param(u"cat9"), param(u"cat10")}, {u"cat10", u"cat9"}},
        {"a value inside a range goes after it",
         1,
         {param(u"25"), range(u"10", u"20"), param(u"15")},
         {u"10", u"15", u"25"}},
        {"ranges order by their starts only",
         1,
         {param(u"a", u"", 0, u"late"), range(u"5", u"9"), range(u"5", u"100"), range(u"1", u"2")},
         {u"1", u"5", u"5", u"late"}},
        {"equal without case keep their order",
         3,
         {param(u"abc", {}, 0, u"first"), param(u"Abd"), param(u"ABC", {}, 0, u"second")},
         {u"first", u"second", u"Abd"}},
        {"C-locale case folding puts _ before letters",
         3,
         {param(u"B"), param(u"_x")},
         {u"_x", u"B"}},
        {"case counts in a string list", 2, {param(u"abc"), param(u"ABC")}, {u"ABC", u"abc"}},
        {"site addresses by code units", 5, {param(u"abc"), param(u"Abc")}, {u"Abc", u"abc"}},
        {"site addresses ignore ranges",
         5,
         {param(u"m", u"z", CXRParam::Range), param(u"p")},
         {u"m", u"p"}},
        // Not a consistent order (the range equals both values): placed by
        // the insertion rule, every parameter kept.
        {"inconsistent data stays deterministic",
         1,
         {param(u"30"), param(u"15"), range(u"1", u"100"), param(u"5")},
         {u"5", u"15", u"30", u"1"}},
    };
    for (const auto &c : cases) {
        auto list = CXRParamList::create(c.type);
        for (const CXRParam &p : c.added)
            list->addParam(p);
        EXPECT_EQ(order(*list), c.expected) << c.what;
        for (const CXRParam &p : *list)
            EXPECT_EQ(p.owner, list.get()) << c.what;
    }
}

TEST(ParamList, RangeComparison)
{
    CXRNumericList list;
    const CXRParam r = range(u"10", u"20");
    struct Case
    {
        CXRParam value;
        int sign;
    } cases[] = {{param(u"15"), 0},
                 {param(u"10"), 0},
                 {param(u"20"), 0},
                 {param(u"25"), 1},
                 {param(u"9"), -1}};
    for (const auto &c : cases) {
        const int32_t valueVsRange = list.compareParams(c.value, r);
        const int32_t rangeVsValue = list.compareParams(r, c.value);
        EXPECT_EQ((valueVsRange > 0) - (valueVsRange < 0), c.sign);
        EXPECT_EQ((rangeVsValue > 0) - (rangeVsValue < 0), -c.sign);
    }
    // Without a list, Start texts compare without case.
    EXPECT_FALSE(param(u"abc") < param(u"ABC"));
    EXPECT_TRUE(param(u"abc") < param(u"ABD"));
}

TEST(ParamList, RecordIsPinned)
{
    CXRURList list(u"L", CXRParamList::WHITELIST);
    list.addParam(param(u"a", {}, CXRParam::Disable, u"n"));
    const std::vector<uint8_t> golden = {
        0x50, 0xE2, 0x75, 0xDD, // list magic
        0x02, 0x00, 0x00, 0x00, // Options WHITELIST
        0x05, 0x00, 0x00, 0x00, // Type 5
        'L',  0x00, 0x00, 0x00, // Name
        0x01, 0x00, 0x00, 0x00, // one parameter
        0x20, 0x91, 0x9E, 0x12, // parameter magic
        0x01, 0x00, 0x00, 0x00, // flags Disable
        'n',  0x00, 0x00, 0x00, // Name
        'a',  0x00, 0x00, 0x00, // Start
        0x00, 0x00,             // End, empty
    };
    EXPECT_EQ(exported(list), golden);

    CXRURList read;
    CUBuffer b = bufferOf(golden);
    ASSERT_EQ(read.Import(b), 0);
    EXPECT_EQ(read.Name, u"L");
    EXPECT_EQ(read.Options, CXRParamList::WHITELIST);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.begin()->Start, u"a");
    EXPECT_EQ(read.begin()->Name, u"n");
    EXPECT_EQ(read.begin()->flags, CXRParam::Disable);
    EXPECT_EQ(read.begin()->owner, &read);
    EXPECT_EQ(exported(read), golden);
}

TEST(ParamList, ReadingOlderAndDamagedRecords)
{
    // The form without a name keeps the list's own.
    rb::ListValues older;
    older.withoutName = true;
    older.type = 2;
    older.options = 0x18;
    older.params = {{u"y"}, {u"x"}};
    rb::Bytes b;
    rb::writeList(b, older);
    CXRStringList list(u"kept");
    CUBuffer buffer = bufferOf(b.data);
    ASSERT_EQ(list.Import(buffer), 0);
    EXPECT_EQ(list.Name, u"kept");
    EXPECT_EQ(list.Options, 0x18u);
    EXPECT_EQ(order(list), (std::vector<std::u16string>{u"x", u"y"}));
    EXPECT_EQ(buffer.GetCursor(), b.data.size());

    // A parameter with a wrong magic is skipped; the next one is read from
    // the byte after that magic.
    rb::Bytes skip;
    skip.u32(0xDD75E250).u32(0).u32(5).text(u"").u32(3);
    skip.u32(0x12345678);
    rb::writeParam(skip, {u"b"});
    rb::writeParam(skip, {u"a"});
    CXRURList urls;
    urls.addParam(param(u"old"));
    CUBuffer skipBuffer = bufferOf(skip.data);
    ASSERT_EQ(urls.Import(skipBuffer), 0);
    EXPECT_EQ(order(urls), (std::vector<std::u16string>{u"a", u"b"}));

    // Wrong list magic: unchanged, cursor 4 bytes on.
    std::vector<uint8_t> wrong = skip.data;
    wrong[0] = 0x4E; // 0xDD75E24E
    CUBuffer wrongBuffer = bufferOf(wrong);
    EXPECT_EQ(code(urls.Import(wrongBuffer)), code(BadFormat));
    EXPECT_EQ(wrongBuffer.GetCursor(), 4u);
    EXPECT_EQ(urls.size(), 2u);

    // A buffer of fewer than 4 bytes in all.
    CUBuffer tiny = bufferOf({0x50, 0xE2, 0x75});
    EXPECT_EQ(code(urls.Import(tiny)), 0x8007007Au);
    EXPECT_EQ(urls.size(), 2u);

    // A parameter read on its own.
    CXRParam p;
    std::vector<uint8_t> badParam = {0x21, 0x91, 0x9E, 0x12, 0, 0, 0, 0};
    CUBuffer badParamBuffer = bufferOf(badParam);
    EXPECT_EQ(code(p.Import(badParamBuffer)), code(BadFormat));
    EXPECT_EQ(badParamBuffer.GetCursor(), 4u);
}

TEST(ParamList, EveryCutShortRecordFails)
{
    CXRNumericList list(u"cats", CXRParamList::WHITELIST | CXRParamList::READONLY);
    list.addParam(param(u"12", {}, 0, u"twelve"));
    list.addParam(range(u"40", u"49"));
    sweepPrefixes(
        exported(list),
        [](CUBuffer &b) {
            CXRNumericList fresh;
            return fresh.Import(b);
        },
        [](size_t n) { return n < 4 ? kdwin::HRESULT(0x8007007A) : InvalidData; });

    CXRParam p = param(u"s", u"e", CXRParam::Range, u"n");
    sweepPrefixes(
        exported(p),
        [](CUBuffer &b) {
            CXRParam fresh;
            return fresh.Import(b);
        },
        [](size_t) { return InvalidData; });
}

TEST(ParamList, PlacesParametersAsAWalkFromTheFrontWould)
{
    // Whatever way the list finds the place, it must be the one the rule
    // gives: before the first parameter the new one compares below.
    const std::u16string pieces[]
        = {u"a", u"A", u"b", u"_", u"9", u"10", u"010", u"2", u"Z", u".", u"é"};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (uint32_t type : {1u, 2u, 3u, 5u}) {
        for (int round = 0; round < 20; ++round) {
            auto list = CXRParamList::create(type);
            std::vector<CXRParam> expected;
            for (int i = 0; i < 60; ++i) {
                CXRParam p;
                for (uint32_t k = 0, n = 1 + next(3); k < n; ++k)
                    p.Start += pieces[next(11)];
                // Ranges now and then in some rounds, with ends after starts.
                if (round % 2 && next(8) == 0) {
                    p.flags = CXRParam::Range;
                    p.End = p.Start + u"zz";
                }
                p.Name = std::u16string(1, char16_t(u'0' + i % 10)) + p.Start;
                list->addParam(p);
                p.owner = list.get();
                auto at = expected.begin();
                while (at != expected.end() && !(list->compareParams(p, *at) < 0))
                    ++at;
                expected.insert(at, p);
            }
            std::vector<std::u16string> want;
            for (const CXRParam &p : expected)
                want.push_back(p.Name);
            ASSERT_EQ(order(*list), want) << "type " << type << " round " << round;
        }
    }
}

namespace {

// Where a walk from the front of the list puts each parameter in turn:
// before the first one it compares below. The reference for the faster ways.
std::vector<std::u16string> walkOrder(const CXRParamList &list, std::vector<CXRParam> added)
{
    std::vector<CXRParam> placed;
    for (CXRParam &p : added) {
        p.owner = const_cast<CXRParamList *>(&list);
        auto at = placed.begin();
        while (at != placed.end() && !(list.compareParams(p, *at) < 0))
            ++at;
        placed.insert(at, p);
    }
    std::vector<std::u16string> out;
    for (const CXRParam &p : placed)
        out.push_back(p.Name);
    return out;
}

std::vector<uint8_t> listRecord(uint32_t type, const std::vector<CXRParam> &params)
{
    rb::ListValues values;
    values.type = type;
    for (const CXRParam &p : params)
        values.params.push_back({p.Start, p.End, p.flags, p.Name});
    rb::Bytes b;
    rb::writeList(b, values);
    return b.data;
}

// Texts made of pieces that the orderings treat differently (case, digit
// runs, leading zeros, punctuation); every parameter is labelled by its
// position so that equal texts can be told apart.
std::vector<CXRParam> randomParams(uint32_t &seed, size_t count, uint32_t rangesPerEight,
                                   bool endsAnywhere)
{
    static const std::u16string pieces[]
        = {u"a", u"A", u"b", u"_", u"9", u"10", u"010", u"2", u"Z", u".", u"é"};
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    auto text = [&] {
        std::u16string t;
        for (uint32_t k = 0, n = 1 + next(3); k < n; ++k)
            t += pieces[next(11)];
        return t;
    };
    std::vector<CXRParam> out;
    for (size_t i = 0; i < count; ++i) {
        CXRParam p;
        p.Start = text();
        if (next(8) < rangesPerEight) {
            p.flags = CXRParam::Range;
            p.End = endsAnywhere ? text() : p.Start + u"zz";
        }
        const std::string label = std::to_string(i);
        p.Name.assign(label.begin(), label.end());
        out.push_back(p);
    }
    return out;
}

// Counts the text comparisons a numeric list makes, however it reaches them.
class CountingNumericList : public CXRNumericList
{
public:
    int32_t compareParams(const CXRParam &a, const CXRParam &b) const override
    {
        return compareValues(a, b, counted);
    }
    static inline uint64_t comparisons = 0;

protected:
    TextCompare valueCompare() const override { return counted; }

private:
    static int counted(const std::u16string &a, const std::u16string &b)
    {
        ++comparisons;
        return kdwin::StrCmpLogicalW(a, b);
    }
};

} // namespace

// A list read from a record, and a copy of it, stand in the order the walk
// gives, with ranges absent, rare, common or everywhere, and ends that may lie
// before their starts.
TEST(ParamList, ReadingAndCopyingKeepTheWalkOrder)
{
    uint32_t seed = 777;
    for (uint32_t type : {1u, 2u, 3u, 5u}) {
        for (uint32_t ranges : {0u, 1u, 4u, 8u}) {
            for (bool endsAnywhere : {false, true}) {
                const std::vector<CXRParam> params = randomParams(seed, 300, ranges, endsAnywhere);
                CXRRestriction restriction;
                CXRParamList *list = restriction.addList(type);
                CUBuffer record = bufferOf(listRecord(type, params));
                ASSERT_EQ(list->Import(record), 0);
                const std::vector<std::u16string> want = walkOrder(*list, params);
                const std::string what = "type " + std::to_string(type) + " ranges "
                                         + std::to_string(ranges) + " anywhere "
                                         + std::to_string(endsAnywhere);
                ASSERT_EQ(order(*list), want) << what;

                const CXRRestriction copy(restriction);
                ASSERT_EQ(copy.listCount(), 1u);
                const CXRParamList *copied = copy.listAt(0);
                EXPECT_EQ(order(*copied), want) << what;
                for (const CXRParam &p : *copied)
                    ASSERT_EQ(p.owner, copied) << what;
                // A parameter added later to the copy goes where the walk puts it.
                CXRParam extra = params[params.size() / 2];
                extra.Name = u"extra";
                std::vector<CXRParam> withExtra = params;
                withExtra.push_back(extra);
                const_cast<CXRParamList *>(copied)->addParam(extra);
                EXPECT_EQ(order(*copied), walkOrder(*copied, withExtra)) << what;
            }
        }
    }
}

// Reading a large list costs O(n log n) comparisons, ranges or none; the
// walk it replaces made about n² / 4.
TEST(ParamList, ReadingALargeListTakesFewComparisons)
{
    const size_t count = 20000;
    uint32_t seed = 4242;
    for (uint32_t ranges : {0u, 4u, 8u}) {
        const std::vector<CXRParam> params = randomParams(seed, count, ranges, false);
        CountingNumericList list;
        CUBuffer record = bufferOf(listRecord(1, params));
        CountingNumericList::comparisons = 0;
        ASSERT_EQ(list.Import(record), 0);
        EXPECT_LT(CountingNumericList::comparisons, uint64_t(count) * 200) << ranges;
        ASSERT_EQ(list.size(), count);
        // The order is the walk's (checked against the walk on a share of it
        // above); here each parameter must at least not stand before one it
        // compares below, where no range can make that so.
        if (ranges == 0) {
            for (auto a = list.begin(), b = a + 1; b != list.end(); ++a, ++b)
                ASSERT_FALSE(list.compareParams(*b, *a) < 0) << ranges;
        }
    }
}
