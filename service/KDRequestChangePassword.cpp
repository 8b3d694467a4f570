/*
 * Carries a user id and two texts; both field lists must keep the same order, old password first.
 */
#include "KDRequestChangePassword.h"

KDRequestChangePassword::KDRequestChangePassword() : KDSocketStructure(Code) {}

char *KDRequestChangePassword::toByteArray()
{
    return writeFields({userId, oldPassword, password});
}

int KDRequestChangePassword::fromByteArray(const char *data, uint32_t count)
{
    return readFields(data, count, {userId, oldPassword, password});
}
