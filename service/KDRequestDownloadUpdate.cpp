/*
 * Carries one flag byte through the base class's field helpers, with its value left unchecked.
 */
#include "KDRequestDownloadUpdate.h"

KDRequestDownloadUpdate::KDRequestDownloadUpdate() : KDSocketStructure(Code) {}

char *KDRequestDownloadUpdate::toByteArray()
{
    return writeFields({flag});
}

int KDRequestDownloadUpdate::fromByteArray(const char *data, uint32_t count)
{
    return readFields(data, count, {flag});
}
