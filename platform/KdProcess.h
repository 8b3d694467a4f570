// Processes of the machine (Toolhelp snapshots, OpenProcess, TerminateProcess)
// and the system the program runs on (IsWow64Process, GetVersionExW).
//
// The real table is /proc. A process's executable name is the base name of
// /proc/<pid>/exe, else of its argv[0], else its comm (kernel threads): comm
// alone is cut at 15 characters and would miss longer names. A process's user
// is its effective uid, shown through the system.json "user" override (see
// KdAccounts.h). Terminating acts only on processes of this process's own
// effective uid, and never on a process that took the place of the one opened.
// Tests install a fake table instead.
#pragma once

#include "KdHandle.h"
#include "KdWinTypes.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace kdwin {

constexpr DWORD MAX_PATH = 260;
constexpr DWORD ERROR_BAD_LENGTH = 24;
constexpr DWORD ERROR_NOACCESS = 998;

constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;

constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;

// The layout of the 32-bit program: th32DefaultHeapID is 32 bits wide there,
// and callers set dwSize to 556.
struct PROCESSENTRY32W
{
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    uint32_t th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
};
static_assert(sizeof(PROCESSENTRY32W) == 556, "PROCESSENTRY32W of the 32-bit program");

// The list is taken when the snapshot is made; INVALID_HANDLE_VALUE on failure.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// Both fail with ERROR_NO_MORE_FILES after the last entry.
BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W *entry);
BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W *entry);

// Null on failure: ERROR_INVALID_PARAMETER when no such process runs,
// ERROR_ACCESS_DENIED for the terminate right on another user's process.
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
// Ends the process at once; Linux gives it no exit code of our choosing.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
// Waits for a process handle's process to end: WAIT_OBJECT_0 once it has
// ended (also when it ended before the call), WAIT_TIMEOUT when it still
// runs after the given time. WAIT_FAILED with ERROR_INVALID_HANDLE for a
// handle that is no process handle, and with ERROR_NOT_SUPPORTED for this
// process itself and for processes that no Linux process stands behind (a
// fake table's, or a start the launch hook recorded).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();

BOOL IsWow64Process(HANDLE process, BOOL *wow64Process);

// Linux facts that the Windows calls leave out, for checks that other local
// accounts must not steer: any account can give its process any name.
// The effective Linux uid of a running process (not the "user" override);
// false when it cannot be read.
bool processLinuxUid(DWORD processId, uid_t *uid);
// True when the process runs on this process's platform root: the root its
// environment names (KD_PLATFORM_ROOT, else XDG_DATA_HOME, else HOME, as
// platformRoot() derives it) is the current one. This process always does.
// False when its environment cannot be read, as for the processes of other
// accounts.
bool sharesPlatformRoot(DWORD processId);

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
struct OSVERSIONINFOW
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276, "OSVERSIONINFOW layout");
// Windows 10.0; dwOSVersionInfoSize must be sizeof(OSVERSIONINFOW).
BOOL GetVersionExW(OSVERSIONINFOW *info);

namespace detail {
// What a process handle stands for; the token calls read it.
struct ProcessObject : KernelObject
{
    DWORD pid = 0;
    DWORD access = 0;
    uid_t uid = 0;                    // Linux uid (effective)
    unsigned long long startTime = 0; // clock ticks after boot; tells a reused pid apart
    bool fake = false;
    bool real = true; // false when no Linux process stands behind it (fake or recorded)
    DWORD tokenError = 0;
};
// The process of a handle (the calling process for its pseudo handle); null
// with ERROR_INVALID_HANDLE when the handle is no process handle.
std::shared_ptr<ProcessObject> processFromHandle(HANDLE handle);
// A handle to a process that was just started (or recorded as started).
HANDLE handleForStartedProcess(DWORD pid, bool real);
} // namespace detail

namespace testing {

struct FakeProcess
{
    DWORD pid = 0;
    std::u16string exeFile;
    uid_t uid = 0; // Linux uid; the "user" override applies as for real ones
    DWORD parentPid = 0;
    DWORD openError = 0;            // OpenProcess fails with it
    DWORD tokenError = 0;           // OpenProcessToken fails with it
    DWORD terminateError = 0;       // TerminateProcess fails with it
    bool otherPlatformRoot = false; // it runs on another platform root
};

struct FakeProcessTable
{
    std::vector<FakeProcess> processes;
    DWORD snapshotError = 0; // CreateToolhelp32Snapshot fails with it
};

// Replaces /proc with the table; a terminated fake process leaves it.
void setFakeProcessTable(const FakeProcessTable &table);
void useRealProcessTable();
// The fake processes still running.
std::vector<FakeProcess> fakeProcesses();
// How many process snapshots were taken in this process (real or fake).
int snapshotCount();

class ScopedFakeProcessTable
{
public:
    explicit ScopedFakeProcessTable(const FakeProcessTable &table) { setFakeProcessTable(table); }
    ~ScopedFakeProcessTable() { useRealProcessTable(); }
    ScopedFakeProcessTable(const ScopedFakeProcessTable &) = delete;
    ScopedFakeProcessTable &operator=(const ScopedFakeProcessTable &) = delete;
};

} // namespace testing

} // namespace kdwin
