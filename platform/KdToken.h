// Process tokens and security identifiers (OpenProcessToken,
// GetTokenInformation, ConvertSidToStringSidW) and the LocalAlloc memory that
// these calls and their callers share.
//
// A token's user is the Windows uid of its process (KdAccounts.h), written as
// the SID of KdSid.h. A SID in memory has the Windows binary layout: revision
// 1, the count of sub-authorities, a 6-byte big-endian authority, then the
// sub-authorities as 32-bit little-endian values.
#pragma once

#include "KdHandle.h"
#include "KdWinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kdwin {

using PSID = void *;

constexpr DWORD TOKEN_QUERY = 0x0008;

enum TOKEN_INFORMATION_CLASS { TokenUser = 1 };

struct SID_AND_ATTRIBUTES
{
    PSID Sid;
    DWORD Attributes;
};

struct TOKEN_USER
{
    SID_AND_ATTRIBUTES User;
};

// The process handle needs PROCESS_QUERY_INFORMATION or
// PROCESS_QUERY_LIMITED_INFORMATION; the token is closed with CloseHandle.
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE *token);
// Only TokenUser is answered: a TOKEN_USER whose SID follows it in the same
// buffer. A null or short buffer fails with ERROR_INSUFFICIENT_BUFFER and sets
// *returnLength to the size needed.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, void *info, DWORD length,
                         DWORD *returnLength);
// "S-1-5-..." in memory from LocalAlloc; ERROR_INVALID_SID for a SID that is
// not of revision 1 or has more than 15 sub-authorities.
BOOL ConvertSidToStringSidW(PSID sid, WCHAR **stringSid);

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
void *LocalAlloc(UINT flags, std::size_t bytes);
// Null on success, as on Windows.
void *LocalFree(void *memory);

namespace detail {
// The binary form of a "S-R-A-s1-...-sn" text; empty when the text is no SID.
std::vector<BYTE> sidFromString(const std::u16string &text);
} // namespace detail

} // namespace kdwin
