/*
 * Closes the held WinINet handle on destruction, on reassignment and before a takeover, nulling
 * the member so that a second Close does nothing.
 */
#include "CInternetHandle.h"

CInternetHandle::~CInternetHandle()
{
    Close();
}

void CInternetHandle::Close()
{
    if (handle) {
        kdwin::InternetCloseHandle(handle);
        handle = nullptr;
    }
}

void CInternetHandle::Attach(CInternetHandle &other)
{
    if (&other == this)
        return;
    Close();
    handle = other.handle;
    other.handle = nullptr;
}

CInternetHandle &CInternetHandle::operator=(kdwin::HINTERNET value)
{
    // Assigning the handle already held must not close it.
    if (value != handle) {
        Close();
        handle = value;
    }
    return *this;
}
