// Terminal-services sessions of the local machine (WTSEnumerateSessionsW,
// WTSQuerySessionInformationW).
//
// Key read from <root>/system.json:
//   "sessions": [{"id": 1, "state": "active", "user": "alice", "station": "Console"}, ...]
//       The machine's sessions in this order. "id" is required; "state" is a
//       WTS state number or its name without the "WTS" prefix ("active",
//       "disconnected", ...; default "active"); "user" defaults to no user and
//       "station" to "Console".
// Without it the machine has one active console session, id 1, owned by the
// user of this process (see KdAccounts.h).
#pragma once

#include "KdHandle.h"
#include "KdWinTypes.h"

#include <string>
#include <vector>

namespace kdwin {

enum WTS_CONNECTSTATE_CLASS {
    WTSActive,
    WTSConnected,
    WTSConnectQuery,
    WTSShadow,
    WTSDisconnected,
    WTSIdle,
    WTSListen,
    WTSReset,
    WTSDown,
    WTSInit
};

enum WTS_INFO_CLASS {
    WTSInitialProgram,
    WTSApplicationName,
    WTSWorkingDirectory,
    WTSOEMId,
    WTSSessionId,
    WTSUserName,
    WTSWinStationName,
    WTSDomainName,
    WTSConnectState
};

struct WTS_SESSION_INFOW
{
    DWORD SessionId;
    WCHAR *pWinStationName;
    WTS_CONNECTSTATE_CLASS State;
};

// The local server; no other server is known.
inline const HANDLE WTS_CURRENT_SERVER_HANDLE = nullptr;

constexpr DWORD ERROR_CTX_WINSTATION_NOT_FOUND = 7022;

// version must be 1 and reserved 0. The list is released with WTSFreeMemory.
BOOL WTSEnumerateSessionsW(HANDLE server, DWORD reserved, DWORD version,
                           WTS_SESSION_INFOW **sessionInfo, DWORD *count);
// Only WTSUserName is answered: the session's user, an empty text when it has
// none. bytesReturned counts the NUL.
BOOL WTSQuerySessionInformationW(HANDLE server, DWORD sessionId, WTS_INFO_CLASS infoClass,
                                 WCHAR **buffer, DWORD *bytesReturned);
void WTSFreeMemory(void *memory);

// The files the answers of the two session calls above and of GetUserNameW
// are read from, as native paths: system.json under the current root and the
// passwd database. While none of them changes, neither do those answers.
std::vector<std::string> sessionSourceFiles();

} // namespace kdwin
