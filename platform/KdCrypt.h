// CryptoAPI stand-in: provider contexts, SHA-1 and SHA-256 hash objects and
// the Base64 text form, with the Windows error numbers and measuring calls the
// program's wrappers rely on. The stand-in keeps no key containers and makes
// no keys; every context is an empty one.
#pragma once

#include "KdWinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kdwin {

using HCRYPTPROV = uintptr_t;
using HCRYPTHASH = uintptr_t;
using HCRYPTKEY = uintptr_t;

constexpr DWORD PROV_RSA_FULL = 1;
constexpr DWORD PROV_RSA_AES = 24;

constexpr DWORD CRYPT_NEWKEYSET = 0x8;
constexpr DWORD CRYPT_VERIFYCONTEXT = 0xF0000000u;

constexpr ALG_ID CALG_SHA1 = 0x8004;
constexpr ALG_ID CALG_SHA_256 = 0x800C;

constexpr DWORD HP_ALGID = 1;
constexpr DWORD HP_HASHVAL = 2;
constexpr DWORD HP_HASHSIZE = 4;

constexpr DWORD CRYPT_STRING_BASE64 = 0x1;
constexpr DWORD CRYPT_STRING_NOCRLF = 0x40000000u;

// CryptoAPI errors are result codes; as last errors they keep that value.
constexpr DWORD NTE_BAD_UID = 0x80090001u;
constexpr DWORD NTE_BAD_HASH = 0x80090002u;
constexpr DWORD NTE_BAD_KEY = 0x80090003u;
constexpr DWORD NTE_BAD_ALGID = 0x80090008u;
constexpr DWORD NTE_BAD_FLAGS = 0x80090009u;
constexpr DWORD NTE_BAD_TYPE = 0x8009000Au;
constexpr DWORD NTE_BAD_HASH_STATE = 0x8009000Bu;
constexpr DWORD NTE_BAD_PROV_TYPE = 0x80090014u;
constexpr DWORD NTE_BAD_KEYSET = 0x80090016u;

// Only CRYPT_VERIFYCONTEXT and CRYPT_NEWKEYSET open a context: without them
// an existing container would have to be opened, and there are none
// (NTE_BAD_KEYSET). Container and provider names are accepted and unused.
BOOL CryptAcquireContextW(HCRYPTPROV *prov, const char16_t *container, const char16_t *provider,
                          DWORD provType, DWORD flags);
BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD flags);

// SHA-1 on any context; SHA-256 only on a PROV_RSA_AES context, as the
// Windows RSA full provider does not offer it. No keys: key must be 0.
BOOL CryptCreateHash(HCRYPTPROV prov, ALG_ID algorithm, HCRYPTKEY key, DWORD flags,
                     HCRYPTHASH *hash);
// Fails with NTE_BAD_HASH_STATE once the value was read.
BOOL CryptHashData(HCRYPTHASH hash, const BYTE *data, DWORD length, DWORD flags);
// Null data asks for the size; a buffer too small gives ERROR_MORE_DATA and
// the size needed. Reading HP_HASHVAL closes the hash to further data.
BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD param, BYTE *data, DWORD *length, DWORD flags);
BOOL CryptDestroyHash(HCRYPTHASH hash);

// CRYPT_STRING_BASE64, optionally with CRYPT_STRING_NOCRLF. Without it the
// text is cut into lines of 64 characters, each ending with CR LF. A null
// text measures: *length becomes the characters needed including the NUL;
// a filled text reports its characters without the NUL.
BOOL CryptBinaryToStringW(const BYTE *binary, DWORD binaryLength, DWORD flags, char16_t *text,
                          DWORD *length);
// CRYPT_STRING_BASE64; blanks, tabs, CR and LF are skipped. A length of 0
// means the text ends at its NUL. Anything not Base64 gives ERROR_INVALID_DATA.
// skipped and usedFlags may be null.
BOOL CryptStringToBinaryW(const char16_t *text, DWORD textLength, DWORD flags, BYTE *binary,
                          DWORD *binaryLength, DWORD *skipped, DWORD *usedFlags);

namespace testing {

enum class CryptCall {
    AcquireContext,
    ReleaseContext,
    CreateHash,
    HashData,
    GetHashParam,
    DestroyHash,
    BinaryToString,
    StringToBinary,
};

// A failure to force on a coming call. Each fault fires once.
struct CryptFault
{
    CryptCall call;
    DWORD error = 0;         // last error of the failed call
    DWORD provType = 0;      // AcquireContext only: the type it waits for, 0 any
    unsigned skip = 0;       // matching calls that still run normally first
    bool zeroLength = false; // measuring calls: succeed, reporting a length of 0
};
void addCryptFault(const CryptFault &fault);
void clearCryptFaults();

// Arguments of the latest CryptAcquireContextW calls (at most 32) since the
// last take.
struct AcquireCall
{
    DWORD provType;
    DWORD flags;
    bool hasContainer;
    std::u16string container;
    bool hasProvider;
    std::u16string provider;
};
std::vector<AcquireCall> takeAcquireCalls();

// Handles handed out and not yet released or destroyed.
int liveCryptContexts();
int liveCryptHashes();

} // namespace testing
} // namespace kdwin
