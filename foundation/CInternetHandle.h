// Owner of one WinINet handle: the handle is closed exactly once, when the
// owner is closed or destroyed, so every return path of a request releases
// its session, connection and request.
#pragma once

#include "../platform/KdWinInet.h"

class CInternetHandle
{
public:
    CInternetHandle() = default;
    explicit CInternetHandle(kdwin::HINTERNET handle) : handle(handle) {}
    CInternetHandle(const CInternetHandle &) = delete;
    CInternetHandle &operator=(const CInternetHandle &) = delete;

    virtual ~CInternetHandle();
    virtual kdwin::HINTERNET Get() const { return handle; }
    virtual void Close();
    // Takes over the other owner's handle; the other owner is left empty so
    // that only this one closes it. A handle held before is closed first.
    virtual void Attach(CInternetHandle &other);

    CInternetHandle &operator=(kdwin::HINTERNET value);
    explicit operator bool() const { return handle != nullptr; }

private:
    kdwin::HINTERNET handle = nullptr;
};
