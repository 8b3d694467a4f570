// Reading and writing the fields of the model's binary records.
//
// Records come from the service and are not trusted. Each class reads its
// record in an ImportUnsafe that returns the codes a reader answers on its
// own (a wrong magic moves the cursor 4 bytes and is returned), while a
// record that ends early, or cannot be read on at all, raises XRRecordFault.
// The fault passes through the readers of nested records, whose returned
// codes the outer readers may ignore, up to the outermost Import, which turns
// it into ERROR_INVALID_DATA. Nothing is ever sized from a count read off the
// wire: every element is read from bytes that are already there.
#pragma once

#include "../platform/KdWinTypes.h"
#include "CUBuffer.h"

#include <string>

namespace XRRecord {

constexpr kdwin::HRESULT BadArguments = static_cast<kdwin::HRESULT>(0x800700A0u);
constexpr kdwin::HRESULT BadFormat = static_cast<kdwin::HRESULT>(0x8007000Bu);
constexpr kdwin::HRESULT InvalidData = static_cast<kdwin::HRESULT>(0x8007000Du);
constexpr kdwin::HRESULT InsufficientBuffer = static_cast<kdwin::HRESULT>(0x8007007Au);

// Windows' ERROR_NOT_FOUND, the last error of a list type without a class.
constexpr kdwin::DWORD ErrorNotFound = 1168;

struct Fault
{
};

uint8_t readU8(CUBuffer &source);
uint16_t readU16(CUBuffer &source);
uint32_t readU32(CUBuffer &source);
int32_t readI32(CUBuffer &source);
std::u16string readText(CUBuffer &source);
// Reads a blob into target. A blob cut short raises Fault; its other
// failures (a wrong blob magic, no memory) are returned.
kdwin::HRESULT readBlob(CUBuffer &source, CUBuffer &target);

// Runs a reader and answers ERROR_INVALID_DATA for a fault raised inside it.
template<typename Reader>
kdwin::HRESULT guarded(Reader &&reader)
{
    try {
        return reader();
    } catch (const Fault &) {
        return InvalidData;
    }
}

// The code a failed append ends an export with.
kdwin::HRESULT writeFailure();

} // namespace XRRecord
