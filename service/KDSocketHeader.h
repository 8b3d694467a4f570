// The 152-byte header that starts every message on the service connection,
// and the check text that both ends derive from its random digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct KDSocketHeader
{
    static constexpr size_t Size = 152;
    static constexpr size_t NameUnits = 32; // the last one is always NUL when we write it
    static constexpr size_t DigitsSize = 9;
    static constexpr size_t CheckSize = 11;

    char magic[8];
    int64_t timeStamp;
    uint32_t sequenceNo;
    uint32_t totalPackage;
    uint32_t size;
    uint32_t type;
    uint8_t reserved1[32];
    char16_t name[NameUnits];
    char randomDigits[DigitsSize];
    char checkText[CheckSize];
    uint8_t reserved2[4];

    // Every field zero.
    void clear();

    // Field by field, little-endian; `out` must hold Size bytes.
    void toBytes(uint8_t *out) const;
    // Reads the first Size bytes of `in`, which must hold them.
    void fromBytes(const uint8_t *in);

    // The name field up to its first NUL (at most NameUnits units).
    std::u16string getName() const;
    // The digit and check texts up to their first NUL or the end of the field.
    std::string getDigits() const;
    std::string getCheck() const;
};

static_assert(sizeof(KDSocketHeader) == KDSocketHeader::Size, "the header is 152 bytes");
static_assert(offsetof(KDSocketHeader, timeStamp) == 8, "header layout");
static_assert(offsetof(KDSocketHeader, type) == 28, "header layout");
static_assert(offsetof(KDSocketHeader, name) == 64, "header layout");
static_assert(offsetof(KDSocketHeader, randomDigits) == 128, "header layout");
static_assert(offsetof(KDSocketHeader, checkText) == 137, "header layout");
static_assert(offsetof(KDSocketHeader, reserved2) == 148, "header layout");

namespace KD {

// The check text of a header's digit text: FNV-1a 32-bit over the bytes
// "KDSOCKET" followed by the digits, as unsigned decimal. The service and the
// test peers call this same function, so it must never change on one side only.
std::string headerCheckText(const std::string &digits);

} // namespace KD
