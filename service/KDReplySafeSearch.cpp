/*
 * Carries one 32-bit state as the whole body; the value is stored and sent unchanged.
 */
#include "KDReplySafeSearch.h"

KDReplySafeSearch::KDReplySafeSearch() : KDSocketStructure(Code) {}

int KDReplySafeSearch::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int parsed = startParse(data, count, r);
    if (parsed != PARSE_OK)
        return parsed;
    if (!r.has(4))
        return PARSE_TOO_SHORT;
    state = r.i32();
    return PARSE_OK;
}

char *KDReplySafeSearch::toByteArray()
{
    // 152 bytes ahead of the body and 4 for the state.
    KD::Wire::Writer w = startMessage(156);
    if (!w.isValid())
        return nullptr;
    w.i32(state);
    return getBuffer();
}
