#include "KDRequestLoadProfileHistory.h"

KDRequestLoadProfileHistory::KDRequestLoadProfileHistory() : KDSocketStructure(Code) {}

char *KDRequestLoadProfileHistory::toByteArray()
{
    KD::Wire::Writer w = startMessage(156);
    if (!w.isValid())
        return nullptr;
    w.u32(userId);
    return getBuffer();
}

int KDRequestLoadProfileHistory::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    if (!r.has(4))
        return PARSE_TOO_SHORT;
    const uint32_t readUserId = r.u32();
    userId = readUserId;
    return PARSE_OK;
}
