// One profile as the service describes it: a 192-byte record that travels
// unchanged in reply 211 and is kept in the client cache. Reserved bytes are
// carried as received so a record can be passed back untouched.
#pragma once

#include "KDCodeTables.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct KDUserInfo
{
    static constexpr size_t Size = 192;
    static constexpr size_t NameUnits = 22;         // 21 characters and a NUL
    static constexpr size_t PasswordHashUnits = 65; // 64 characters and a NUL

    // Flag bits.
    static constexpr uint16_t FlagDefault = 0x01;
    static constexpr uint16_t FlagParent = 0x02;
    static constexpr uint16_t FlagOffline = 0x04;
    static constexpr uint16_t FlagBound = 0x08;
    static constexpr uint16_t FlagDisabled = 0x10;
    static constexpr uint16_t FlagSpecial = 0x20;
    static constexpr uint16_t FlagLogged = 0x40;
    // A profile with none of these is a normal child profile.
    static constexpr uint16_t NotNormalMask = 0x3f;

    char16_t name[NameUnits] = {};
    KD::UserLevel level = KD::LevelUndefined;
    uint8_t reserved1[3] = {};
    uint32_t rid = 0;
    uint16_t flags = 0;
    uint8_t reserved2[2] = {};
    char16_t passwordHash[PasswordHashUnits] = {};
    uint8_t passwordType = 0;
    uint8_t reserved3 = 0;
    uint32_t passwordSalt = 0;

    // The name up to its NUL, never more than the field's 22 units.
    std::u16string getName() const;
    // Stores the first 21 units and a NUL; the rest of the field is zeroed.
    void setName(const std::u16string &text);
    // The hash text up to its NUL, never more than the field's 65 units.
    std::u16string getPasswordHash() const;
    // Stores the first 64 units and a NUL; the rest of the field is zeroed.
    void setPasswordHash(const std::u16string &text);

    // The wire form, field by field, little-endian.
    void toBytes(uint8_t *out) const;
    void fromBytes(const uint8_t *in);
};

// Pinned to the wire layout, so the record in memory and on the wire are the
// same 192 bytes at the same offsets.
static_assert(sizeof(KDUserInfo) == KDUserInfo::Size, "KDUserInfo is 192 bytes");
static_assert(offsetof(KDUserInfo, level) == 44, "KDUserInfo layout");
static_assert(offsetof(KDUserInfo, rid) == 48, "KDUserInfo layout");
static_assert(offsetof(KDUserInfo, flags) == 52, "KDUserInfo layout");
static_assert(offsetof(KDUserInfo, passwordHash) == 56, "KDUserInfo layout");
static_assert(offsetof(KDUserInfo, passwordType) == 186, "KDUserInfo layout");
static_assert(offsetof(KDUserInfo, passwordSalt) == 188, "KDUserInfo layout");
