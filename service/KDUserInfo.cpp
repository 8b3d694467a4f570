/*
 * Stores a profile's two fixed-width texts and converts the record to and from its 192 wire bytes.
 * Both texts go through the same two helpers, which take the field's length. toBytes and fromBytes
 * walk the fields in one order, so a change to either needs the same change in the other.
 */
#include "KDUserInfo.h"

#include "KDWire.h"

#include <algorithm>

namespace {
std::u16string boundedText(const char16_t *field, size_t units)
{
    return std::u16string(field, std::find(field, field + units, u'\0'));
}

void storeText(char16_t *field, size_t units, const std::u16string &text)
{
    // One unit is kept back for the NUL: 30 units stored in the 22-unit name keep 21.
    const size_t kept = std::min(text.size(), units - 1);
    std::fill(field, field + units, u'\0');
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept), field);
}
} // namespace

std::u16string KDUserInfo::getName() const
{
    return boundedText(name, NameUnits);
}

void KDUserInfo::setName(const std::u16string &text)
{
    storeText(name, NameUnits, text);
}

std::u16string KDUserInfo::getPasswordHash() const
{
    return boundedText(passwordHash, PasswordHashUnits);
}

void KDUserInfo::setPasswordHash(const std::u16string &text)
{
    storeText(passwordHash, PasswordHashUnits, text);
}

void KDUserInfo::toBytes(uint8_t *out) const
{
    KD::Wire::Writer w(out, Size);
    for (char16_t unit : name)
        w.u16(unit);
    w.u8(level);
    w.bytes(reserved1, sizeof reserved1);
    w.u32(rid);
    w.u16(flags);
    w.bytes(reserved2, sizeof reserved2);
    for (char16_t unit : passwordHash)
        w.u16(unit);
    w.u8(passwordType);
    w.u8(reserved3);
    w.u32(passwordSalt);
}

void KDUserInfo::fromBytes(const uint8_t *in)
{
    // The caller must supply all 192 bytes; the reader is simply told that length.
    KD::Wire::Reader r(in, Size);
    for (char16_t &unit : name)
        unit = r.u16();
    level = static_cast<KD::UserLevel>(r.u8());
    r.bytes(reserved1, sizeof reserved1);
    rid = r.u32();
    flags = r.u16();
    r.bytes(reserved2, sizeof reserved2);
    for (char16_t &unit : passwordHash)
        unit = r.u16();
    passwordType = r.u8();
    reserved3 = r.u8();
    passwordSalt = r.u32();
}
