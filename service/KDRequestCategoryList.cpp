/*
 * Sends a bare message with no payload, so the code alone makes the request.
 */
#include "KDRequestCategoryList.h"

KDRequestCategoryList::KDRequestCategoryList() : KDSocketStructure(Code) {}

char *KDRequestCategoryList::toByteArray()
{
    // 152 bytes is the length of a message without payload.
    return startMessage(152).isValid() ? getBuffer() : nullptr;
}

int KDRequestCategoryList::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    return PARSE_OK;
}
