// Owner of one CryptoAPI provider context. The context is released when the
// object ends, so a caller never has to pair acquisitions and releases.
#pragma once

#include "../platform/KdCrypt.h"
#include "../platform/KdWinTypes.h"

class CUCryptProv
{
public:
    // Acquires at once; a failure only leaves the object without a context.
    CUCryptProv(int provType, const char16_t *container, const char16_t *provider);
    virtual ~CUCryptProv();
    CUCryptProv(const CUCryptProv &) = delete;
    CUCryptProv &operator=(const CUCryptProv &) = delete;

    // A verify context; when the key set is missing, a new key set of the
    // same container and provider. A context held before is released first.
    kdwin::HRESULT Acquire(int provType, const char16_t *container, const char16_t *provider);
    // Keeps the handle when the release fails, so it can be tried again.
    kdwin::HRESULT Release();

    kdwin::HCRYPTPROV GetProvider() const { return hProv; }

protected:
    kdwin::HCRYPTPROV hProv = 0;
};
