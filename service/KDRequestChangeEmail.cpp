#include "KDRequestChangeEmail.h"

KDRequestChangeEmail::KDRequestChangeEmail() : KDSocketStructure(Code) {}

char *KDRequestChangeEmail::toByteArray()
{
    KD::Wire::Writer w = startMessage(156 + textBytes(email));
    if (!w.isValid())
        return nullptr;
    w.i32(static_cast<int32_t>(textBytes(email)));
    w.units(email);
    return getBuffer();
}

int KDRequestChangeEmail::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    std::u16string readEmail;
    if (!r.sizedUnits(readEmail))
        return PARSE_TOO_SHORT;
    email = std::move(readEmail);
    return PARSE_OK;
}
