#include "KDRequestSetSafeSearch.h"

KDRequestSetSafeSearch::KDRequestSetSafeSearch() : KDSocketStructure(Code) {}

char *KDRequestSetSafeSearch::toByteArray()
{
    KD::Wire::Writer w = startMessage(160);
    if (!w.isValid())
        return nullptr;
    w.i32(userId);
    w.i32(state);
    return getBuffer();
}

int KDRequestSetSafeSearch::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    if (!r.has(8))
        return PARSE_TOO_SHORT;
    const int32_t readUserId = r.i32();
    const int32_t readState = r.i32();
    userId = readUserId;
    state = readState;
    return PARSE_OK;
}
