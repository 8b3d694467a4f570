// Helpers shared by the model's tests.
#pragma once

#include "CUBuffer.h"
#include "KdWinTypes.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace modeltest {

inline std::vector<uint8_t> bytesOf(const CUBuffer &b)
{
    return b.GetSize() ? std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize())
                       : std::vector<uint8_t>();
}

inline CUBuffer bufferOf(const std::vector<uint8_t> &bytes, size_t count)
{
    CUBuffer b;
    if (count > 0)
        b.Append(bytes.data(), static_cast<uint32_t>(count));
    return b;
}

inline CUBuffer bufferOf(const std::vector<uint8_t> &bytes)
{
    return bufferOf(bytes, bytes.size());
}

inline uint32_t code(kdwin::HRESULT hr)
{
    return static_cast<uint32_t>(hr);
}

template<typename T>
std::vector<uint8_t> exported(T &object)
{
    CUBuffer b;
    EXPECT_EQ(object.Export(b), 0);
    return bytesOf(b);
}

// Reads every prefix of record shorter than the whole with a fresh object:
// each read must fail with the code expected for that length, and nothing may
// be read from outside the prefix (the sanitizer build checks that). The whole
// record must read with 0 and leave the cursor at its end.
template<typename Import, typename Expected>
void sweepPrefixes(const std::vector<uint8_t> &record, Import importFresh, Expected expectedFor)
{
    for (size_t n = 0; n < record.size(); ++n) {
        CUBuffer prefix = bufferOf(record, n);
        EXPECT_EQ(code(importFresh(prefix)), code(expectedFor(n))) << "prefix of " << n;
    }
    CUBuffer whole = bufferOf(record);
    EXPECT_EQ(importFresh(whole), 0);
    EXPECT_EQ(whole.GetCursor(), record.size());
}

constexpr kdwin::HRESULT InvalidData = static_cast<kdwin::HRESULT>(0x8007000Du);
constexpr kdwin::HRESULT BadArguments = static_cast<kdwin::HRESULT>(0x800700A0u);
constexpr kdwin::HRESULT BadFormat = static_cast<kdwin::HRESULT>(0x8007000Bu);

} // namespace modeltest
