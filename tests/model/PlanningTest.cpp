#include "CXRPlanning.h"
#include "KdPlatform.h"
#include "ModelRecordBuilder.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace modeltest;
namespace rb = ModelRecordBuilder;

namespace {

// The planning record with every field given: storage bytes, bits, uniform,
// minutes per atom, minutes, atom count and seven quotas of 1440.
std::vector<uint8_t> planningRecord(const std::vector<uint8_t> &storage, uint8_t bits,
                                    uint8_t uniform, uint8_t minutesPerAtom, int32_t minutes,
                                    int32_t count)
{
    rb::Bytes b;
    b.u32(0x76B71A44).blob(storage).u8(bits).u8(uniform).u8(minutesPerAtom).i32(minutes).i32(count);
    for (int day = 0; day < 7; ++day)
        b.i32(1440);
    return b.data;
}

CXRPlanning imported(const std::vector<uint8_t> &record)
{
    CXRPlanning p(0);
    CUBuffer b = bufferOf(record);
    EXPECT_EQ(p.Import(b), 0);
    return p;
}

// A per-atom week whose atoms hold the given values (the rest 0).
CXRPlanning week(const std::vector<std::pair<uint32_t, uint8_t>> &atoms)
{
    CXRPlanning p(255);
    for (const auto &a : atoms)
        EXPECT_TRUE(p.setValues(a.first, a.second, 1));
    return p;
}

} // namespace

TEST(Planning, DefaultRecordIsPinned)
{
    const std::vector<uint8_t> golden
        = {
            0x44, 0x1A, 0xB7, 0x76,                         // magic
            0x4B, 0xBF, 0xD2, 0x71, 0x00, 0x00, 0x00, 0x00, // empty storage blob
            0x02, 0x00, 0x1E,       // bits 2, uniform 0, 30 minutes per atom
            0x60, 0x27, 0x00, 0x00, // 10080 minutes
            0x50, 0x01, 0x00, 0x00, // 336 atoms
            0xA0, 0x05, 0x00, 0x00, 0xA0, 0x05, 0x00, 0x00, 0xA0, 0x05,
            0x00, 0x00, 0xA0, 0x05, 0x00, 0x00, 0xA0, 0x05, 0x00, 0x00,
            0xA0, 0x05, 0x00, 0x00, 0xA0, 0x05, 0x00, 0x00, // seven quotas of 1440
        };
    ASSERT_EQ(golden.size(), 51u);
    CXRPlanning p(0);
    EXPECT_EQ(exported(p), golden);

    CXRPlanning read(7);
    CUBuffer b = bufferOf(golden);
    ASSERT_EQ(read.Import(b), 0);
    EXPECT_EQ(read.getUniform(), 0);
    EXPECT_EQ(read.GetSize(), 0u);
    EXPECT_EQ(read.getCount(), 336u);
    EXPECT_EQ(exported(read), golden);
}

TEST(Planning, PerAtomRecordRoundTripsFromTheBuilder)
{
    std::vector<uint8_t> table(336, 0);
    for (int i = 16; i < 40; ++i) // Sunday 08:00 to 20:00
        table[i] = 1;
    rb::PlanningValues values = rb::PlanningValues::fromTable(table);
    values.quotas = {60, 120, 180, 240, 300, 360, 1440};
    rb::Bytes b;
    rb::writePlanning(b, values);

    CXRPlanning p = imported(b.data);
    EXPECT_EQ(p.getUniform(), 255);
    EXPECT_EQ(p.GetSize(), 84u);
    for (uint32_t i = 0; i < 336; ++i)
        ASSERT_EQ(p.getValue(i), table[i]) << i;
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(p.getQuota(day), values.quotas[day]);
    EXPECT_EQ(p.getQuota(7), 0);
    EXPECT_EQ(p.getQuota(-1), 0);
    EXPECT_EQ(exported(p), b.data);

    const CXRPlanning copy(p);
    EXPECT_EQ(exported(const_cast<CXRPlanning &>(copy)), b.data);
    CXRPlanning assigned(3);
    assigned = p;
    EXPECT_EQ(exported(assigned), b.data);
}

TEST(Planning, BitPackingAndStorageSize)
{
    CXRPlanning p(255);
    ASSERT_EQ(p.GetSize(), 84u); // 336 values of 2 bits
    EXPECT_EQ(p.getValue(1), 0); // a fresh per-atom planning holds zeros
    ASSERT_TRUE(p.setValues(1, 3, 1));
    EXPECT_EQ(p.GetData()[0], 0x0C);
    EXPECT_EQ(p.getValue(0), 0);
    EXPECT_EQ(p.getValue(1), 3);
    EXPECT_EQ(p.getValue(2), 0);
    EXPECT_EQ(p.getValue(336), 255);
    ASSERT_TRUE(p.setValues(1, 6, 2)); // only the low 2 bits count
    EXPECT_EQ(p.GetData()[0], 0x28);

    // A 3-bit value across a byte boundary: bits 6..8.
    CUBitField f(5, 3);
    EXPECT_EQ(f.getValue(0), 255); // no storage yet
    ASSERT_TRUE(f.setValues(2, 7, 1));
    EXPECT_EQ(bytesOf(f), (std::vector<uint8_t>{0xC0, 0x01, 0x00}));
    EXPECT_EQ(f.getValue(2), 7);
    EXPECT_EQ(f.getValue(1), 0);
    EXPECT_EQ(f.getValue(3), 0);
    EXPECT_EQ(f.getValue(5), 255);

    // MulDiv's rounding plus one byte for a partial last byte.
    struct Case
    {
        uint32_t count;
        uint8_t bits;
        uint32_t bytes;
    } cases[] = {{336, 2, 84}, {1, 3, 1}, {1, 4, 2}, {3, 3, 2}, {5, 3, 3}, {8, 1, 1}, {0, 2, 0}};
    for (const auto &c : cases) {
        CUBitField g(c.count, c.bits);
        ASSERT_TRUE(g.allocate());
        EXPECT_EQ(g.GetSize(), c.bytes) << c.count << "x" << int(c.bits);
    }
}

TEST(Planning, BitsAreClampedAndWritesStayInside)
{
    EXPECT_EQ(CUBitField(4, 0).getBits(), 1);
    EXPECT_EQ(CUBitField(4, 9).getBits(), 7);
    EXPECT_EQ(CUBitField(4, 7).getBits(), 7);

    CUBitField f(4, 2);
    EXPECT_FALSE(f.setValues(0, 1, 0));
    EXPECT_EQ(f.GetSize(), 0u);
    EXPECT_FALSE(f.setValues(3, 1, 2)); // would pass the last value
    EXPECT_FALSE(f.setValues(0xFFFFFFFFu, 1, 2));
    ASSERT_TRUE(f.setValues(3, 1, 1));
    EXPECT_EQ(bytesOf(f), (std::vector<uint8_t>{0x40}));
}

TEST(Planning, UniformTurnsPerAtomOnFirstWrite)
{
    CXRPlanning p(1);
    EXPECT_EQ(p.GetSize(), 0u);
    EXPECT_EQ(p.getValue(5), 255);
    ASSERT_TRUE(p.setValues(0, 0, 1));
    EXPECT_EQ(p.getUniform(), 255);
    EXPECT_EQ(p.getValue(0), 0);
    for (uint32_t i = 1; i < 336; ++i)
        ASSERT_EQ(p.getValue(i), 1) << i;
}

TEST(Planning, RunLengths)
{
    struct Case
    {
        const char *what;
        CXRPlanning planning;
        uint32_t minute;
        uint32_t length;
        uint8_t value;
        uint8_t next;
    };
    std::vector<std::pair<uint32_t, uint8_t>> allOnes;
    for (uint32_t i = 0; i < 336; ++i)
        allOnes.push_back({i, 1});
    // Saturday 21:00 to Sunday 02:00 allowed: atoms 330..335 and 0..3.
    std::vector<std::pair<uint32_t, uint8_t>> acrossWeekEnd;
    for (uint32_t i : {330u, 331u, 332u, 333u, 334u, 335u, 0u, 1u, 2u, 3u})
        acrossWeekEnd.push_back({i, 1});
    const Case cases[] = {
        {"uniform 0", CXRPlanning(0), 0, 10080, 0, 0},
        {"uniform 1, any minute", CXRPlanning(1), 4000, 10080, 1, 1},
        {"all atoms 1", week(allOnes), 0, 10080, 1, 1},
        {"inside the first atom", week({{0, 1}}), 15, 15, 1, 0},
        {"run of two atoms", week({{4, 2}, {5, 2}}), 120, 60, 2, 0},
        {"run of zeros up to a value", week({{4, 2}}), 0, 120, 0, 2},
        {"run through the end of the week", week(acrossWeekEnd), 330 * 30, 300, 1, 0},
        {"last atom alone", week({{335, 3}}), 335 * 30 + 10, 20, 3, 0},
    };
    for (const auto &c : cases) {
        uint8_t value = 99, next = 99;
        EXPECT_EQ(c.planning.getRunLength(c.minute, &value, &next), c.length) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(next, c.next) << c.what;
    }
    EXPECT_EQ(CXRPlanning(0).getRunLength(0, nullptr, nullptr), 10080u);
}

TEST(Planning, DamagedRecordsAreReadSafely)
{
    // No atom length: no division by zero, the first atom's value holds.
    {
        CXRPlanning p = imported(planningRecord({0x01}, 2, 255, 0, 10080, 336));
        uint8_t value = 0, next = 0;
        EXPECT_EQ(p.getRunLength(100, &value, &next), 10080u);
        EXPECT_EQ(value, 1);
        EXPECT_EQ(next, 1);
        CXRPlanning u = imported(planningRecord({}, 2, 1, 0, 10080, 0));
        EXPECT_EQ(u.getRunLength(100, &value, &next), 10080u);
        EXPECT_EQ(value, 1);
        EXPECT_TRUE(u.setValues(0, 0, 1) == false); // no atoms to write
    }
    // Widths outside 1..7 are taken as the constructor takes them.
    EXPECT_EQ(imported(planningRecord({}, 0, 0, 30, 10080, 336)).getBits(), 1);
    EXPECT_EQ(imported(planningRecord({}, 200, 0, 30, 10080, 336)).getBits(), 7);
    // A storage shorter than the atoms need: values beyond it are absent.
    {
        CXRPlanning p = imported(planningRecord({0x55, 0x55}, 2, 255, 30, 10080, 336));
        EXPECT_EQ(p.getValue(7), 1);
        EXPECT_EQ(p.getValue(8), 255);
        EXPECT_EQ(p.getValue(335), 255);
        uint8_t value = 0, next = 0;
        EXPECT_EQ(p.getRunLength(0, &value, &next), 8u * 30);
        EXPECT_EQ(next, 255);
        EXPECT_FALSE(p.setValues(8, 1, 1));
        EXPECT_TRUE(p.setValues(7, 2, 1));
        EXPECT_EQ(bytesOf(p), (std::vector<uint8_t>{0x55, 0x95}));
    }
    // A huge atom count with a tiny storage ends the walk at the storage's end.
    {
        CXRPlanning p = imported(planningRecord({0xFF}, 2, 255, 30, 10080, -1));
        EXPECT_EQ(p.getCount(), 0xFFFFFFFFu);
        uint8_t value = 0, next = 0;
        EXPECT_EQ(p.getRunLength(0, &value, &next), 4u * 30);
        EXPECT_EQ(value, 3);
        EXPECT_EQ(next, 255);
        EXPECT_EQ(p.getRunLength(0xFFFFFFFFu, &value, &next), 10080u);
        EXPECT_EQ(value, 255);
        EXPECT_EQ(next, 255);
    }
    // Minutes but no atoms.
    {
        CXRPlanning p = imported(planningRecord({}, 2, 255, 30, 10080, 0));
        uint8_t value = 0, next = 0;
        EXPECT_EQ(p.getRunLength(0, &value, &next), 10080u);
        EXPECT_EQ(value, 255);
        EXPECT_EQ(next, 255);
    }
    // Whole atoms of a uniform record turned per-atom stay inside the storage
    // even when the record's minutes claim more atoms than its count.
    {
        CXRPlanning p = imported(planningRecord({}, 2, 1, 30, 10080, 4));
        ASSERT_TRUE(p.setValues(0, 0, 1));
        EXPECT_EQ(bytesOf(p), (std::vector<uint8_t>{0x54}));
    }
}

// A record whose minutes fall far short of its atoms: 8 KB of one-minute,
// one-bit atoms over a span of one minute. A caller walking the week asks for
// the run at every minute it reaches, so a run that covers every atom must
// carry it past the week at once rather than one minute at a time.
TEST(Planning, RunOverEveryAtomCoversTheAtomsWhenMinutesFallShort)
{
    const uint32_t atoms = 8192 * 8;
    for (uint8_t fill : {0x00, 0xFF}) {
        const uint8_t v = fill & 1;
        CXRPlanning p = imported(
            planningRecord(std::vector<uint8_t>(8192, fill), 1, 255, 1, 1, int32_t(atoms)));
        for (uint32_t minute : {0u, 1u, 5000u, 10079u}) {
            uint8_t value = 99, next = 99;
            EXPECT_EQ(p.getRunLength(minute, &value, &next), atoms) << minute;
            EXPECT_EQ(value, v);
            EXPECT_EQ(next, v);
        }
    }
    // A run that ends at another value still ends there.
    std::vector<uint8_t> storage(8192, 0xFF);
    storage[100] = 0xFE; // atom 800 holds 0
    CXRPlanning p = imported(planningRecord(storage, 1, 255, 1, 1, int32_t(atoms)));
    uint8_t value = 99, next = 99;
    EXPECT_EQ(p.getRunLength(10, &value, &next), 790u);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(next, 0);
    // Minutes beyond the atoms' span keep answering the minutes.
    CXRPlanning wide = imported(planningRecord({0xFF}, 1, 255, 1, 20000, 8));
    EXPECT_EQ(wide.getRunLength(0, &value, &next), 20000u);
}

TEST(Planning, WrongMagicAndTruncation)
{
    CXRPlanning p(1);
    std::vector<uint8_t> record = exported(p);
    record[0] ^= 0xFF;
    CXRPlanning target(0);
    CUBuffer b = bufferOf(record);
    EXPECT_EQ(code(target.Import(b)), code(BadArguments));
    EXPECT_EQ(b.GetCursor(), 4u);
    EXPECT_EQ(target.getUniform(), 0);

    // Bad storage blob magic: its code.
    std::vector<uint8_t> badBlob = planningRecord({}, 2, 0, 30, 10080, 336);
    badBlob[4] = 0;
    CUBuffer bb = bufferOf(badBlob);
    EXPECT_EQ(code(target.Import(bb)), code(BadArguments));

    CXRPlanning full(255);
    full.setValues(3, 2, 100);
    full.setQuota(2, 90);
    sweepPrefixes(
        exported(full),
        [](CUBuffer &b) {
            CXRPlanning fresh(0);
            return fresh.Import(b);
        },
        [](size_t) { return InvalidData; });
}
