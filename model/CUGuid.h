// A GUID together with the status of the last RPC UUID call made on it.
#pragma once

#include "../platform/KdUuid.h"

#include <string>

class CUGuid : public kdwin::GUID
{
public:
    CUGuid();
    explicit CUGuid(const kdwin::GUID &guid);
    CUGuid(const CUGuid &) = default;
    CUGuid &operator=(const CUGuid &) = default;
    virtual ~CUGuid() = default;

    // Takes the 36-character text form; a bad text keeps the GUID and leaves
    // its code in status.
    kdwin::RPC_STATUS fromString(const std::u16string &text);
    std::u16string toString() const;
    bool isNil() const;
    bool sameGuid(const kdwin::GUID &other) const;

    kdwin::RPC_STATUS status;
};
