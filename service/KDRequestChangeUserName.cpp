/*
 * Carries the user id and then the new name, in that order in both directions.
 */
#include "KDRequestChangeUserName.h"

KDRequestChangeUserName::KDRequestChangeUserName() : KDSocketStructure(Code) {}

char *KDRequestChangeUserName::toByteArray()
{
    return writeFields({userId, name});
}

int KDRequestChangeUserName::fromByteArray(const char *data, uint32_t count)
{
    return readFields(data, count, {userId, name});
}
