/*
 * Pins the text conversions, the palette's colour strings and the Windows error exception to exact
 * values. The conversion tests run tables of well-formed and malformed text through the project's
 * functions. The larger table also sends each input through the kdwin code page calls, which must
 * agree. The tests share no state and can run in any order.
 */
#include "KDColor.h"
#include "KDTextConversion.h"
#include "KDWinError.h"
#include "KdCodePage.h"

#include <gtest/gtest.h>

using namespace KD::WinHelper;

TEST(TextConversion, RoundTripsAndReplacements)
{
    EXPECT_EQ(toUtf8(u"é"), "\xC3\xA9");
    EXPECT_EQ(fromUtf8("\xC3\xA9"), u"é");
    EXPECT_EQ(toUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(fromUtf8("\xF0\x9F\x98\x80"), u"\U0001F600");
    // U+1F600 needs a surrogate pair, which UCS-2 cannot hold, so the four bytes give a single
    // U+FFFD and not one for each half.
    EXPECT_EQ(fromUtf8ToUcs2("a\xF0\x9F\x98\x80z"), u"a\uFFFDz");
    EXPECT_EQ(fromUtf8ToUcs2("\xE2\x82\xAC"), u"€");

    // unpaired surrogates (lone high, lone low, high at the end)
    EXPECT_EQ(toUtf8(std::u16string{u'x', char16_t(0xDC00), u'y'}), "x\xEF\xBF\xBDy");
    EXPECT_EQ(toUtf8(std::u16string{u'x', char16_t(0xD83D)}), "x\xEF\xBF\xBD");
    // malformed UTF-8: stray continuation, overlong, truncated, encoded surrogate
    struct Case
    {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"a\x80z", u"a\uFFFDz"},
        {"\xC0\xAF", u"\uFFFD"},
        {"ab\xE2\x82", u"ab\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD"},
        {"\xF5\x80\x80\x80", u"\uFFFD"}, // beyond U+10FFFF
        {"", u""},
    };
    // No row yields a character above U+FFFF, so both functions must return the same text here.
    for (const auto &c : cases) {
        EXPECT_EQ(fromUtf8(c.in), c.out);
        EXPECT_EQ(fromUtf8ToUcs2(c.in), c.out);
    }
}

// The conversions of this layer and of the platform's code pages read and
// write UTF-8 alike, down to what a malformed sequence becomes: a lead byte
// and the continuation bytes read before the fault give one U+FFFD, and the
// byte that broke the sequence starts the next one.
TEST(TextConversion, MalformedInputTable)
{
    struct Case
    {
        const char *what;
        std::string in;
        std::u16string out;
    } cases[] = {
        {"stray continuations",
         "\x80\xBF"
         "a",
         u"\uFFFD\uFFFDa"},
        {"overlong two bytes", "\xC0\x80\xC1\xBF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD"},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", u"\uFFFD"},
        {"encoded surrogates", "\xED\xA0\x80\xED\xBF\xBF", u"\uFFFD\uFFFD"},
        {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"beyond the last", "\xF4\x90\x80\x80\xF7\xBF\xBF\xBF", u"\uFFFD\uFFFD"},
        {"leads of five bytes and more", "\xF8\x88\x80\x80\x80z",
         u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz"},
        {"bytes FE and FF", "\xFE\xFF", u"\uFFFD\uFFFD"},
        {"a sequence broken by ASCII", "\xE2\x28\xA1", u"\uFFFD(\uFFFD"},
        {"a sequence broken by a lead", "\xF0\x9F\xC3\xA9", u"\uFFFD\u00E9"},
        {"cut at the end", "a\xF0\x9F\x98", u"a\uFFFD"},
        {"a real replacement character", "\xEF\xBF\xBD", u"\uFFFD"},
        {"a NUL inside", std::string("a\0\xC3", 3), std::u16string(u"a\0\uFFFD", 3)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fromUtf8(c.in), c.out) << c.what;
        // One unit a character: a pair becomes U+FFFD.
        std::u16string ucs2;
        // The UCS-2 expectation is derived from the UTF-16 one. For the last code point, the pair
        // DBFF DFFF becomes one U+FFFD: the high unit is replaced and the low unit dropped. This
        // relies on the expected texts holding no lone surrogates.
        for (char16_t unit : c.out) {
            if (unit >= 0xD800 && unit <= 0xDBFF)
                ucs2 += u'\uFFFD';
            else if (unit < 0xDC00 || unit > 0xDFFF)
                ucs2 += unit;
        }
        EXPECT_EQ(fromUtf8ToUcs2(c.in), ucs2) << c.what;
        char16_t wide[32] = {};
        // The length is passed explicitly, so the NUL in the last row does not end the input:
        // three bytes go in and three units come out. The return value is the number of units
        // written, and it alone bounds the comparison below.
        const int n = kdwin::MultiByteToWideChar(kdwin::CP_UTF8, 0, c.in.data(), int(c.in.size()),
                                                 wide, 32);
        EXPECT_EQ(std::u16string(wide, size_t(n)), c.out) << c.what;
    }
    // UTF-16 to UTF-8: an unpaired surrogate, wherever it stands, is U+FFFD.
    const std::u16string unpaired[] = {
        {char16_t(0xDC00), u'a'},
        {u'a', char16_t(0xD83D)},
        {char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
        {char16_t(0xDE00), char16_t(0xD83D)},
    };
    // In the third row only the first D83D is unpaired. It becomes EF BF BD, and the D83D DE00
    // that follows is still read as a pair and gives F0 9F 98 80.
    const std::string unpairedOut[] = {
        "\xEF\xBF\xBD"
        "a",
        "a\xEF\xBF\xBD",
        "\xEF\xBF\xBD\xF0\x9F\x98\x80",
        "\xEF\xBF\xBD\xEF\xBF\xBD",
    };
    // The bound is the length of both arrays and has to grow with them.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(toUtf8(unpaired[i]), unpairedOut[i]) << i;
        char narrow[32] = {};
        const int n
            = kdwin::WideCharToMultiByte(kdwin::CP_UTF8, 0, unpaired[i].data(),
                                         int(unpaired[i].size()), narrow, 32, nullptr, nullptr);
        EXPECT_EQ(std::string(narrow, size_t(n)), unpairedOut[i]) << i;
    }
}

TEST(Palette, AllColoursAndFallback)
{
    // The position in this list is the numeric value of the colour, so reordering or inserting
    // enum values breaks the match.
    const char *expected[21]
        = {"rgb(0,0,255)",     "rgb(41,170,226)",  "rgb(48,143,205)", "rgb(228,33,33)",
           "rgb(238,68,52)",   "rgb(0,255,0)",     "rgb(63,180,152)", "rgb(135,135,134)",
           "rgb(237,237,237)", "rgb(111,111,111)", "rgb(0,0,0)",      "rgb(55,55,54)",
           "rgb(70,70,70)",    "rgb(255,255,255)", "rgb(232,73,15)",  "rgb(243,144,38)",
           "rgb(239,125,0)",   "rgb(187,226,255)", "rgb(0,255,255)",  "rgb(255,255,225)",
           "rgb(180,180,180)"};
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(KDColor::instance().color(static_cast<KDColor::Color>(i)), expected[i]) << i;
    // Values on either side of the range 0 to 20 fall back to white, the same string as entry 13.
    for (int outside : {-1, 21, 1000})
        EXPECT_EQ(KDColor::instance().color(outside), "rgb(255,255,255)");
}

TEST(WinError, MessageIsBareAndCodeIsTheWindowsNumber)
{
    try {
        throw KD::WinError("GetModuleFileNameW failed", 122);
    } catch (const std::system_error &e) {
        // A plain std::system_error usually adds the code's own description to what(). This
        // exception must return just the text it was given.
        EXPECT_STREQ(e.what(), "GetModuleFileNameW failed");
        EXPECT_EQ(e.code().value(), 122);
        // Error categories are compared by address, so the exception has to refer to the one
        // shared category object.
        EXPECT_EQ(&e.code().category(), &KD::windowsCategory());
    }
}
