/*
 * Computes hash values through CryptoAPI, holding one provider context and one hash handle. Create
 * prepares both, Buffer feeds the data and reads the value, and Close gives both up. The hash
 * belongs to the context, so it is destroyed before the context is released.
 */
#include "CHash.h"

#include "KDLogLine.h"
#include "KdPlatform.h"

using namespace kdwin;

namespace {
constexpr DWORD kErrorInvalidState = 5023;
constexpr DWORD kErrorBadVerifyContext = 537;
constexpr DWORD kErrorCreateHashFailed = 1631;

// Logs a failed CryptoAPI call and gives its result code, keeping the last
// error for the caller.
HRESULT failedCall(const char *call)
{
    // Read before logging, which may itself change the last error.
    const DWORD error = GetLastError();
    KDLogLine::fatal() << call << " failed: " << error;
    SetLastError(error);
    return hresultFromError(error);
}
} // namespace

CHash::CHash() : CUCryptProv(static_cast<int>(PROV_RSA_FULL), nullptr, nullptr) {}

CHash::~CHash()
{
    Close();
}

HRESULT CHash::Create(ALG_ID algorithm)
{
    if (algorithm == 0) {
        Close();
        return S_OK;
    }
    // Also destroys the hash of an earlier Create while its context still exists.
    const HRESULT acquired = AcquireProvider(static_cast<int>(PROV_RSA_FULL));
    if (FAILED(acquired)) {
        SetLastError(ERROR_NOT_SAME_DEVICE);
        return acquired;
    }
    // Must come before hProv takes the new context, or the handle of the first one would be lost.
    Release();
    HCRYPTPROV aes = 0;
    if (!CryptAcquireContextW(&aes, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) {
        failedCall("CryptAcquireContext");
        SetLastError(kErrorBadVerifyContext);
        return hresultFromError(kErrorBadVerifyContext);
    }
    hProv = aes;
    if (!CryptCreateHash(hProv, algorithm, 0, 0, &hHash)) {
        hHash = 0;
        failedCall("CryptCreateHash");
        // Callers see this fixed code; the error CryptoAPI gave is in the log.
        SetLastError(kErrorCreateHashFailed);
        return hresultFromError(kErrorCreateHashFailed);
    }
    return S_OK;
}

HRESULT CHash::AcquireProvider(int provType)
{
    destroyHash();
    return Acquire(provType, nullptr, nullptr);
}

HRESULT CHash::Buffer(const CUBuffer *data, CUBuffer &out, const CUBuffer *secondData)
{
    if (!hProv || !hHash)
        return hresultFromError(kErrorInvalidState);
    // Data passed in two calls hashes like one joined text: "ab" then "c" gives the value of
    // "abc".
    if (!CryptHashData(hHash, CUBuffer::GetData(data), CUBuffer::GetSize(data), 0))
        return failedCall("CryptHashData");
    if (secondData
        && !CryptHashData(hHash, CUBuffer::GetData(secondData), CUBuffer::GetSize(secondData), 0))
        return failedCall("CryptHashData");
    // The first query, without a buffer, gives the length, 32 for SHA-256, so out fits whatever
    // algorithm Create was given.
    DWORD length = 0;
    if (!CryptGetHashParam(hHash, HP_HASHVAL, nullptr, &length, 0))
        return failedCall("CryptGetHashParam");
    if (!out.SetSize(length))
        return E_OUTOFMEMORY;
    if (!CryptGetHashParam(hHash, HP_HASHVAL, out.GetData(), &length, 0))
        return failedCall("CryptGetHashParam");
    return S_OK;
}

ALG_ID CHash::GetAlgId() const
{
    if (!hHash)
        return 0;
    BYTE value[4] = {};
    DWORD length = sizeof value;
    if (!CryptGetHashParam(hHash, HP_ALGID, value, &length, 0) || length != sizeof value)
        return 0;
    // The bytes come lowest first: 0C 80 00 00 gives 0x800C, the identifier of SHA-256.
    return ALG_ID(value[0]) | ALG_ID(value[1]) << 8 | ALG_ID(value[2]) << 16
           | ALG_ID(value[3]) << 24;
}

void CHash::Close()
{
    destroyHash();
    Release();
}

void CHash::destroyHash()
{
    if (!hHash)
        return;
    // The handle is gone for this object whatever the answer.
    if (!CryptDestroyHash(hHash))
        failedCall("CryptDestroyHash");
    hHash = 0;
}
