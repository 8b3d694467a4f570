/*
 * Converts text between UTF-16 and either UTF-8 or Windows-1252 in the manner of the two Windows
 * calls. Each direction checks its arguments, counts the input units and builds the whole result
 * in memory, then deliver reports its size or copies it out. A buffer that is too small is
 * therefore noticed before anything is written to it.
 */
#include "KdCodePage.h"

#include "KdPlatform.h"
#include "KdUtf8.h"

#include <string>

namespace kdwin {

namespace {

// Characters of bytes 0x80 to 0x9F; 0 where Windows-1252 defines none.
constexpr char16_t kHighBlock[32]
    = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
       0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The system's default code page is taken to be Windows-1252.
bool isAnsi(UINT codePage)
{
    return codePage == CP_ACP || codePage == 1252;
}

// The byte of a character in Windows-1252, or -1 when it has none.
int ansiByte(char16_t c)
{
    // These ranges have equal values in both encodings, so 0xE9 stays 0xE9. Others are searched in
    // the table: 0x20AC is found at index 0 and gives byte 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHighBlock[i] != 0 && kHighBlock[i] == c)
            return 0x80 + i;
    return -1;
}

// The units to convert: a count of -1 takes the text up to and including
// its NUL.
template<typename Unit>
size_t unitCount(const Unit *text, int count)
{
    if (count != -1)
        return static_cast<size_t>(count);
    // The text must end in a NUL here. "ab" counts as 3 units, so the converted result carries the
    // NUL too.
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n + 1;
}

int failWith(DWORD error)
{
    SetLastError(error);
    return 0;
}

// Copies a converted result out under the measuring and size rules shared by
// both directions.
template<typename Out, typename Str>
int deliver(const Str &converted, Out *out, int outSize)
{
    if (converted.size() > 0x7FFFFFFFu)
        return failWith(ERROR_INVALID_PARAMETER);
    const int needed = static_cast<int>(converted.size());
    // A size of 0 only measures, and out may then be null. No NUL is added: the result ends in one
    // only if the input units included it.
    if (outSize == 0)
        return needed;
    if (needed > outSize)
        return failWith(ERROR_INSUFFICIENT_BUFFER);
    for (int i = 0; i < needed; ++i)
        out[i] = converted[i];
    return needed;
}

} // namespace

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR *wide, int wideCount, char *multi,
                        int multiSize, const char *defaultChar, BOOL *usedDefaultChar)
{
    (void)flags;
    if (!wide || wideCount == 0 || wideCount < -1 || multiSize < 0 || (!multi && multiSize > 0))
        return failWith(ERROR_INVALID_PARAMETER);
    if (!isAnsi(codePage) && codePage != CP_UTF8)
        return failWith(ERROR_INVALID_PARAMETER);
    if (codePage == CP_UTF8 && (defaultChar || usedDefaultChar))
        return failWith(ERROR_INVALID_PARAMETER);

    const size_t count = unitCount(wide, wideCount);
    if (codePage == CP_UTF8)
        return deliver(utf8::fromUtf16(wide, count), multi, multiSize);
    std::string out;
    out.reserve(count);
    bool usedDefault = false;
    for (size_t i = 0; i < count; ++i) {
        const char16_t unit = wide[i];
        // A surrogate pair is one character and yields one default character, not two. A lone
        // surrogate also yields one, since ansiByte finds no byte for it.
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && wide[i + 1] >= 0xDC00
                          && wide[i + 1] <= 0xDFFF;
        const int byte = pair ? -1 : ansiByte(unit);
        if (byte < 0) {
            out += defaultChar ? *defaultChar : '?';
            usedDefault = true;
            if (pair)
                ++i;
        } else {
            out += static_cast<char>(byte);
        }
    }
    const int result = deliver(out, multi, multiSize);
    // The flag is also set when only measuring; after a failure the caller's variable keeps its
    // value.
    if (result > 0 && usedDefaultChar)
        *usedDefaultChar = usedDefault ? TRUE : FALSE;
    return result;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, const char *multi, int multiCount, WCHAR *wide,
                        int wideSize)
{
    (void)flags;
    if (!multi || multiCount == 0 || multiCount < -1 || wideSize < 0 || (!wide && wideSize > 0))
        return failWith(ERROR_INVALID_PARAMETER);
    if (!isAnsi(codePage) && codePage != CP_UTF8)
        return failWith(ERROR_INVALID_PARAMETER);

    const size_t count = unitCount(multi, multiCount);
    const auto *bytes = reinterpret_cast<const unsigned char *>(multi);
    if (codePage == CP_UTF8)
        return deliver(utf8::toUtf16(bytes, count), wide, wideSize);
    std::u16string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        // Byte 0x80 becomes 0x20AC through the table. Byte 0x81 has a 0 there, so the next line
        // passes it on as U+0081; a NUL byte likewise stays NUL.
        const char16_t mapped = (b >= 0x80 && b <= 0x9F) ? kHighBlock[b - 0x80] : b;
        out += mapped ? mapped : static_cast<char16_t>(b);
    }
    return deliver(out, wide, wideSize);
}

} // namespace kdwin
