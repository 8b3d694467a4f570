/*
 * Converts between UTF-8 and UTF-16 one code point at a time. toUtf16 feeds each decoded value to
 * appendUtf16, and fromUtf16 joins surrogate pairs before calling append. Malformed input turns
 * into kReplacement instead of stopping the conversion, and no state is kept between calls.
 */
#include "KdUtf8.h"

namespace kdwin {
namespace utf8 {

char32_t decode(const unsigned char *text, size_t size, size_t &i, bool *wellFormed)
{
    if (wellFormed)
        *wellFormed = false;
    // Read without a bounds check, so i < size must hold. The index moves before any return, which
    // guarantees that a loop over decode ends.
    const unsigned char lead = text[i++];
    if (lead < 0x80) {
        if (wellFormed)
            *wellFormed = true;
        return lead;
    }
    int more;
    char32_t cp;
    // Smallest value that needs this length. C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < more; ++k) {
        // The byte that breaks the sequence is not consumed: E2 41 gives U+FFFD, and the next call
        // reads "A".
        if (i >= size || (text[i] & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (text[i++] & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    if (wellFormed)
        *wellFormed = true;
    return cp;
}

void append(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendUtf16(std::u16string &out, char32_t cp)
{
    if (cp >= 0x10000) {
        // Splits the 20 bits above 0x10000 in halves: U+1F600 leaves 0xF600 and becomes D83D DE00.
        out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

std::string fromUtf16(const char16_t *text, size_t size)
{
    std::string out;
    // Only a starting size, since a single unit can take up to three bytes.
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            append(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The pair used two units, so the low surrogate must be skipped or it would be read
            // again as unpaired.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            append(out, kReplacement);
        } else {
            append(out, unit);
        }
    }
    return out;
}

std::u16string toUtf16(const unsigned char *text, size_t size)
{
    std::u16string out;
    // Always enough: each decode reads at least one byte, and the only case that yields two units
    // reads four.
    out.reserve(size);
    size_t i = 0;
    while (i < size)
        appendUtf16(out, decode(text, size, i));
    return out;
}

} // namespace utf8
} // namespace kdwin
