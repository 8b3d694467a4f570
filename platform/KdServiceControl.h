// Service Control Manager of the local machine (OpenSCManagerW, OpenServiceW,
// QueryServiceStatusEx) and the writer through which a service publishes its
// state.
//
// A service exists while <root>/services/<name>.json does (name in lower
// case: service names are compared without regard to case). The file holds
// {"state": n, "pid": p}: a state other than SERVICE_STOPPED counts only while
// process p lives; once it is gone the service reads as stopped.
#pragma once

#include "KdWinTypes.h"

#include <QString>
#include <QtGlobal>

namespace kdwin {

struct ServiceObject;
using SC_HANDLE = ServiceObject *;

constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_DATABASE_DOES_NOT_EXIST = 1065;

constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
constexpr DWORD SC_MANAGER_ENUMERATE_SERVICE = 0x0004;
constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;

constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x00000010;
constexpr DWORD SERVICE_STOPPED = 1;
constexpr DWORD SERVICE_START_PENDING = 2;
constexpr DWORD SERVICE_STOP_PENDING = 3;
constexpr DWORD SERVICE_RUNNING = 4;
constexpr DWORD SERVICE_CONTINUE_PENDING = 5;
constexpr DWORD SERVICE_PAUSE_PENDING = 6;
constexpr DWORD SERVICE_PAUSED = 7;
constexpr DWORD SERVICE_ACCEPT_STOP = 0x00000001;

enum SC_STATUS_TYPE { SC_STATUS_PROCESS_INFO = 0 };

struct SERVICE_STATUS_PROCESS
{
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
    DWORD dwProcessId;
    DWORD dwServiceFlags;
};
static_assert(sizeof(SERVICE_STATUS_PROCESS) == 36, "SERVICE_STATUS_PROCESS layout");

// machineName null or empty (this machine); databaseName null or "ServicesActive".
SC_HANDLE OpenSCManagerW(const WCHAR *machineName, const WCHAR *databaseName, DWORD desiredAccess);
// ERROR_SERVICE_DOES_NOT_EXIST (1060) when no state is published under the name.
SC_HANDLE OpenServiceW(SC_HANDLE manager, const WCHAR *serviceName, DWORD desiredAccess);
// Reads the published state now; needs SERVICE_QUERY_STATUS and a buffer of
// at least 36 bytes (else ERROR_INSUFFICIENT_BUFFER with *bytesNeeded set).
// ERROR_INVALID_DATA when the state file is unreadable.
BOOL QueryServiceStatusEx(SC_HANDLE service, SC_STATUS_TYPE infoLevel, BYTE *buffer,
                          DWORD bufferSize, DWORD *bytesNeeded);
BOOL CloseServiceHandle(SC_HANDLE handle);

// Publishes a service's state (written whole, never half) so that the
// service control calls above see it; false when the name is no valid
// service name or the file cannot be written.
bool publishServiceState(const QString &serviceName, DWORD state, qint64 pid);
// The service no longer exists afterwards.
bool removeServiceState(const QString &serviceName);

} // namespace kdwin
