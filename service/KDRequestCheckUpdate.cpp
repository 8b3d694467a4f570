#include "KDRequestCheckUpdate.h"

KDRequestCheckUpdate::KDRequestCheckUpdate() : KDSocketStructure(Code) {}

char *KDRequestCheckUpdate::toByteArray()
{
    KD::Wire::Writer w = startMessage(153);
    if (!w.isValid())
        return nullptr;
    w.u8(mode);
    return getBuffer();
}

int KDRequestCheckUpdate::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    if (!r.has(1))
        return PARSE_TOO_SHORT;
    const uint8_t readMode = r.u8();
    mode = readMode;
    return PARSE_OK;
}
