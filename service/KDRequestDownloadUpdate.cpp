#include "KDRequestDownloadUpdate.h"

KDRequestDownloadUpdate::KDRequestDownloadUpdate() : KDSocketStructure(Code) {}

char *KDRequestDownloadUpdate::toByteArray()
{
    KD::Wire::Writer w = startMessage(153);
    if (!w.isValid())
        return nullptr;
    w.u8(flag);
    return getBuffer();
}

int KDRequestDownloadUpdate::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    if (!r.has(1))
        return PARSE_TOO_SHORT;
    const uint8_t readFlag = r.u8();
    flag = readFlag;
    return PARSE_OK;
}
