/*
 * Carries two UTF-16 texts as two byte lengths followed by both texts in the same order, so the
 * parser can check the whole body before it takes either text.
 */
#include "KDReplyAnswer.h"

KDReplyAnswer::KDReplyAnswer() : KDSocketStructure(Code) {}

int KDReplyAnswer::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int parsed = startParse(data, count, r);
    if (parsed != PARSE_OK)
        return parsed;
    if (!r.has(8))
        return PARSE_TOO_SHORT;
    const uint32_t hashBytes = r.u32();
    const uint32_t hash256Bytes = r.u32();
    // Summed in 64 bits: lengths of 0xFFFFFFFF and 1 would wrap to 0 in 32 bits and pass.
    if (!r.has(uint64_t(hashBytes) + hash256Bytes))
        return PARSE_TOO_SHORT;
    answerHash = r.units(hashBytes);
    answerHash256 = r.units(hash256Bytes);
    return PARSE_OK;
}

char *KDReplyAnswer::toByteArray()
{
    const uint64_t hashBytes = textBytes(answerHash);
    const uint64_t hash256Bytes = textBytes(answerHash256);
    KD::Wire::Writer w = startMessage(160 + hashBytes + hash256Bytes);
    if (!w.isValid())
        return nullptr;
    w.u32(static_cast<uint32_t>(hashBytes));
    w.u32(static_cast<uint32_t>(hash256Bytes));
    w.units(answerHash);
    w.units(answerHash256);
    return getBuffer();
}
