// The user this process runs as, and the machine's local accounts
// (NetQueryDisplayInformation, GetUserNameW).
//
// Keys read from <root>/system.json:
//   "user": {"name": "alice", "uid": 1001}
//       The Windows user of this process. Every process of this process's own
//       Linux uid is shown as that user: token SID, default session and
//       GetUserNameW. Either member may be left out. A demo run as root uses
//       it to look like an ordinary account.
//   "accounts": [{"name": "alice", "fullName": "Alice", "comment": "", "uid": 1001,
//                 "disabled": false}, ...]
//       Replaces the accounts of the passwd database; "name" and "uid" are
//       required, the rest optional.
// Without them the accounts are the passwd entries with a uid from 1000 to
// 59999, disabled when their shell is nologin or false; RID = uid.
#pragma once

#include "KdWinTypes.h"

#include <string>
#include <sys/types.h>

namespace kdwin {

using NET_API_STATUS = DWORD;
constexpr NET_API_STATUS NERR_Success = 0;
constexpr DWORD ERROR_BAD_NETPATH = 53;
constexpr DWORD ERROR_INVALID_LEVEL = 124;
constexpr DWORD MAX_PREFERRED_LENGTH = 0xFFFFFFFFu;

constexpr DWORD UF_SCRIPT = 0x0001;
constexpr DWORD UF_ACCOUNTDISABLE = 0x0002;
constexpr DWORD UF_NORMAL_ACCOUNT = 0x0200;

// Level 1 entry. The texts live in the same buffer as the entries.
struct NET_DISPLAY_USER
{
    WCHAR *usri1_name;
    WCHAR *usri1_comment;
    DWORD usri1_flags;
    WCHAR *usri1_full_name;
    DWORD usri1_user_id;
    DWORD usri1_next_index;
};

// Local accounts from index on, at most 100 per call (as Windows caps them),
// ERROR_MORE_DATA while more follow. Only level 1 and the local machine (null
// or empty server) are known; the preferred length is not used. The buffer is
// released with NetApiBufferFree; it is null when no entry is returned.
NET_API_STATUS NetQueryDisplayInformation(const WCHAR *serverName, DWORD level, DWORD index,
                                          DWORD entriesRequested, DWORD preferredMaximumLength,
                                          DWORD *returnedEntryCount, void **sortedBuffer);
NET_API_STATUS NetApiBufferFree(void *buffer);

// size: characters of the buffer, NUL included; receives the characters
// written or, with ERROR_INSUFFICIENT_BUFFER, the characters needed.
BOOL GetUserNameW(WCHAR *buffer, DWORD *size);

// The uid under which Windows sees a process of the given Linux uid.
uid_t windowsUid(uid_t linuxUid);
// The Windows user of this process; empty when the name cannot be found.
std::u16string currentUserName();

namespace testing {
// How many times the passwd database was enumerated.
int passwdReads();
} // namespace testing

} // namespace kdwin
