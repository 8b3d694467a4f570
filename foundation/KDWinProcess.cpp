/*
 * Answers questions about processes, accounts, sessions and the system through Windows-style calls
 * from kdwin, and ends or starts processes. Process questions work on a ProcessSnapshot: names are
 * matched first, then the owner of each match is checked through its Linux uid and, where asked,
 * its SID. Ending processes by name repeats that count until nothing is left or the passes run
 * out. Failures mostly become WinError, while the yes/no questions turn them into false. Handles
 * are held by guards, so a throw or early return still closes them.
 */
#include "KDWinProcess.h"

#include "KDLogLine.h"
#include "KDWinError.h"
#include "KdPlatform.h"
#include "KdProcess.h"
#include "KdServiceControl.h"
#include "KdSession.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <unistd.h>

using namespace kdwin;

namespace KD {
namespace WinHelper {

namespace {

// Closes a kernel handle on every way out of a scope.
class HandleGuard
{
public:
    explicit HandleGuard(HANDLE handle) : handle(handle) {}
    ~HandleGuard()
    {
        // Only null is skipped here. A call that reports failure with INVALID_HANDLE_VALUE must be
        // checked before its result is given to a guard, as takeProcessSnapshot does.
        if (handle)
            CloseHandle(handle);
    }
    // A copy would close the same handle a second time.
    HandleGuard(const HandleGuard &) = delete;
    HandleGuard &operator=(const HandleGuard &) = delete;

private:
    HANDLE handle;
};

class ServiceHandleGuard
{
public:
    explicit ServiceHandleGuard(SC_HANDLE handle) : handle(handle) {}
    ~ServiceHandleGuard()
    {
        if (handle)
            CloseServiceHandle(handle);
    }
    ServiceHandleGuard(const ServiceHandleGuard &) = delete;
    ServiceHandleGuard &operator=(const ServiceHandleGuard &) = delete;

private:
    SC_HANDLE handle;
};

std::u16string exeFileOf(const PROCESSENTRY32W &entry)
{
    std::size_t n = 0;
    // The bound stops the scan at the array's end when a name fills it without a NUL.
    while (n < MAX_PATH && entry.szExeFile[n])
        ++n;
    return std::u16string(entry.szExeFile, n);
}

std::string idMessage(const char *call, DWORD processId)
{
    return std::string(call) + " " + std::to_string(processId) + " failed";
}

// Any account can give its process any name: only processes of this
// process's own account or of root speak for the product.
bool ofThisAccountOrRoot(DWORD processId)
{
    uid_t uid = 0;
    // A uid that cannot be read, for instance because the process has just ended, counts as a
    // foreign account.
    return processLinuxUid(processId, &uid) && (uid == 0 || uid == ::geteuid());
}

// GetModuleFileNameW's limit for this program's own path (long path form).
constexpr DWORD kLongestPath = 32768;

} // namespace

QString nativePath(const std::u16string &path)
{
    return kdwin::nativePath(path);
}

std::u16string getExecutablePath()
{
    // A path longer than MAX_PATH is read whole: a cut one would name
    // another file.
    std::vector<WCHAR> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0)
            throw WinError("GetModuleFileNameW failed", GetLastError());
        // A cut path is reported with a length equal to the buffer size, so only a strictly
        // smaller length proves that the path is whole.
        if (length < size)
            return std::u16string(buffer.data(), length);
        if (size >= kLongestPath)
            throw WinError("GetModuleFileNameW failed", ERROR_INSUFFICIENT_BUFFER);
        // With a MAX_PATH of 260 the sizes run 260, 520, 1040 and so on up to 33280, the first one
        // at or above kLongestPath; if that is still too small, the loop throws instead of growing
        // further.
        buffer.resize(size * 2);
    }
}

std::u16string getExecutableName()
{
    const std::u16string path = getExecutablePath();
    const std::size_t separator = path.find_last_of(u"/\\");
    // Both separators count: "C:\App\tool.exe" and "/opt/app/tool.exe" each give "tool.exe". A
    // path without one is returned whole.
    return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

ProcessSnapshot takeProcessSnapshot()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        throw WinError("CreateToolhelp32Snapshot failed", GetLastError());
    HandleGuard guard(snapshot);
    PROCESSENTRY32W entry{};
    // The size must be set before the first call, which uses it to recognise the structure's
    // layout.
    entry.dwSize = sizeof entry;
    if (!Process32FirstW(snapshot, &entry))
        throw WinError("Process32First failed", GetLastError());
    ProcessSnapshot taken;
    do {
        taken.entries.push_back({entry.th32ProcessID, exeFileOf(entry)});
    } while (Process32NextW(snapshot, &entry));
    // The walk ends with a false result both at the end of the list and on an error, and only the
    // error code tells them apart. It is read before any other call can change it; a partial list
    // is never returned.
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES)
        throw WinError("Process32NextW failed", error);
    return taken;
}

bool isProcessRunning(const std::u16string &executableName)
{
    ProcessSnapshot snapshot;
    try {
        snapshot = takeProcessSnapshot();
    } catch (const std::system_error &) {
        KDLogLine::info() << "KD::WinHelper::isProcessRunning"
                          << ": " << executableName;
        // False therefore also covers "could not be found out"; callers who must tell the two
        // apart should take the snapshot themselves and use the other overload.
        return false;
    }
    return isProcessRunning(snapshot, executableName);
}

bool isProcessRunning(const ProcessSnapshot &snapshot, const std::u16string &executableName)
{
    KDLogLine::info() << "KD::WinHelper::isProcessRunning"
                      << ": " << executableName;
    const QString wanted = QString::fromStdU16String(executableName);
    for (const ProcessSnapshot::Entry &entry : snapshot.entries) {
        // The owner is looked up only after the name matches. A foreign process of the same name
        // does not end the search, since a later entry may still qualify.
        if (QString::fromStdU16String(entry.exeFile).compare(wanted, Qt::CaseInsensitive) == 0
            && ofThisAccountOrRoot(entry.pid))
            return true;
    }
    return false;
}

std::vector<DWORD> countRunningProcess(const std::vector<std::u16string> &executableNames,
                                       bool sameUser)
{
    KDLogLine::trace() << "KD::WinHelper::countRunningProcess"
                       << " IN - sameUser = " << sameUser;
    // Unlike isProcessRunning, this lets a failed snapshot reach the caller as an exception, so an
    // empty list means that nothing was found.
    return countRunningProcess(takeProcessSnapshot(), executableNames, sameUser);
}

std::vector<DWORD> countRunningProcess(const ProcessSnapshot &snapshot,
                                       const std::vector<std::u16string> &executableNames,
                                       bool sameUser)
{
    // Filled at the first candidate that needs it and then reused, so a search without matches
    // never reads this process's own token. A failure to read it ends the whole call, while a
    // failure on another process only skips that one.
    std::u16string ownSid;
    std::vector<DWORD> ids;
    for (const ProcessSnapshot::Entry &entry : snapshot.entries) {
        // The name first: the account checks read /proc and the token of the
        // process, which only the few processes of that name need.
        if (std::find(executableNames.begin(), executableNames.end(), entry.exeFile)
            == executableNames.end())
            continue;
        if (sameUser) {
            // The snapshot may be out of date: a process that has ended since, or that may not be
            // opened, is passed over without an error.
            const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, entry.pid);
            if (!process)
                continue;
            HandleGuard processGuard(process);
            std::u16string sid;
            try {
                sid = getProcessUserSid(process);
            } catch (const std::system_error &error) {
                KDLogLine::warn() << error;
                continue;
            }
            if (ownSid.empty())
                ownSid = getCurrentUserSid();
            // Accounts that Windows shows as one (the "user" override) are
            // still different accounts, and a copy on another platform root
            // runs for another machine.
            if (sid != ownSid || !ofThisAccountOrRoot(entry.pid) || !sharesPlatformRoot(entry.pid))
                continue;
        }
        KDLogLine::debug() << "Found process " << entry.exeFile << " with PID " << entry.pid;
        ids.push_back(entry.pid);
    }

    KDLogLine::trace() << "KD::WinHelper::countRunningProcess"
                       << " OUT";
    return ids;
}

std::vector<DWORD> countRunningProcess(const std::u16string &executableName, bool sameUser)
{
    return countRunningProcess(std::vector<std::u16string>{executableName}, sameUser);
}

void terminateProcess(const std::vector<std::u16string> &executableNames)
{
    KDLogLine::trace() << "KD::WinHelper::terminateProcess"
                       << " IN";
    constexpr int kMaxPasses = 6;
    // With sameUser false the names alone decide, so processes of other accounts are listed too. A
    // snapshot failure here or in the loop leaves the function as an exception.
    std::vector<DWORD> ids = countRunningProcess(executableNames, false);
    int passes = 0;
    do {
        for (const DWORD id : ids) {
            try {
                terminateProcess(id);
            } catch (const std::system_error &error) {
                // One process that cannot be ended must not shield the ones
                // listed after it: they come in the same order every pass.
                KDLogLine::fatal() << "Terminate process exception: " << error.what();
            }
        }
        // The new count is taken before the pause, so a process that is still closing down can be
        // listed again and get another attempt. With one that cannot be ended, the loop makes 6
        // passes and sleeps about 60 ms in total.
        ids = countRunningProcess(executableNames, false);
        Sleep(10);
        ++passes;
    } while (!ids.empty() && passes < kMaxPasses);
    KDLogLine::trace() << "KD::WinHelper::terminateProcess"
                       << " OUT";
}

void terminateProcess(DWORD processId)
{
    KDLogLine::trace() << "KD::WinHelper::terminateProcess"
                       << " IN - " << processId;
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
    if (!process)
        throw WinError(idMessage("OpenProcess", processId), GetLastError());
    HandleGuard guard(process);
    // The ended process reports exit code 1.
    if (!TerminateProcess(process, 1))
        throw WinError(idMessage("TerminateProcess", processId), GetLastError());
    KDLogLine::trace() << "KD::WinHelper::terminateProcess"
                       << " OUT - " << processId;
}

INT_PTR CallUninstaller()
{
    KDLogLine::info() << "KD::WinHelper::CallUninstaller"
                      << " - IN";
    // Starting from "file not found" makes an unknown own path take the same failure branch below
    // as a missing uninstaller.
    INT_PTR result = SE_ERR_FNF;
    std::u16string ownPath;
    try {
        ownPath = getExecutablePath();
    } catch (const std::system_error &error) {
        // Without its own folder the program cannot tell where the
        // uninstaller lies, and must not start one from anywhere else.
        KDLogLine::fatal() << error;
    }
    if (!ownPath.empty()) {
        const std::size_t separator = ownPath.find_last_of(u"/\\");
        const std::u16string folder
            = separator == std::u16string::npos ? std::u16string() : ownPath.substr(0, separator);
        // A program at "C:\App\tool.exe" gives "C:\App\KDUninstallerv7.exe". The full path keeps
        // ShellExecuteW from searching other folders for the name.
        const std::u16string uninstaller = folder + u"\\KDUninstallerv7.exe";
        result = ShellExecuteW(nullptr, u"RUNAS", uninstaller.c_str(), nullptr, nullptr,
                               SW_SHOWNORMAL);
    }
    // ShellExecuteW reports success only by a value above 32; smaller values are error codes. The
    // result is returned unchanged, so the caller can make the same test.
    if (result <= 32) {
        if (result == SE_ERR_FNF)
            KDLogLine::info() << "[CALL UNINSTALLER] Could not find executable.";
        else if (result == static_cast<INT_PTR>(ERROR_BAD_FORMAT))
            KDLogLine::info() << "[CALL UNINSTALLER] Provided file isn't an executable and/or an "
                                 "invalid executable.";
        else
            KDLogLine::info() << "[CALL UNINSTALLER] An unknown critical error has occurred. "
                                 "Unable to launch executable.";
    }
    KDLogLine::info() << "KD::WinHelper::CallUninstaller"
                      << " - OUT";
    return result;
}

std::u16string sidToString(PSID sid)
{
    WCHAR *text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        throw WinError("ConvertSidToStringSid failed", GetLastError());
    // The text belongs to the system's allocator: it is copied first and then released with
    // LocalFree, not with delete.
    const std::u16string result(text);
    LocalFree(text);
    return result;
}

std::u16string getProcessUserSid(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        throw WinError("OpenProcessToken failed", GetLastError());
    HandleGuard guard(token);
    DWORD size = 0;
    // The first call has no buffer and only asks for the size, so failing with
    // ERROR_INSUFFICIENT_BUFFER is the expected outcome; other errors are real.
    if (!GetTokenInformation(token, TokenUser, nullptr, 0, &size)
        && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        throw WinError("GetTokenInformation failed", GetLastError());
    // The lower bound keeps the memcpy below inside the buffer even when the reported size is
    // smaller than the structure.
    std::vector<BYTE> buffer(std::max<DWORD>(size, sizeof(TOKEN_USER)));
    if (!GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()),
                             &size))
        throw WinError("GetTokenInformation failed", GetLastError());
    TOKEN_USER user;
    // The copy avoids reading a structure through a byte pointer. Its Sid member still points into
    // buffer, which must therefore live until sidToString has returned.
    std::memcpy(&user, buffer.data(), sizeof user);
    try {
        return sidToString(user.User.Sid);
    } catch (const std::system_error &error) {
        KDLogLine::trace() << "Error: " << error;
        throw;
    }
}

std::u16string getCurrentUserSid()
{
    // GetCurrentProcess gives a pseudo handle that needs no closing, hence no guard.
    return getProcessUserSid(GetCurrentProcess());
}

std::u16string getCurrentUserRid()
{
    const std::u16string sid = getCurrentUserSid();
    const std::size_t dash = sid.find_last_of(u'-');
    // "S-1-5-21-10-20-30-1001" gives "1001".
    return dash == std::u16string::npos ? sid : sid.substr(dash + 1);
}

DWORD getActiveSessionId()
{
    WTS_SESSION_INFOW *sessions = nullptr;
    DWORD count = 0;
    if (!WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions, &count))
        throw WinError("WTSEnumerateSessionsW failed", GetLastError());
    DWORD active = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (sessions[i].State == WTSActive) {
            active = sessions[i].SessionId;
            break;
        }
    }
    // The id has been copied out by now; the session array must not be touched after this call.
    WTSFreeMemory(sessions);
    return active;
}

std::u16string getSessionUserName(DWORD sessionId)
{
    WCHAR *buffer = nullptr;
    DWORD bytes = 0;
    if (!WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, sessionId, WTSUserName, &buffer,
                                     &bytes))
        throw WinError("WTSQuerySessionInformationW failed", GetLastError());
    // The size is in bytes and may include the closing NUL: 10 bytes make 5 units, and "anna" plus
    // NUL is then cut to 4. Without a NUL, find gives npos and the minimum keeps the whole name.
    std::u16string name(buffer, bytes / sizeof(WCHAR));
    name.resize(std::min(name.size(), name.find(u'\0')));
    WTSFreeMemory(buffer);
    return name;
}

bool isServiceRunning()
{
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE);
    // False here and below means only that a running service could not be confirmed: the manager
    // may be out of reach, the service not installed or its state unreadable.
    if (!manager)
        return false;
    ServiceHandleGuard managerGuard(manager);
    const SC_HANDLE service = OpenServiceW(manager, u"rador", SERVICE_QUERY_STATUS);
    if (!service)
        return false;
    // Declared after the manager's guard, so the service handle is closed first.
    ServiceHandleGuard serviceGuard(service);
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status),
                              sizeof status, &needed))
        return false;
    // A service that is still starting, stopping or paused counts as not running.
    return status.dwCurrentState == SERVICE_RUNNING;
}

bool isWow64()
{
    BOOL wow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &wow64))
        return false;
    return wow64 != FALSE;
}

HRESULT isVistaOrLater(bool &flag)
{
    OSVERSIONINFOW info{};
    // The version call needs the structure's size filled in beforehand.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info))
        return hresultFromLastError();
    // Major version 5 gives false and 6 gives true.
    flag = info.dwMajorVersion > 5;
    return S_OK;
}

bool waitFor(const std::function<bool()> &predicate, int timeoutMs, int stepMs)
{
    if (timeoutMs <= 0 || !predicate)
        return false;
    const int step = stepMs > 0 ? stepMs : 1;
    long long slept = 0;
    for (;;) {
        if (predicate())
            return true;
        Sleep(static_cast<DWORD>(step));
        // Only the requested sleeps are added up, not the predicate's own time, so the real wait
        // can be longer than timeoutMs. With a time-out of 100 and a step of 30 the predicate runs
        // at 0, 30, 60 and 90, and the sum of 120 then ends the wait without a last call. The wide
        // type keeps the sum from overflowing near the largest int.
        slept += step;
        if (slept >= timeoutMs)
            return false;
    }
}

} // namespace WinHelper
} // namespace KD
