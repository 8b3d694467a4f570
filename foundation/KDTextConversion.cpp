/*
 * Converts text between UTF-8 and UTF-16 through the kdwin::utf8 routines, with one variant that
 * yields a single 16-bit unit per decoded code point.
 */
#include "KDTextConversion.h"

#include "KdUtf8.h"

namespace KD {
namespace WinHelper {

namespace {
const unsigned char *bytesOf(const std::string &text)
{
    return reinterpret_cast<const unsigned char *>(text.data());
}
} // namespace

std::string toUtf8(const std::u16string &text)
{
    return kdwin::utf8::fromUtf16(text.data(), text.size());
}

std::u16string fromUtf8(const std::string &text)
{
    return kdwin::utf8::toUtf16(bytesOf(text), text.size());
}

std::u16string fromUtf8ToUcs2(const std::string &text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = kdwin::utf8::decode(bytesOf(text), text.size(), i);
        // U+1F600 would need a surrogate pair, so one kReplacement takes its place; U+20AC fits
        // and is kept.
        out += static_cast<char16_t>(cp >= 0x10000 ? kdwin::utf8::kReplacement : cp);
    }
    return out;
}

} // namespace WinHelper
} // namespace KD
