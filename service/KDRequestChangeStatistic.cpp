/*
 * Carries the consent flag as the only field, with the same list used for writing and reading.
 */
#include "KDRequestChangeStatistic.h"

KDRequestChangeStatistic::KDRequestChangeStatistic() : KDSocketStructure(Code) {}

char *KDRequestChangeStatistic::toByteArray()
{
    return writeFields({allowStatistic});
}

int KDRequestChangeStatistic::fromByteArray(const char *data, uint32_t count)
{
    return readFields(data, count, {allowStatistic});
}
