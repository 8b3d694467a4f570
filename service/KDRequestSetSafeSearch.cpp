/*
 * Carries the user id and then the state, in the same order for writing and reading.
 */
#include "KDRequestSetSafeSearch.h"

KDRequestSetSafeSearch::KDRequestSetSafeSearch() : KDSocketStructure(Code) {}

char *KDRequestSetSafeSearch::toByteArray()
{
    return writeFields({userId, state});
}

int KDRequestSetSafeSearch::fromByteArray(const char *data, uint32_t count)
{
    return readFields(data, count, {userId, state});
}
