#include "KDRequestChangePassword.h"

KDRequestChangePassword::KDRequestChangePassword() : KDSocketStructure(Code) {}

char *KDRequestChangePassword::toByteArray()
{
    KD::Wire::Writer w = startMessage(164 + textBytes(oldPassword) + textBytes(password));
    if (!w.isValid())
        return nullptr;
    w.i32(userId);
    w.i32(static_cast<int32_t>(textBytes(oldPassword)));
    w.units(oldPassword);
    w.i32(static_cast<int32_t>(textBytes(password)));
    w.units(password);
    return getBuffer();
}

int KDRequestChangePassword::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    if (!r.has(4))
        return PARSE_TOO_SHORT;
    const int32_t readUserId = r.i32();
    std::u16string readOldPassword;
    if (!r.sizedUnits(readOldPassword))
        return PARSE_TOO_SHORT;
    std::u16string readPassword;
    if (!r.sizedUnits(readPassword))
        return PARSE_TOO_SHORT;
    userId = readUserId;
    oldPassword = std::move(readOldPassword);
    password = std::move(readPassword);
    return PARSE_OK;
}
