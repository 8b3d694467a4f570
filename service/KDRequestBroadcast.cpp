#include "KDRequestBroadcast.h"

KDRequestBroadcast::KDRequestBroadcast() : KDSocketStructure(Code) {}

char *KDRequestBroadcast::toByteArray()
{
    KD::Wire::Writer w = startMessage(156);
    if (!w.isValid())
        return nullptr;
    w.i32(broadcastType);
    return getBuffer();
}

int KDRequestBroadcast::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    if (!r.has(4))
        return PARSE_TOO_SHORT;
    const int32_t readBroadcastType = r.i32();
    broadcastType = readBroadcastType;
    return PARSE_OK;
}
