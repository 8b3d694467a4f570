/*
 * Pins down how CUBuffer stores, reads and frames bytes, by exact layout as well as by value.
 * Appending and writing change the contents and their size, while reading moves a separate cursor,
 * so many cases check both after a call. Later cases build on earlier rules: a string is UTF-16
 * units with a closing NUL, and a blob is a four-byte mark, a little-endian length and the
 * contents. Failing calls are also checked for what they leave behind.
 */
#include "CUBuffer.h"
#include "KdPlatform.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Copies from the first byte wherever the cursor stands, so contents can still be compared after a
// read.
std::vector<uint8_t> bytesOf(const CUBuffer &b)
{
    return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize());
}

// Capacity goes up in powers of two: one byte takes 4, five bytes take 8, a request for 100 takes
// 128. Size is kept apart from it.
TEST(Buffer, GrowthByDoubling)
{
    CUBuffer b;
    EXPECT_EQ(b.GetCapacity(), 0u);
    const uint8_t one = 1;
    ASSERT_TRUE(b.Append(&one, 1));
    EXPECT_EQ(b.GetCapacity(), 4u);
    const uint8_t four[4] = {2, 3, 4, 5};
    ASSERT_TRUE(b.Append(four, 4));
    EXPECT_EQ(b.GetCapacity(), 8u);
    EXPECT_EQ(bytesOf(b), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    CUBuffer c;
    ASSERT_TRUE(c.Allocate(100));
    EXPECT_EQ(c.GetCapacity(), 128u);
    ASSERT_TRUE(c.Allocate(10)); // shrinking keeps the memory
    EXPECT_EQ(c.GetSize(), 10u);
    EXPECT_EQ(c.GetCapacity(), 128u);
}

TEST(Buffer, AllocationBeyondTwoGigabytesFailsAndKeepsContents)
{
    CUBuffer b(u"ab");
    // Cleared first, so that the error read below comes from the failed Allocate.
    kdwin::SetLastError(0);
    // One byte more than 2 GiB. The refusal must come before the old memory is given up, because
    // the six bytes of "ab" with its NUL have to remain.
    EXPECT_FALSE(b.Allocate(0x80000001u));
    EXPECT_EQ(kdwin::GetLastError(), kdwin::ERROR_OUTOFMEMORY);
    EXPECT_EQ(b.GetSize(), 6u);
    // offset + count overflowing 32 bits fails the same way, without writing
    const uint8_t x = 7;
    // The end, 0xFFFFFFFF + 2, wraps to 1 in 32 bits and would pass for a small write. As x is a
    // single byte, the call must also fail before it reads the two bytes asked for.
    EXPECT_FALSE(b.Write(&x, 2, 0xFFFFFFFFu));
    EXPECT_EQ(b.GetSize(), 6u);
}

TEST(Buffer, WriteCutsAndValuesAreLittleEndian)
{
    CUBuffer b;
    ASSERT_TRUE(b.Allocate(10));
    const uint8_t two[2] = {0xAA, 0xBB};
    // The end of the write, 0 + 2, becomes the new size, so the 10 bytes allocated before are cut
    // to 2.
    ASSERT_TRUE(b.Write(two, 2, 0));
    EXPECT_EQ(b.GetSize(), 2u);

    CUBuffer v;
    v.AppendValue<uint8_t>(0x01);
    v.AppendValue<uint16_t>(0x0302);
    // Stored as FE FF FF FF, low byte first. The four values together fill 1 + 2 + 4 + 8 = 15
    // bytes, where the cursor ends.
    v.AppendValue<int32_t>(-2);
    v.AppendValue<uint64_t>(0x0B0A090807060504ull);
    EXPECT_EQ(bytesOf(v), (std::vector<uint8_t>{0x01, 0x02, 0x03, 0xFE, 0xFF, 0xFF, 0xFF, 0x04,
                                                0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B}));
    uint8_t a = 0;
    uint16_t c = 0;
    int32_t d = 0;
    uint64_t e = 0;
    EXPECT_EQ(v.ReadValue(a), 0);
    EXPECT_EQ(v.ReadValue(c), 0);
    EXPECT_EQ(v.ReadValue(d), 0);
    EXPECT_EQ(v.ReadValue(e), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 0x0302);
    EXPECT_EQ(d, -2);
    EXPECT_EQ(e, 0x0B0A090807060504ull);
    EXPECT_EQ(static_cast<uint32_t>(v.ReadValue(a)), 0x80004005u); // at the end
    EXPECT_EQ(v.GetCursor(), 15u);

    // appending the buffer's own bytes to itself survives the move on growth
    CUBuffer self(u"xy");
    ASSERT_TRUE(self.Append(self.GetData(), self.GetSize()));
    EXPECT_EQ(bytesOf(self), (std::vector<uint8_t>{'x', 0, 'y', 0, 0, 0, 'x', 0, 'y', 0, 0, 0}));
}

TEST(Buffer, ReadPastTheEndMovesNothing)
{
    CUBuffer b;
    b.AppendValue<uint16_t>(0x1234);
    b.AppendValue<uint8_t>(0x56);
    uint32_t wide = 0;
    // Four bytes are asked for and three are there: the read fails as a whole, and the unmoved
    // cursor lets the three-byte read below succeed.
    EXPECT_EQ(static_cast<uint32_t>(b.ReadValue(wide)), 0x80004005u);
    EXPECT_EQ(b.GetCursor(), 0u);
    uint8_t out[4] = {};
    EXPECT_EQ(static_cast<uint32_t>(b.Read(out, 4)), 0x80004005u);
    EXPECT_EQ(b.Read(out, 3), 0);
    EXPECT_EQ(b.Read(out, 0), 0);
    EXPECT_EQ(b.GetCursor(), 3u);
}

TEST(Buffer, Strings)
{
    CUBuffer b(u"hé");
    EXPECT_EQ(bytesOf(b), (std::vector<uint8_t>{'h', 0, 0xE9, 0, 0, 0}));
    std::u16string text;
    ASSERT_TRUE(b.ReadString(text));
    EXPECT_EQ(text, u"hé");
    EXPECT_EQ(b.GetCursor(), 6u);
    EXPECT_FALSE(b.ReadString(text));

    // a text at an odd offset, an empty text, and one without its NUL
    CUBuffer odd;
    odd.AppendValue<uint8_t>(9);
    odd.AppendString(u"ab").AppendString(u"");
    // The bytes are now 1 for the 9, 6 for "ab", 2 for the empty text and 2 for a unit with no NUL
    // behind it. The last ReadString starts at 9 of 11 and must stay there.
    odd.AppendValue<uint16_t>('z');
    uint8_t skip = 0;
    odd.ReadValue(skip);
    ASSERT_TRUE(odd.ReadString(text));
    EXPECT_EQ(text, u"ab");
    ASSERT_TRUE(odd.ReadString(text));
    EXPECT_EQ(text, u"");
    const uint32_t before = odd.GetCursor();
    EXPECT_FALSE(odd.ReadString(text));
    EXPECT_EQ(odd.GetCursor(), before);
}

// The limit counts characters without the NUL. One too many fails with the cursor at the start.
TEST(Buffer, StringLengthLimit)
{
    CUBuffer longest(std::u16string(65535, u'x'));
    std::u16string text;
    ASSERT_TRUE(longest.ReadString(text));
    EXPECT_EQ(text.size(), 65535u);

    CUBuffer tooLong(std::u16string(65536, u'x'));
    EXPECT_FALSE(tooLong.ReadString(text));
    EXPECT_EQ(tooLong.GetCursor(), 0u);
}

TEST(Buffer, CopiesAreIndependent)
{
    CUBuffer a(u"one");
    uint8_t skip[2];
    a.Read(skip, 2);
    // A copy starts reading at 0, although the source has been read up to 2.
    CUBuffer b(a);
    EXPECT_EQ(b.GetCursor(), 0u);
    EXPECT_EQ(bytesOf(b), bytesOf(a));
    CUBuffer c(u"longer text");
    c.Read(skip, 2);
    c = a;
    EXPECT_EQ(bytesOf(c), bytesOf(a));
    EXPECT_EQ(c.GetCursor(), 2u); // assignment leaves the cursor
    // Wipe zeroes the bytes but keeps the size, 8 for "one" with its NUL.
    c.Wipe();
    EXPECT_EQ(bytesOf(c), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(CUBuffer::GetData(nullptr), nullptr);
    EXPECT_EQ(CUBuffer::GetSize(nullptr), 0u);
}

TEST(Buffer, BlobFraming)
{
    CUBuffer inner;
    inner.AppendValue<uint8_t>(0xAB);
    inner.AppendValue<uint8_t>(0xCD);
    CUBuffer outer;
    ASSERT_EQ(inner.Export(outer), 0);
    EXPECT_EQ(bytesOf(outer),
              (std::vector<uint8_t>{0x4B, 0xBF, 0xD2, 0x71, 0x02, 0x00, 0x00, 0x00, 0xAB, 0xCD}));
    CUBuffer back(u"old contents");
    // Import replaces the old contents and moves the source's cursor over 4 + 4 + 2 = 10 bytes.
    ASSERT_EQ(back.Import(outer), 0);
    EXPECT_EQ(bytesOf(back), bytesOf(inner));
    EXPECT_EQ(outer.GetCursor(), 10u);

    // an empty buffer exports the 8 header bytes and imports as empty
    CUBuffer empty, holder;
    ASSERT_EQ(empty.Export(holder), 0);
    EXPECT_EQ(holder.GetSize(), 8u);
    CUBuffer target(u"x");
    EXPECT_EQ(target.Import(holder), 0);
    EXPECT_EQ(target.GetSize(), 0u);

    // exporting a buffer into itself
    CUBuffer self;
    self.AppendValue<uint8_t>(1);
    // Export appends to its target. With source and target the same, the length must be the one
    // from before the header went in: 1, not 9.
    ASSERT_EQ(self.Export(self), 0);
    EXPECT_EQ(bytesOf(self), (std::vector<uint8_t>{1, 0x4B, 0xBF, 0xD2, 0x71, 1, 0, 0, 0, 1}));
}

TEST(Buffer, BlobImportFailures)
{
    struct Case
    {
        const char *name;
        std::vector<uint8_t> bytes;
        uint32_t result;
        // Shows how far Import got: 4 after the mark, 8 after the length, and a part cut short is
        // not consumed. In the last case 8 + 0xFFFFFFFF would wrap to 7 and seem to fit the 9
        // bytes given, so the length has to be checked without that wrap.
        uint32_t cursorAfter;
    } cases[] = {
        {"wrong magic", {1, 2, 3, 4, 0, 0, 0, 0}, 0x800700A0u, 4},
        {"magic cut short", {0x4B, 0xBF, 0xD2}, 0x80004005u, 0},
        {"length cut short", {0x4B, 0xBF, 0xD2, 0x71, 9, 0}, 0x80004005u, 4},
        {"contents cut short", {0x4B, 0xBF, 0xD2, 0x71, 3, 0, 0, 0, 7, 7}, 0x80004005u, 8},
        {"huge length", {0x4B, 0xBF, 0xD2, 0x71, 0xFF, 0xFF, 0xFF, 0xFF, 1}, 0x80004005u, 8},
    };
    for (const auto &c : cases) {
        CUBuffer source;
        source.Append(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        CUBuffer target;
        target.AppendValue<uint8_t>(5);
        EXPECT_EQ(static_cast<uint32_t>(target.Import(source)), c.result) << c.name;
        EXPECT_EQ(source.GetCursor(), c.cursorAfter) << c.name;
        if (c.result == 0x800700A0u) {
            EXPECT_EQ(target.GetSize(), 1u) << "a wrong magic leaves the target as it was";
        }
    }
}

} // namespace
