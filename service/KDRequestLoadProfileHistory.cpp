/*
 * Carries the user id as its only field, so writing and reading share a one-member list.
 */
#include "KDRequestLoadProfileHistory.h"

KDRequestLoadProfileHistory::KDRequestLoadProfileHistory() : KDSocketStructure(Code) {}

char *KDRequestLoadProfileHistory::toByteArray()
{
    return writeFields({userId});
}

int KDRequestLoadProfileHistory::fromByteArray(const char *data, uint32_t count)
{
    return readFields(data, count, {userId});
}
