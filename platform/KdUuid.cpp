/*
 * Creates, formats, parses and orders UUIDs. Creation and text go through QUuid, with the two
 * converters below as the bridge, while comparison works on the fields directly. UuidEqual and
 * UuidIsNil rest on UuidCompare, so all three read a null pointer as the nil UUID; the other calls
 * refuse a null UUID pointer with RPC_S_INVALID_ARG.
 */
#include "KdUuid.h"

#include <QString>
#include <QUuid>

namespace kdwin {

namespace {
const UUID kNil{};

// Copies field by field, so the two types need not share a memory layout.
void fromQUuid(const QUuid &q, UUID *uuid)
{
    uuid->Data1 = q.data1;
    uuid->Data2 = q.data2;
    uuid->Data3 = q.data3;
    for (int i = 0; i < 8; ++i)
        uuid->Data4[i] = q.data4[i];
}

QUuid toQUuid(const UUID &u)
{
    return QUuid(u.Data1, u.Data2, u.Data3, u.Data4[0], u.Data4[1], u.Data4[2], u.Data4[3],
                 u.Data4[4], u.Data4[5], u.Data4[6], u.Data4[7]);
}

bool isHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

template<typename T>
int order(T a, T b)
{
    // Compares instead of subtracting, so no difference can wrap or overflow.
    return a < b ? -1 : (a > b ? 1 : 0);
}
} // namespace

RPC_STATUS UuidCreate(UUID *uuid)
{
    if (!uuid)
        return RPC_S_INVALID_ARG;
    fromQUuid(QUuid::createUuid(), uuid);
    return RPC_S_OK;
}

RPC_STATUS UuidCreateNil(UUID *uuid)
{
    if (!uuid)
        return RPC_S_INVALID_ARG;
    *uuid = kNil;
    return RPC_S_OK;
}

RPC_STATUS UuidToString(const UUID *uuid, std::u16string &text)
{
    if (!uuid)
        return RPC_S_INVALID_ARG;
    // QUuid's WithoutBraces form is already lower case.
    text = toQUuid(*uuid).toString(QUuid::WithoutBraces).toStdU16String();
    return RPC_S_OK;
}

RPC_STATUS UuidFromString(const char16_t *text, UUID *uuid)
{
    if (!uuid)
        return RPC_S_INVALID_ARG;
    // A null text succeeds and gives the nil UUID, whereas an empty string reaches the other
    // overload and fails its length check.
    if (!text) {
        *uuid = kNil;
        return RPC_S_OK;
    }
    return UuidFromString(std::u16string(text), uuid);
}

RPC_STATUS UuidFromString(const std::u16string &text, UUID *uuid)
{
    if (!uuid)
        return RPC_S_INVALID_ARG;
    // QUuid would also take braces; the RPC form is exactly 36 characters.
    if (text.size() != 36)
        return RPC_S_INVALID_STRING_UUID;
    for (size_t i = 0; i < text.size(); ++i) {
        // These positions split the 36 characters into groups of 8, 4, 4, 4 and 12. A misplaced
        // dash or a non-hex character fails before *uuid is written.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != u'-' : !isHex(text[i]))
            return RPC_S_INVALID_STRING_UUID;
    }
    // QUuid reports bad text as a null UUID, which looks the same as a valid all-zero one; the
    // checks above have to come first to tell them apart.
    fromQUuid(QUuid::fromString(QString::fromStdU16String(text)), uuid);
    return RPC_S_OK;
}

int UuidCompare(const UUID *a, const UUID *b, RPC_STATUS *status)
{
    // Null arguments are valid here, so the status is RPC_S_OK in every case.
    if (status)
        *status = RPC_S_OK;
    const UUID &x = a ? *a : kNil;
    const UUID &y = b ? *b : kNil;
    // The first field that differs decides, and Data4 is compared byte by byte from index 0.
    if (int r = order(x.Data1, y.Data1))
        return r;
    if (int r = order(x.Data2, y.Data2))
        return r;
    if (int r = order(x.Data3, y.Data3))
        return r;
    for (int i = 0; i < 8; ++i)
        if (int r = order(x.Data4[i], y.Data4[i]))
            return r;
    return 0;
}

int UuidEqual(const UUID *a, const UUID *b, RPC_STATUS *status)
{
    return UuidCompare(a, b, status) == 0 ? TRUE : FALSE;
}

int UuidIsNil(const UUID *uuid, RPC_STATUS *status)
{
    // The null second argument stands for nil, so a null uuid also counts as nil and gives TRUE.
    return UuidCompare(uuid, nullptr, status) == 0 ? TRUE : FALSE;
}

} // namespace kdwin
