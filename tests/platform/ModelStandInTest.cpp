/*
 * Pins down the results of Windows-style calls for scaled division, UUIDs, known-folder ids and
 * string ordering. The tests share no state: they pass literal inputs straight to the functions,
 * and the division and logical-order tests run through tables of cases. For UUID parsing the
 * status and the output are checked separately, since a refused text must leave the caller's value
 * as it was.
 */
#include "KdKnownFolders.h"
#include "KdMulDiv.h"
#include "KdStringCompare.h"
#include "KdUuid.h"

#include <gtest/gtest.h>

using namespace kdwin;

TEST(MulDiv, RoundsHalfAwayFromZeroInSixtyFourBits)
{
    struct Case
    {
        // The result -1 reports failure but is also a valid quotient: -1 * 4 / 8 gives it just as
        // a zero divisor does, so the result alone does not tell the two apart. INT32_MIN counts
        // as out of range even when multiplied and divided by 1, while -0x7FFFFFFF passes, so the
        // accepted range is symmetric about zero.
        int32_t number, numerator, denominator, expected;
    } cases[] = {
        {336, 2, 8, 84},
        {1, 4, 8, 1},                                     // 0.5 rounds up
        {1, 3, 8, 0},                                     // 0.375 rounds down
        {-1, 4, 8, -1},                                   // -0.5 rounds away from zero
        {1, -4, 8, -1},                                   //
        {-1, -4, 8, 1},                                   //
        {1, 4, -8, -1},                                   //
        {5, 1, 3, 2},                                     // 1.67
        {4, 1, 3, 1},                                     // 1.33
        {0x40000000, 0x40000000, 0x40000000, 0x40000000}, // product needs 62 bits
        {7, 1, 0, -1},                                    // no divisor
        {0x7FFFFFFF, 2, 1, -1},                           // does not fit
        {INT32_MIN, 1, 1, -1},
        {-0x7FFFFFFF, 1, 1, -0x7FFFFFFF},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " " << c.numerator << " " << c.denominator;
}

TEST(Uuid, TextRoundTripAndStrictForm)
{
    UUID u;
    // Upper-case digits are accepted here, while the text written back below is lower case.
    ASSERT_EQ(UuidFromString(u"D30CC34F-835B-455F-AC1B-63E7CA25BCD6", &u), RPC_S_OK);
    EXPECT_EQ(u.Data1, 0xD30CC34Fu);
    EXPECT_EQ(u.Data2, 0x835Bu);
    EXPECT_EQ(u.Data3, 0x455Fu);
    // Data4 keeps its bytes in the order of the text: the group AC1B gives 0xAC, 0x1B, and the
    // last group follows.
    const uint8_t data4[8] = {0xAC, 0x1B, 0x63, 0xE7, 0xCA, 0x25, 0xBC, 0xD6};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(u.Data4[i], data4[i]) << i;
    std::u16string text;
    ASSERT_EQ(UuidToString(&u, text), RPC_S_OK);
    EXPECT_EQ(text, u"d30cc34f-835b-455f-ac1b-63e7ca25bcd6");

    // A copy of the last good value shows that a refused text does not overwrite the output, not
    // even in part.
    const UUID before = u;
    for (const char16_t *bad :
         {u"{d30cc34f-835b-455f-ac1b-63e7ca25bcd6}", u"d30cc34f-835b-455f-ac1b-63e7ca25bcd",
          u"d30cc34f835b455fac1b63e7ca25bcd6", u"d30cc34f-835b-455f-ac1b-63e7ca25bcdg", u""}) {
        EXPECT_EQ(UuidFromString(bad, &u), RPC_S_INVALID_STRING_UUID);
        EXPECT_EQ(UuidCompare(&u, &before, nullptr), 0);
    }
    // Null text, unlike malformed text, succeeds and yields the nil UUID.
    ASSERT_EQ(UuidFromString(static_cast<const char16_t *>(nullptr), &u), RPC_S_OK);
    EXPECT_TRUE(UuidIsNil(&u, nullptr));
}

TEST(Uuid, CreateCompareAndNil)
{
    UUID a, b, nil;
    ASSERT_EQ(UuidCreate(&a), RPC_S_OK);
    ASSERT_EQ(UuidCreate(&b), RPC_S_OK);
    ASSERT_EQ(UuidCreateNil(&nil), RPC_S_OK);
    // Starts at a value other than RPC_S_OK, so the check below proves that the call wrote it.
    RPC_STATUS status = -1;
    EXPECT_FALSE(UuidEqual(&a, &b, &status));
    EXPECT_EQ(status, RPC_S_OK);
    EXPECT_TRUE(UuidEqual(&a, &a, nullptr));
    EXPECT_FALSE(UuidIsNil(&a, nullptr));
    EXPECT_TRUE(UuidIsNil(&nil, nullptr));
    // A null pointer counts as the nil UUID, which is also why comparing y with null at the end
    // gives 1.
    EXPECT_TRUE(UuidIsNil(nullptr, nullptr));
    EXPECT_EQ((a.Data3 >> 12), 4); // random version

    // Fields compare as numbers, Data4 byte by byte, in this order.
    UUID x{}, y{};
    x.Data1 = 0x00000100;
    y.Data1 = 0x000000FF;
    // 0x100 is the greater number, yet its lowest byte is 0x00 against 0xFF, so comparing
    // little-endian memory byte by byte would reverse this result.
    EXPECT_EQ(UuidCompare(&x, &y, nullptr), 1);
    EXPECT_EQ(UuidCompare(&y, &x, nullptr), -1);
    y.Data1 = x.Data1;
    x.Data2 = 1;
    y.Data3 = 0xFFFF;
    // Data2, 1 against 0, outweighs Data3, where y has the larger value.
    EXPECT_EQ(UuidCompare(&x, &y, nullptr), 1);
    x = y;
    y.Data4[7] = 1;
    EXPECT_EQ(UuidCompare(&x, &y, nullptr), -1);
    EXPECT_EQ(UuidCompare(&y, nullptr, nullptr), 1);
}

// Known-folder ids and UUIDs are one type: an id read as a UUID text names
// the known folder.
TEST(Uuid, SameTypeAsKnownFolderIds)
{
    KNOWNFOLDERID id;
    ASSERT_EQ(UuidFromString(u"62ab5d82-fdc1-4dc3-a9dd-070d1d495d97", &id), RPC_S_OK);
    EXPECT_TRUE(id == FOLDERID_ProgramData);
    EXPECT_TRUE(UuidEqual(&id, &FOLDERID_ProgramData, nullptr));
    // The call allocates the path and the caller owns it, so it is released with CoTaskMemFree.
    WCHAR *path = nullptr;
    EXPECT_EQ(SHGetKnownFolderPath(id, 0, nullptr, &path), S_OK);
    CoTaskMemFree(path);
}

TEST(StringCompare, LogicalOrder)
{
    struct Case
    {
        // Runs of digits compare by value with leading zeros ignored, other characters without
        // regard to case: "Abc2" precedes "aBC10" because 2 is less than 10 once the letters have
        // matched.
        const char16_t *a, *b;
        int expected;
    } cases[] = {
        {u"item9", u"item10", -1},
        {u"item10", u"item9", 1},
        {u"9", u"10", -1},
        {u"007", u"7", 0},
        {u"abc", u"ABC", 0},
        {u"Abc2", u"aBC10", -1},
        {u"a", u"ab", -1},
        {u"", u"", 0},
        {u"", u"a", -1},
        {u"x123456789012345678901234567890", u"x123456789012345678901234567891",
         -1}, // longer than 64 bits
        {u"x99999999999999999999999", u"x100000000000000000000000", -1},
        {u"10a", u"10b", -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StrCmpLogicalW(c.a, c.b), c.expected)
            << std::string(c.a, c.a + std::char_traits<char16_t>::length(c.a));
        // Swapping the arguments must flip the sign, which a sort needs for a consistent order.
        EXPECT_EQ(StrCmpLogicalW(c.b, c.a), -c.expected);
    }
}

TEST(StringCompare, CaseInsensitiveInTheCLocale)
{
    EXPECT_EQ(_wcsicmp(u"Hello", u"hELLO"), 0);
    // Only the sign of an unequal result is checked, so the size of the difference may change.
    EXPECT_LT(_wcsicmp(u"abc", u"abd"), 0);
    EXPECT_GT(_wcsicmp(u"abcd", u"ABC"), 0);
    EXPECT_LT(_wcsicmp(u"", u"a"), 0);
    // Upper-case letters fold to lower case, so "_" (0x5F) sorts before them.
    for (const char16_t *punct : {u"[", u"\\", u"]", u"^", u"_", u"`"})
        EXPECT_LT(_wcsicmp(punct, u"A"), 0) << char(punct[0]);
    // Nothing outside A-Z folds.
    EXPECT_NE(_wcsicmp(u"\u00C9", u"\u00E9"), 0);
    EXPECT_LT(_wcsicmp(u"z", u"\u00E9"), 0);
}
