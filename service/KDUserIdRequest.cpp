/*
 * Writes and reads the id, plus the byte when withByte is set, in matching order.
 */
#include "KDUserIdRequest.h"

char *KDUserIdRequest::toByteArray()
{
    return withByte ? writeFields({userId, byte}) : writeFields({userId});
}

int KDUserIdRequest::fromByteArray(const char *data, uint32_t count)
{
    return withByte ? readFields(data, count, {userId, byte}) : readFields(data, count, {userId});
}
