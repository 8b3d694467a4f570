// A sub-record of a user. The interface attaches no meaning to its four
// fields and carries them unchanged.
#pragma once

#include "../platform/KdWinTypes.h"

#include <cstdint>
#include <string>

class CUBuffer;

class CXRUserEntry
{
public:
    static constexpr uint32_t Magic = 0x4FC91EA4;

    kdwin::HRESULT Export(CUBuffer &target) const;
    // A record cut short answers ERROR_INVALID_DATA.
    kdwin::HRESULT Import(CUBuffer &source);

    std::u16string Text1;
    std::u16string Text2;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
};
