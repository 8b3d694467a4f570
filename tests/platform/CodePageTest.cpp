/*
 * Checks conversion between UTF-16 and byte strings in both directions, for the ANSI code page and
 * for UTF-8. A helper measures, fills and returns the bytes for the table cases. The later tests
 * call the functions directly to pin lengths, short buffers, argument errors and the replacement
 * of bad input. The thread's last error is the state these calls share, so it must be read before
 * another call can change it.
 */
#include "KdCodePage.h"
#include "KdPlatform.h"

#include <gtest/gtest.h>
#include <string>

using namespace kdwin;

namespace {

// Asks for the size with no buffer, then fills a string of exactly that size and expects the same
// count. The length is passed explicitly, so no NUL is added and lone surrogates arrive as they
// stand.
std::string toAnsi(const std::u16string &text, UINT codePage = CP_ACP)
{
    const int n = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(size_t(n), '\0');
    if (n > 0) {
        EXPECT_EQ(WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), &out[0], n,
                                      nullptr, nullptr),
                  n);
    }
    return out;
}

TEST(CodePage, AnsiIsWindows1252)
{
    struct Case
    {
        std::u16string wide;
        std::string bytes;
    };
    // The count of question marks follows characters, not UTF-16 units: the emoji is a surrogate
    // pair and gives one, while the two lone surrogates around x give one each.
    const Case cases[] = {
        {u"A~", "A~"},
        {u"é", "\xE9"},
        {u"\u00A0ÿ", "\xA0\xFF"},
        {u"€", "\x80"},
        {u"‚ƒ„…†‡ˆ‰Š‹Œ", "\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C"},
        {u"Ž‘’“”•–—˜™š›œžŸ", "\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"},
        // The five bytes 1252 leaves undefined hold no character, nor do the C1 controls.
        {u"\u0081\u008D\u008F\u0090\u009D\u0080", "??????"},
        {u"中文", "??"},
        {u"Ā", "?"}, // no best-fit mapping
        {u"a\U0001F600b", "a?b"},
        {std::u16string(1, char16_t(0xD800)) + u"x" + char16_t(0xDC00), "?x?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toAnsi(c.wide), c.bytes) << QString::fromStdU16String(c.wide).toStdString();
}

TEST(CodePage, Utf8)
{
    EXPECT_EQ(toAnsi(u"é", CP_UTF8), "\xC3\xA9");
    EXPECT_EQ(toAnsi(u"€\U0001F600", CP_UTF8), "\xE2\x82\xAC\xF0\x9F\x98\x80");
    // A lone surrogate has no UTF-8 form; EF BF BD is U+FFFD.
    EXPECT_EQ(toAnsi(std::u16string(1, char16_t(0xDC00)), CP_UTF8), "\xEF\xBF\xBD");
}

TEST(CodePage, MeasuringBuffersAndArguments)
{
    // -1 converts up to and including the NUL.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"é€", -1, nullptr, 0, nullptr, nullptr), 3);
    // Two bytes for é, three for € and one for the NUL.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"é€", -1, nullptr, 0, nullptr, nullptr), 6);
    char out[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"é€", -1, out, 8, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(out, 3), std::string("\xE9\x80\0", 3));

    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", 3, out, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // Neither TRUE nor FALSE, so both later checks prove that the call wrote the flag.
    BOOL used = -1;
    const char star = '*';
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a中", 2, out, 8, &star, &used), 2);
    EXPECT_EQ(std::string(out, 2), "a*");
    EXPECT_EQ(used, TRUE);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ab", 2, out, 8, nullptr, &used), 2);
    EXPECT_EQ(used, FALSE);

    const auto invalid
        = [](int result) { return result == 0 && GetLastError() == ERROR_INVALID_PARAMETER; };
    EXPECT_TRUE(invalid(WideCharToMultiByte(CP_ACP, 0, nullptr, 3, out, 8, nullptr, nullptr)));
    EXPECT_TRUE(invalid(WideCharToMultiByte(CP_ACP, 0, u"a", 0, out, 8, nullptr, nullptr)));
    EXPECT_TRUE(invalid(WideCharToMultiByte(CP_ACP, 0, u"a", -2, out, 8, nullptr, nullptr)));
    EXPECT_TRUE(invalid(WideCharToMultiByte(CP_ACP, 0, u"a", 1, nullptr, 8, nullptr, nullptr)));
    // A default character is refused for UTF-8.
    EXPECT_TRUE(invalid(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 8, &star, nullptr)));
    EXPECT_TRUE(invalid(WideCharToMultiByte(437, 0, u"a", 1, out, 8, nullptr, nullptr)));
}

TEST(CodePage, BackToWide)
{
    char16_t out[8] = {};
    // Byte 81 comes back as U+0081, although U+0081 turns into a question mark on the way out.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xE9\x80\x81", 3, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xE9\x80\x81", 3, out, 8), 3);
    EXPECT_EQ(std::u16string(out, 3), u"é€\u0081");

    // One unit for é, two for the emoji and one for the NUL.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9\xF0\x9F\x98\x80", -1, out, 8), 4);
    EXPECT_EQ(std::u16string(out, 4), std::u16string(u"é\U0001F600") + u'\0');
    // A stray continuation byte and a truncated sequence become U+FFFD.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\x80z\xE2\x82", 4, out, 8), 3);
    EXPECT_EQ(std::u16string(out, 3), u"\uFFFDz\uFFFD");

    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, out, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

} // namespace
