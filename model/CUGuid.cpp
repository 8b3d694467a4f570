/*
 * Passes the object itself, as its GUID base, to the platform's UUID calls; construction and
 * parsing leave their result in status, while the const queries do not change it.
 */
#include "CUGuid.h"

CUGuid::CUGuid() : kdwin::GUID()
{
    status = kdwin::UuidCreateNil(this);
}

CUGuid::CUGuid(const kdwin::GUID &guid) : kdwin::GUID(guid), status(kdwin::RPC_S_OK) {}

kdwin::RPC_STATUS CUGuid::fromString(const std::u16string &text)
{
    status = kdwin::UuidFromString(text, this);
    return status;
}

std::u16string CUGuid::toString() const
{
    std::u16string text;
    kdwin::UuidToString(this, text);
    return text;
}

bool CUGuid::isNil() const
{
    return kdwin::UuidIsNil(this, nullptr) != 0;
}

bool CUGuid::sameGuid(const kdwin::GUID &other) const
{
    return kdwin::UuidEqual(this, &other, nullptr) != 0;
}
