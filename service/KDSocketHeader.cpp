/*
 * Converts the 152-byte message header between its struct and its wire bytes, and derives the
 * check text from the random digits. toBytes and fromBytes walk the fields in the same order, so a
 * change to one needs the same change in the other.
 */
#include "KDSocketHeader.h"

#include "KDWire.h"

#include <cstring>

void KDSocketHeader::clear()
{
    std::memset(this, 0, sizeof *this);
}

void KDSocketHeader::toBytes(uint8_t *out) const
{
    KD::Wire::Writer w(out, Size);
    w.bytes(magic, sizeof magic);
    w.i64(timeStamp);
    w.u32(sequenceNo);
    w.u32(totalPackage);
    w.u32(size);
    w.u32(type);
    w.bytes(reserved1, sizeof reserved1);
    for (char16_t unit : name)
        w.u16(unit);
    w.bytes(randomDigits, sizeof randomDigits);
    w.bytes(checkText, sizeof checkText);
    w.bytes(reserved2, sizeof reserved2);
}

void KDSocketHeader::fromBytes(const uint8_t *in)
{
    KD::Wire::Reader r(in, Size);
    r.bytes(magic, sizeof magic);
    timeStamp = r.i64();
    sequenceNo = r.u32();
    totalPackage = r.u32();
    size = r.u32();
    type = r.u32();
    r.bytes(reserved1, sizeof reserved1);
    for (char16_t &unit : name)
        unit = r.u16();
    r.bytes(randomDigits, sizeof randomDigits);
    r.bytes(checkText, sizeof checkText);
    r.bytes(reserved2, sizeof reserved2);
}

std::u16string KDSocketHeader::getName() const
{
    size_t length = 0;
    // The width is tested before the unit is read, because a received name may fill all 32 units
    // without a NUL.
    while (length < NameUnits && name[length] != 0)
        ++length;
    return std::u16string(name, length);
}

namespace {
std::string fieldText(const char *field, size_t width)
{
    size_t length = 0;
    while (length < width && field[length] != 0)
        ++length;
    return std::string(field, length);
}
} // namespace

std::string KDSocketHeader::getDigits() const
{
    return fieldText(randomDigits, DigitsSize);
}

std::string KDSocketHeader::getCheck() const
{
    return fieldText(checkText, CheckSize);
}

namespace KD {

std::string headerCheckText(const std::string &digits)
{
    uint32_t hash = 0x811C9DC5u;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        // The product wraps modulo 2^32, which this hash relies on; a wider type would give
        // another text.
        hash *= 0x01000193u;
    };
    for (char c : std::string("KDSOCKET"))
        mix(static_cast<unsigned char>(c));
    for (char c : digits)
        mix(static_cast<unsigned char>(c));
    // At most ten digits (4294967295), so the text and a NUL fit the 11-byte check field.
    return std::to_string(hash);
}

} // namespace KD
