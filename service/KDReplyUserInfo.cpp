/*
 * Wraps one fixed-size user record in a message; KDUserInfo does the packing and unpacking.
 */
#include "KDReplyUserInfo.h"

KDReplyUserInfo::KDReplyUserInfo() : KDSocketStructure(Code) {}

int KDReplyUserInfo::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int parsed = startParse(data, count, r);
    if (parsed != PARSE_OK)
        return parsed;
    // Must come before fromBytes, which is given a bare pointer and no length.
    if (!r.has(KDUserInfo::Size))
        return PARSE_TOO_SHORT;
    // Reads straight from the message at the reader's position, which is not moved on.
    info.fromBytes(reinterpret_cast<const uint8_t *>(data) + r.getPosition());
    return PARSE_OK;
}

char *KDReplyUserInfo::toByteArray()
{
    KD::Wire::Writer w = startMessage(152 + KDUserInfo::Size);
    if (!w.isValid())
        return nullptr;
    uint8_t record[KDUserInfo::Size];
    info.toBytes(record);
    w.bytes(record, sizeof record);
    return getBuffer();
}
