/*
 * Carries a user id and a one-byte switch, written and read in that order.
 */
#include "KDRequestEnableUser.h"

KDRequestEnableUser::KDRequestEnableUser() : KDSocketStructure(Code) {}

char *KDRequestEnableUser::toByteArray()
{
    // 157 is 152 + 4 for the user id + 1 for the switch.
    KD::Wire::Writer w = startMessage(157);
    if (!w.isValid())
        return nullptr;
    w.i32(userId);
    w.u8(enabled);
    return getBuffer();
}

int KDRequestEnableUser::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    // Covers both fields at once, so neither member changes when the message is short.
    if (!r.has(5))
        return PARSE_TOO_SHORT;
    const int32_t readUserId = r.i32();
    const uint8_t readEnabled = r.u8();
    userId = readUserId;
    enabled = readEnabled;
    return PARSE_OK;
}
