#include "KDRequestChangeUserName.h"

KDRequestChangeUserName::KDRequestChangeUserName() : KDSocketStructure(Code) {}

char *KDRequestChangeUserName::toByteArray()
{
    KD::Wire::Writer w = startMessage(160 + textBytes(name));
    if (!w.isValid())
        return nullptr;
    w.i32(userId);
    w.i32(static_cast<int32_t>(textBytes(name)));
    w.units(name);
    return getBuffer();
}

int KDRequestChangeUserName::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    if (!r.has(4))
        return PARSE_TOO_SHORT;
    const int32_t readUserId = r.i32();
    std::u16string readName;
    if (!r.sizedUnits(readName))
        return PARSE_TOO_SHORT;
    userId = readUserId;
    name = std::move(readName);
    return PARSE_OK;
}
