// Values of 1 to 7 bits packed least significant bit first into the bytes of
// the CUBuffer base: value i occupies bits i*bits .. i*bits+bits-1, bit k
// being bit k%8 of byte k/8.
#pragma once

#include "CUBuffer.h"

class CUBitField : public CUBuffer
{
public:
    static constexpr uint8_t NoValue = 255;

    CUBitField(uint32_t count, uint8_t bits);
    CUBitField(const CUBitField &) = default;
    CUBitField &operator=(const CUBitField &) = default;
    virtual ~CUBitField() = default;

    // Gives the storage its full size, every value 0; false when the buffer
    // cannot grow.
    virtual bool allocate();

    // NoValue when the storage is absent, i is not below count, or the
    // storage (read from a record) ends before value i.
    uint8_t getValue(uint32_t i) const;
    // Writes the low bits of value into values i .. i+n-1, allocating the
    // storage first when it is absent. False, nothing written, when n is 0,
    // the values do not all lie below count and inside the storage, or the
    // storage cannot be allocated.
    bool setValues(uint32_t i, uint8_t value, uint32_t n);

    uint8_t getBits() const { return bits; }
    uint32_t getCount() const { return count; }

    // Bytes the storage needs for count values of bits each.
    static uint64_t storageSize(uint32_t count, uint8_t bits);
    static uint8_t clampBits(uint8_t bits);

protected:
    // Writes values i .. i+n-1, clipped to what the storage holds.
    void writeValues(uint64_t i, uint8_t value, uint64_t n);
    bool holds(uint64_t i, uint64_t n) const;

    uint8_t bits;
    uint32_t count;
};
