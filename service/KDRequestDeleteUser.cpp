/*
 * Carries the id of the profile to delete as a single 32-bit field.
 */
#include "KDRequestDeleteUser.h"

KDRequestDeleteUser::KDRequestDeleteUser() : KDSocketStructure(Code) {}

char *KDRequestDeleteUser::toByteArray()
{
    // 152 + 4 for the user id.
    KD::Wire::Writer w = startMessage(156);
    if (!w.isValid())
        return nullptr;
    w.i32(userId);
    return getBuffer();
}

int KDRequestDeleteUser::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    // Without four more bytes the parse ends here and userId keeps its value.
    if (!r.has(4))
        return PARSE_TOO_SHORT;
    const int32_t readUserId = r.i32();
    userId = readUserId;
    return PARSE_OK;
}
