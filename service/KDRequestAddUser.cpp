/*
 * Builds and reads the request that creates a profile: three 32-bit fields, two texts, then the
 * level, quotas and planning as plain bytes. The text sizes come before both texts, so the reader
 * can check the whole payload in one step before it changes a member.
 */
#include "KDRequestAddUser.h"

#include <algorithm>

KDRequestAddUser::KDRequestAddUser() : KDSocketStructure(Code)
{
    quotas.fill(24);
    planning.fill(1);
}

void KDRequestAddUser::setQuotas(const uint8_t *sevenDays)
{
    // Reads exactly 7 bytes, so the caller must supply that many.
    std::copy(sevenDays, sevenDays + quotas.size(), quotas.begin());
}

void KDRequestAddUser::setPlanning(const uint8_t *table)
{
    std::copy(table, table + planning.size(), planning.begin());
}

char *KDRequestAddUser::toByteArray()
{
    const uint64_t nameBytes = textBytes(name);
    const uint64_t passwordBytes = textBytes(password);
    // 508 is 152 + 12 for rid and the two sizes + 1 for the level + 7 + 336.
    KD::Wire::Writer w = startMessage(508 + nameBytes + passwordBytes);
    if (!w.isValid())
        return nullptr;
    w.i32(rid);
    w.u32(static_cast<uint32_t>(nameBytes));
    w.u32(static_cast<uint32_t>(passwordBytes));
    w.units(name);
    w.units(password);
    w.u8(level);
    w.bytes(quotas.data(), quotas.size());
    w.bytes(planning.data(), planning.size());
    return getBuffer();
}

int KDRequestAddUser::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    if (!r.has(12))
        return PARSE_TOO_SHORT;
    const int32_t readRid = r.i32();
    const uint32_t nameBytes = r.u32();
    const uint32_t passwordBytes = r.u32();
    // Summed in 64 bits, since two large sizes could wrap in 32 bits and pass the check.
    if (!r.has(uint64_t(nameBytes) + passwordBytes + 1 + 7 + 336))
        return PARSE_TOO_SHORT;
    rid = readRid;
    name = r.units(nameBytes);
    password = r.units(passwordBytes);
    level = static_cast<KD::UserLevel>(r.u8());
    r.bytes(quotas.data(), quotas.size());
    r.bytes(planning.data(), planning.size());
    return PARSE_OK;
}
