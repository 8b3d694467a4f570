/*
 * Converts between bytes and UTF-16 text held in CUBuffers, by a table for hexadecimal and by
 * CryptoAPI for the other forms. The CryptoAPI conversions call twice, first to measure and then
 * to convert. Each function builds its result in a local buffer and moves it to the output as its
 * last step, which keeps the output intact on failure and lets input and output be the same
 * buffer.
 */
#include "CUCryptText.h"

#include "KDLogLine.h"
#include "KdCrypt.h"
#include "KdPlatform.h"

#include <algorithm>
#include <string>
#include <utility>

using namespace kdwin;

namespace {

struct HexTable
{
    char16_t pairs[256][2];
};

// Runs at compile time. Byte 0xAF gets the pair 'a', 'f': the high nibble 10 picks the first
// digit, the low nibble 15 the second.
constexpr HexTable makeHexTable()
{
    constexpr char16_t digits[] = u"0123456789abcdef";
    HexTable table{};
    for (int i = 0; i < 256; ++i) {
        table.pairs[i][0] = digits[i >> 4];
        table.pairs[i][1] = digits[i & 0xF];
    }
    return table;
}

constexpr HexTable kHex = makeHexTable();

// Must be called straight after the failing call, before anything else can change the last error.
HRESULT failedCall(const char *call)
{
    const DWORD error = GetLastError();
    KDLogLine::fatal() << call << " failed: " << error;
    SetLastError(error);
    return hresultFromError(error);
}

// Little-endian UTF-16 units followed by a NUL.
bool putText(const std::u16string &text, CUBuffer &out)
{
    // Computed in 64 bits so that a huge text is refused instead of wrapping to a small size.
    const uint64_t size = 2 * uint64_t(text.size()) + 2;
    if (size > UINT32_MAX || !out.SetSize(static_cast<uint32_t>(size)))
        return false;
    BYTE *to = out.GetData();
    for (char16_t unit : text) {
        *to++ = static_cast<BYTE>(unit & 0xFF);
        *to++ = static_cast<BYTE>(unit >> 8);
    }
    to[0] = to[1] = 0;
    return true;
}

} // namespace

HRESULT CUBinaryToHex(const CUBuffer &bytes, CUBuffer &text)
{
    // Two characters of two bytes for each input byte, plus the NUL: 3 bytes need 14.
    const uint64_t size = 4 * uint64_t(bytes.GetSize()) + 2;
    CUBuffer out;
    if (size > UINT32_MAX || !out.SetSize(static_cast<uint32_t>(size)))
        return E_OUTOFMEMORY;
    const BYTE *from = bytes.GetData();
    BYTE *to = out.GetData();
    for (uint32_t i = 0; i < bytes.GetSize(); ++i) {
        for (char16_t unit : kHex.pairs[from[i]]) {
            *to++ = static_cast<BYTE>(unit);
            *to++ = 0;
        }
    }
    to[0] = to[1] = 0;
    text = std::move(out);
    return S_OK;
}

HRESULT CUBinaryToString(const CUBuffer &bytes, CUBuffer &text, DWORD flags)
{
    DWORD measured = 0;
    if (!CryptBinaryToStringW(bytes.GetData(), bytes.GetSize(), flags, nullptr, &measured)) {
        failedCall("CryptBinaryToString");
        return E_FAIL;
    }
    if (measured == 0)
        return E_FAIL;
    std::u16string converted(measured, u'\0');
    DWORD written = measured;
    if (!CryptBinaryToStringW(bytes.GetData(), bytes.GetSize(), flags, &converted[0], &written))
        return failedCall("CryptBinaryToString");
    // The measured count includes the NUL, the written one does not; the cap keeps the NUL out of
    // the string in either case.
    converted.resize(std::min<DWORD>(written, measured - 1));
    if (flags & CRYPT_STRING_NOCRLF) {
        std::u16string kept;
        kept.reserve(converted.size());
        for (size_t i = 0; i < converted.size(); ++i) {
            // Only a CR followed by LF is dropped, so "ab", CR, LF, "cd" becomes "abcd"; a lone CR
            // or LF stays.
            if (converted[i] == u'\r' && i + 1 < converted.size() && converted[i + 1] == u'\n')
                ++i;
            else
                kept += converted[i];
        }
        converted.swap(kept);
    }
    CUBuffer out;
    if (!putText(converted, out))
        return E_OUTOFMEMORY;
    text = std::move(out);
    return S_OK;
}

HRESULT CUStringToBinary(const CUBuffer &text, CUBuffer &bytes, DWORD flags)
{
    std::u16string units;
    units.reserve(text.GetSize() / 2);
    const BYTE *from = text.GetData();
    // An odd last byte is no whole unit and is ignored.
    for (uint32_t i = 0; i + 1 < text.GetSize(); i += 2) {
        const char16_t unit = static_cast<char16_t>(from[i] | from[i + 1] << 8);
        if (unit == 0)
            break;
        units += unit;
    }
    const DWORD count = static_cast<DWORD>(units.size());
    DWORD length = 0;
    if (!CryptStringToBinaryW(units.c_str(), count, flags, nullptr, &length, nullptr, nullptr))
        return failedCall("CryptStringToBinary");
    if (length == 0)
        return E_FAIL;
    CUBuffer out;
    if (!out.SetSize(length))
        return E_OUTOFMEMORY;
    if (!CryptStringToBinaryW(units.c_str(), count, flags, out.GetData(), &length, nullptr,
                              nullptr))
        return failedCall("CryptStringToBinary");
    // The second call reports the bytes really written, which may be fewer than measured.
    out.SetSize(length);
    bytes = std::move(out);
    return S_OK;
}
