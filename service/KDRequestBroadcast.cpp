/*
 * Carries one 32-bit broadcast type, written and read through the base class's field helpers.
 */
#include "KDRequestBroadcast.h"

KDRequestBroadcast::KDRequestBroadcast() : KDSocketStructure(Code) {}

char *KDRequestBroadcast::toByteArray()
{
    return writeFields({broadcastType});
}

int KDRequestBroadcast::fromByteArray(const char *data, uint32_t count)
{
    return readFields(data, count, {broadcastType});
}
