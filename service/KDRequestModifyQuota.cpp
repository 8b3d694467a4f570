/*
 * Carries a user id and seven daily quotas, each a 32-bit number.
 */
#include "KDRequestModifyQuota.h"

KDRequestModifyQuota::KDRequestModifyQuota() : KDSocketStructure(Code) {}

char *KDRequestModifyQuota::toByteArray()
{
    // 184 is 152 + 4 + 7 * 4.
    KD::Wire::Writer w = startMessage(184);
    if (!w.isValid())
        return nullptr;
    w.i32(userId);
    for (int32_t hours : quotas)
        w.i32(hours);
    return getBuffer();
}

int KDRequestModifyQuota::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    // All 32 bytes are confirmed here, so reading straight into the members cannot stop halfway.
    if (!r.has(32))
        return PARSE_TOO_SHORT;
    userId = r.i32();
    for (int32_t &hours : quotas)
        hours = r.i32();
    return PARSE_OK;
}
