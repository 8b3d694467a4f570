#include "XRRecord.h"

#include "KdPlatform.h"

namespace XRRecord {

namespace {
template<typename T>
T readValue(CUBuffer &source)
{
    T value = 0;
    if (source.ReadValue(value) < 0)
        throw Fault();
    return value;
}
} // namespace

uint8_t readU8(CUBuffer &source)
{
    return readValue<uint8_t>(source);
}

uint16_t readU16(CUBuffer &source)
{
    return readValue<uint16_t>(source);
}

uint32_t readU32(CUBuffer &source)
{
    return readValue<uint32_t>(source);
}

int32_t readI32(CUBuffer &source)
{
    return readValue<int32_t>(source);
}

std::u16string readText(CUBuffer &source)
{
    std::u16string text;
    if (!source.ReadString(text))
        throw Fault();
    return text;
}

kdwin::HRESULT readBlob(CUBuffer &source, CUBuffer &target)
{
    const kdwin::HRESULT hr = target.Import(source);
    // E_FAIL is the buffer's answer to a blob that does not fit in what is left.
    if (hr == kdwin::E_FAIL)
        throw Fault();
    return hr;
}

kdwin::HRESULT writeFailure()
{
    return kdwin::hresultFromLastError();
}

} // namespace XRRecord
