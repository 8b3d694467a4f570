/*
 * Carries the password check's payload as two 32-bit byte counts followed by the two texts, name
 * first in both, so the writer and the reader must change together.
 */
#include "KDRequestValidatePassword.h"

KDRequestValidatePassword::KDRequestValidatePassword() : KDSocketStructure(Code) {}

char *KDRequestValidatePassword::toByteArray()
{
    const uint64_t nameBytes = textBytes(name);
    const uint64_t passwordBytes = textBytes(password);
    KD::Wire::Writer w = startMessage(160 + nameBytes + passwordBytes);
    if (!w.isValid())
        return nullptr;
    w.u32(static_cast<uint32_t>(nameBytes));
    w.u32(static_cast<uint32_t>(passwordBytes));
    w.units(name);
    w.units(password);
    return getBuffer();
}

int KDRequestValidatePassword::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    if (!r.has(8))
        return PARSE_TOO_SHORT;
    const uint32_t nameBytes = r.u32();
    const uint32_t passwordBytes = r.u32();
    // Summed in 64 bits: counts of 0xFFFFFFFF and 2 would wrap to 1 in 32 bits and could pass.
    if (!r.has(uint64_t(nameBytes) + passwordBytes))
        return PARSE_TOO_SHORT;
    // Assigned only after both checks, so a short message leaves the old values.
    name = r.units(nameBytes);
    password = r.units(passwordBytes);
    return PARSE_OK;
}
