#include "KDRequestChangeStatistic.h"

KDRequestChangeStatistic::KDRequestChangeStatistic() : KDSocketStructure(Code) {}

char *KDRequestChangeStatistic::toByteArray()
{
    KD::Wire::Writer w = startMessage(153);
    if (!w.isValid())
        return nullptr;
    w.u8(allowStatistic);
    return getBuffer();
}

int KDRequestChangeStatistic::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    if (!r.has(1))
        return PARSE_TOO_SHORT;
    const uint8_t readAllowStatistic = r.u8();
    allowStatistic = readAllowStatistic;
    return PARSE_OK;
}
