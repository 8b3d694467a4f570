// Holder of one open registry key, closed when the holder ends.
#pragma once

#include "../platform/KdRegistry.h"

#include <string>

class CUBuffer;

class CURegKey
{
public:
    CURegKey() = default;
    ~CURegKey();
    CURegKey(const CURegKey &) = delete;
    CURegKey &operator=(const CURegKey &) = delete;

    // Opens root\subKey for reading in the view given (KEY_WOW64_32KEY,
    // KEY_WOW64_64KEY or 0), closing any key held before. The Windows error is
    // also left as the thread's last error.
    kdwin::HRESULT Open(kdwin::HKEY root, const std::u16string &subKey, kdwin::REGSAM viewFlags);
    // The value's bytes, whatever its type; a value of 0 bytes is refused
    // with 0x8007000D.
    kdwin::HRESULT QueryValue(const std::u16string &valueName, CUBuffer &out);
    void Close();

    kdwin::HKEY handle() const { return key; }

private:
    kdwin::HKEY key = nullptr;
};
