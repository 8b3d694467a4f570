/*
 * Carries one text, passed as the single field to both writeFields and readFields.
 */
#include "KDRequestChangeEmail.h"

KDRequestChangeEmail::KDRequestChangeEmail() : KDSocketStructure(Code) {}

char *KDRequestChangeEmail::toByteArray()
{
    return writeFields({email});
}

int KDRequestChangeEmail::fromByteArray(const char *data, uint32_t count)
{
    return readFields(data, count, {email});
}
