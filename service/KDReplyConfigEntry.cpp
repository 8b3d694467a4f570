/*
 * Packs five texts and a flag byte as six 32-bit lengths, then the texts in the order of their
 * lengths, then the flag. The parser checks the sum of all lengths before it changes a member.
 */
#include "KDReplyConfigEntry.h"

KDReplyConfigEntry::KDReplyConfigEntry() : KDSocketStructure(Code) {}

int KDReplyConfigEntry::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int parsed = startParse(data, count, r);
    if (parsed != PARSE_OK)
        return parsed;
    if (!r.has(24))
        return PARSE_TOO_SHORT;
    uint32_t lengths[5];
    uint64_t textTotal = 0;
    for (uint32_t &length : lengths) {
        length = r.u32();
        textTotal += length;
    }
    // A length of 0 is accepted and leaves allowStatistic as it was; with a length of 3, the last
    // two bytes stay unread.
    const uint32_t flagBytes = r.u32();
    if (!r.has(textTotal + flagBytes))
        return PARSE_TOO_SHORT;
    question = r.units(lengths[0]);
    answerHash = r.units(lengths[1]);
    answerHash256 = r.units(lengths[2]);
    answerSalt = r.units(lengths[3]);
    email = r.units(lengths[4]);
    // Flags beyond the first belong to later versions of the service.
    if (flagBytes >= 1)
        allowStatistic = r.u8();
    return PARSE_OK;
}

char *KDReplyConfigEntry::toByteArray()
{
    const std::u16string *texts[] = {&question, &answerHash, &answerHash256, &answerSalt, &email};
    // 152 bytes ahead of the body, 24 bytes of lengths and 1 flag byte.
    uint64_t total = 177;
    for (const std::u16string *text : texts)
        total += textBytes(*text);
    KD::Wire::Writer w = startMessage(total);
    if (!w.isValid())
        return nullptr;
    for (const std::u16string *text : texts)
        w.u32(static_cast<uint32_t>(textBytes(*text)));
    w.u32(1);
    for (const std::u16string *text : texts)
        w.units(*text);
    w.u8(allowStatistic);
    return getBuffer();
}
