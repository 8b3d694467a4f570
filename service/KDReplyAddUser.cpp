/*
 * Carries one result byte and a 32-bit id, five bytes in all; 157 is those five plus the 152 bytes
 * ahead of the body.
 */
#include "KDReplyAddUser.h"

KDReplyAddUser::KDReplyAddUser() : KDSocketStructure(Code) {}

int KDReplyAddUser::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int parsed = startParse(data, count, r);
    if (parsed != PARSE_OK)
        return parsed;
    // Checked as one block so that a short body cannot change ok without userId.
    if (!r.has(5))
        return PARSE_TOO_SHORT;
    ok = r.u8();
    userId = r.i32();
    return PARSE_OK;
}

char *KDReplyAddUser::toByteArray()
{
    KD::Wire::Writer w = startMessage(157);
    if (!w.isValid())
        return nullptr;
    w.u8(ok);
    w.i32(userId);
    return getBuffer();
}
