/*
 * Writes and reads the small tagged records that follow the entry count in a user's record; both
 * methods must keep the same field order.
 */
#include "CXRUserEntry.h"

#include "XRRecord.h"

using kdwin::HRESULT;

HRESULT CXRUserEntry::Export(CUBuffer &target) const
{
    if (!target.AppendValue<uint32_t>(Magic) || !target.AppendValue<int32_t>(Value1)
        || !target.AppendValue<int32_t>(Value2) || !target.AppendText(Text1)
        || !target.AppendText(Text2))
        return XRRecord::writeFailure();
    return 0;
}

HRESULT CXRUserEntry::Import(CUBuffer &source)
{
    return XRRecord::guarded([&]() -> HRESULT {
        if (XRRecord::readU32(source) != Magic)
            return XRRecord::BadArguments;
        // The fields go into locals first and are assigned only after the last read, so a failed
        // import leaves the entry as it was.
        const int32_t value1 = XRRecord::readI32(source);
        const int32_t value2 = XRRecord::readI32(source);
        std::u16string text1 = XRRecord::readText(source);
        std::u16string text2 = XRRecord::readText(source);
        Value1 = value1;
        Value2 = value2;
        Text1 = std::move(text1);
        Text2 = std::move(text2);
        return 0;
    });
}
