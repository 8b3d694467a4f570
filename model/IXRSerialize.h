// The one operation pair every configuration object shares with the
// filtering service: appending its tagged binary record to a buffer and
// reading one back at the buffer's read cursor.
#pragma once

#include "../platform/KdWinTypes.h"

class CUBuffer;

class IXRSerialize
{
public:
    virtual ~IXRSerialize() = default;
    // Appends the object's record at the end of target.
    virtual kdwin::HRESULT Export(CUBuffer &target) = 0;
    // Reads one record at the source's cursor and leaves the cursor behind it.
    virtual kdwin::HRESULT Import(CUBuffer &source) = 0;

protected:
    IXRSerialize() = default;
    IXRSerialize(const IXRSerialize &) = default;
    IXRSerialize &operator=(const IXRSerialize &) = default;
};
