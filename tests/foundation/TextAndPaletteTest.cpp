#include "KDColor.h"
#include "KDTextConversion.h"
#include "KDWinError.h"

#include <gtest/gtest.h>

using namespace KD::WinHelper;

TEST(TextConversion, RoundTripsAndReplacements)
{
    EXPECT_EQ(toUtf8(u"é"), "\xC3\xA9");
    EXPECT_EQ(fromUtf8("\xC3\xA9"), u"é");
    EXPECT_EQ(toUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(fromUtf8("\xF0\x9F\x98\x80"), u"\U0001F600");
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
    for (const auto &c : cases) {
        EXPECT_EQ(fromUtf8(c.in), c.out);
        EXPECT_EQ(fromUtf8ToUcs2(c.in), c.out);
    }
}

TEST(Palette, AllColoursAndFallback)
{
    const char *expected[21]
        = {"rgb(0,0,255)",     "rgb(41,170,226)",  "rgb(48,143,205)", "rgb(228,33,33)",
           "rgb(238,68,52)",   "rgb(0,255,0)",     "rgb(63,180,152)", "rgb(135,135,134)",
           "rgb(237,237,237)", "rgb(111,111,111)", "rgb(0,0,0)",      "rgb(55,55,54)",
           "rgb(70,70,70)",    "rgb(255,255,255)", "rgb(232,73,15)",  "rgb(243,144,38)",
           "rgb(239,125,0)",   "rgb(187,226,255)", "rgb(0,255,255)",  "rgb(255,255,225)",
           "rgb(180,180,180)"};
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(KDColor::instance().color(static_cast<KDColor::Color>(i)), expected[i]) << i;
    for (int outside : {-1, 21, 1000})
        EXPECT_EQ(KDColor::instance().color(outside), "rgb(255,255,255)");
}

TEST(WinError, MessageIsBareAndCodeIsTheWindowsNumber)
{
    try {
        throw KD::WinError("GetModuleFileNameW failed", 122);
    } catch (const std::system_error &e) {
        EXPECT_STREQ(e.what(), "GetModuleFileNameW failed");
        EXPECT_EQ(e.code().value(), 122);
        EXPECT_EQ(&e.code().category(), &KD::windowsCategory());
    }
}
