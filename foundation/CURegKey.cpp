/*
 * Opens a registry key for reading and fetches its values as raw bytes. Open must succeed before
 * QueryValue is used; opening again closes the earlier key, and Close may be repeated.
 */
#include "CURegKey.h"

#include "CUBuffer.h"
#include "KdPlatform.h"

using namespace kdwin;

CURegKey::~CURegKey()
{
    Close();
}

HRESULT CURegKey::Open(HKEY root, const std::u16string &subKey, REGSAM viewFlags)
{
    Close();
    const LSTATUS status = RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ | viewFlags, &key);
    // Registry functions return their error without setting the last error, so it is copied here,
    // success included.
    SetLastError(static_cast<DWORD>(status));
    if (status != static_cast<LSTATUS>(ERROR_SUCCESS)) {
        // Leaves nothing for Close to release after a failed open.
        key = nullptr;
        return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
    }
    return S_OK;
}

HRESULT CURegKey::QueryValue(const std::u16string &valueName, CUBuffer &out)
{
    // Emptied first, so that every failure below hands back an empty buffer.
    out.Free();
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr, nullptr, &size);
    if (status != static_cast<LSTATUS>(ERROR_SUCCESS))
        return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
    if (size == 0)
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    if (!out.SetSize(size))
        return hresultFromLastError();
    status = RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr, out.GetData(), &size);
    if (status != static_cast<LSTATUS>(ERROR_SUCCESS)) {
        out.Free();
        return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
    }
    // The value may have shrunk between the two calls.
    out.SetSize(size);
    return S_OK;
}

void CURegKey::Close()
{
    if (key) {
        RegCloseKey(key);
        key = nullptr;
    }
}
