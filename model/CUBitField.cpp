/*
 * Packs small values into a byte buffer. Construction fixes only the width and the count; the
 * storage comes from allocate or the first setValues. Since the buffer can be shorter than count
 * and bits call for, getValue and setValues check holds before touching it. Bit positions are
 * computed in 64 bits, as a 32-bit index times the width could wrap.
 */
#include "CUBitField.h"

#include "KdMulDiv.h"
#include "KdPlatform.h"

#include <algorithm>
#include <cstring>

CUBitField::CUBitField(uint32_t count, uint8_t bits) : bits(clampBits(bits)), count(count) {}

uint8_t CUBitField::clampBits(uint8_t bits)
{
    if (bits == 0)
        return 1;
    return bits > 7 ? 7 : bits;
}

uint64_t CUBitField::storageSize(uint32_t count, uint8_t bits)
{
    const uint64_t totalBits = uint64_t(count) * bits;
    // The stored form is sized with MulDiv's rounding plus a byte for a
    // partial last byte; MulDiv takes signed 32-bit numbers, so larger counts
    // use the same rounding in 64 bits.
    uint64_t bytes;
    if (count <= uint32_t(INT32_MAX))
        bytes = static_cast<uint32_t>(kdwin::MulDiv(static_cast<int32_t>(count), bits, 8));
    else
        bytes = (totalBits + 4) / 8;
    // 5 values of 1 bit take 2 bytes: 5/8 rounds to 1 and the leftover bits add 1. 3 values take
    // 1, since 3/8 rounds to 0.
    return bytes + (totalBits % 8 ? 1 : 0);
}

bool CUBitField::allocate()
{
    const uint64_t bytes = storageSize(count, bits);
    if (bytes > UINT32_MAX) {
        kdwin::SetLastError(kdwin::ERROR_OUTOFMEMORY);
        return false;
    }
    if (!Allocate(static_cast<uint32_t>(bytes)))
        return false;
    if (bytes > 0)
        std::memset(GetData(), 0, bytes);
    return true;
}

bool CUBitField::holds(uint64_t i, uint64_t n) const
{
    const uint64_t endBit = (i + n) * bits;
    return (endBit + 7) / 8 <= GetSize();
}

uint8_t CUBitField::getValue(uint32_t i) const
{
    if (GetSize() == 0 || i >= count || !holds(i, 1))
        return NoValue;
    const uint64_t bit = uint64_t(i) * bits;
    const kdwin::BYTE *bytes = GetData();
    uint32_t window = bytes[bit / 8];
    // At most 7 bits wide, a value touches at most two bytes: with 3 bits, value 2 starts at bit 6
    // and has its top bit in the next byte.
    if (bit / 8 + 1 < GetSize())
        window |= uint32_t(bytes[bit / 8 + 1]) << 8;
    return static_cast<uint8_t>((window >> (bit % 8)) & ((1u << bits) - 1));
}

void CUBitField::writeValues(uint64_t i, uint8_t value, uint64_t n)
{
    // An empty buffer gives capacity 0, so nothing is written.
    const uint64_t capacityValues = uint64_t(GetSize()) * 8 / bits;
    const uint64_t end = std::min<uint64_t>({i + n, count, capacityValues});
    kdwin::BYTE *bytes = GetData();
    for (uint64_t k = i; k < end; ++k) {
        for (uint8_t b = 0; b < bits; ++b) {
            const uint64_t bit = k * bits + b;
            const kdwin::BYTE mask = static_cast<kdwin::BYTE>(1u << (bit % 8));
            if (value & (1u << b))
                bytes[bit / 8] |= mask;
            else
                bytes[bit / 8] &= static_cast<kdwin::BYTE>(~mask);
        }
    }
}

bool CUBitField::setValues(uint32_t i, uint8_t value, uint32_t n)
{
    if (n == 0 || uint64_t(i) + n > count)
        return false;
    // The call is virtual, so a derived class can fill the storage before the new values go in.
    if (GetSize() == 0 && !allocate())
        return false;
    // Checking the whole range first keeps a short storage from being written in part.
    if (!holds(i, n))
        return false;
    writeValues(i, value, n);
    return true;
}
