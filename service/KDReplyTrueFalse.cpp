/*
 * Carries the answer as a single byte, stored and sent unchanged; a body without it leaves the
 * earlier result in place.
 */
#include "KDReplyTrueFalse.h"

KDReplyTrueFalse::KDReplyTrueFalse() : KDSocketStructure(Code) {}

int KDReplyTrueFalse::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int parsed = startParse(data, count, r);
    if (parsed != PARSE_OK)
        return parsed;
    if (!r.has(1))
        return PARSE_TOO_SHORT;
    result = r.u8();
    return PARSE_OK;
}

char *KDReplyTrueFalse::toByteArray()
{
    // 152 bytes ahead of the body and 1 for the result.
    KD::Wire::Writer w = startMessage(153);
    if (!w.isValid())
        return nullptr;
    w.u8(result);
    return getBuffer();
}
