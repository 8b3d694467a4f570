/*
 * Carries one mode byte, passed unchanged between the member and the message.
 */
#include "KDRequestCheckUpdate.h"

KDRequestCheckUpdate::KDRequestCheckUpdate() : KDSocketStructure(Code) {}

char *KDRequestCheckUpdate::toByteArray()
{
    return writeFields({mode});
}

int KDRequestCheckUpdate::fromByteArray(const char *data, uint32_t count)
{
    return readFields(data, count, {mode});
}
