/*
 * Acquires and releases a CryptoAPI context held in hProv, where 0 means none. The constructor and
 * destructor go through the same Acquire and Release that callers may use in between, and failures
 * are logged and returned as an HRESULT.
 */
#include "CUCryptProv.h"

#include "KDLogLine.h"
#include "KdPlatform.h"

using namespace kdwin;

CUCryptProv::CUCryptProv(int provType, const char16_t *container, const char16_t *provider)
{
    Acquire(provType, container, provider);
}

CUCryptProv::~CUCryptProv()
{
    Release();
}

HRESULT CUCryptProv::Acquire(int provType, const char16_t *container, const char16_t *provider)
{
    // Acquiring over a held context would lose it for good.
    if (hProv)
        Release();
    const DWORD type = static_cast<DWORD>(provType);
    HCRYPTPROV acquired = 0;
    // Only NTE_BAD_KEYSET leads to the second attempt; another error ends here.
    if (!CryptAcquireContextW(&acquired, container, provider, type, CRYPT_VERIFYCONTEXT)
        && (GetLastError() != NTE_BAD_KEYSET
            || !CryptAcquireContextW(&acquired, container, provider, type, CRYPT_NEWKEYSET))) {
        // Saved before logging and put back after it, so the caller still finds the provider's
        // error.
        const DWORD error = GetLastError();
        KDLogLine::fatal() << "CryptAcquireContext failed: " << error;
        SetLastError(error);
        return hresultFromError(error);
    }
    hProv = acquired;
    return S_OK;
}

HRESULT CUCryptProv::Release()
{
    if (!hProv)
        return S_OK;
    if (!CryptReleaseContext(hProv, 0)) {
        const DWORD error = GetLastError();
        KDLogLine::fatal() << "CryptReleaseContext failed: " << error;
        SetLastError(error);
        return hresultFromError(error);
    }
    hProv = 0;
    return S_OK;
}
