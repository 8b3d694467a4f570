/*
 * Turns a list of user ids into a message and back: a 32-bit count, then the ids.
 */
#include "KDReplyUserIDList.h"

KDReplyUserIDList::KDReplyUserIDList() : KDSocketStructure(Code) {}

int KDReplyUserIDList::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int parsed = startParse(data, count, r);
    if (parsed != PARSE_OK)
        return parsed;
    if (!r.has(4))
        return PARSE_TOO_SHORT;
    // The product is taken in 64 bits: a count of 0x40000001 would wrap to 4 in 32 bits and pass.
    // Checking before reserve also keeps a false count from asking for a huge allocation.
    const uint32_t n = r.u32();
    if (!r.has(4 * uint64_t(n)))
        return PARSE_TOO_SHORT;
    // New ids go after those already held.
    ids.reserve(ids.size() + n);
    for (uint32_t i = 0; i < n; ++i)
        ids.push_back(r.i32());
    return PARSE_OK;
}

char *KDReplyUserIDList::toByteArray()
{
    KD::Wire::Writer w = startMessage(156 + 4 * uint64_t(ids.size()));
    if (!w.isValid())
        return nullptr;
    w.u32(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids)
        w.i32(id);
    return getBuffer();
}
