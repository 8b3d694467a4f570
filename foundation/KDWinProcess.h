// Who and where the program runs: its executable, the machine's processes and
// the users that own them, the active session and its user, the state of the
// filtering service "rador", the system's version and 32-on-64-bit mode. Also
// starts the product's uninstaller, ends processes by name and waits by
// polling. Errors that these functions throw are KD::WinError.
#pragma once

#include "../platform/KdHandle.h"
#include "../platform/KdLaunch.h"
#include "../platform/KdToken.h"
#include "../platform/KdWinTypes.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace KD {
namespace WinHelper {

std::u16string getExecutablePath();
// Where a Windows path (or a native one, passed through) lies on this file
// system.
QString nativePath(const std::u16string &path);
// The path's part after its last '/' or '\'.
std::u16string getExecutableName();

// One walk of the process table, which several questions can share: each
// walk reads /proc for every process of the machine.
struct ProcessSnapshot
{
    struct Entry
    {
        kdwin::DWORD pid;
        std::u16string exeFile;
    };
    std::vector<Entry> entries;
};
// Throws when the snapshot cannot be taken or walked.
ProcessSnapshot takeProcessSnapshot();

// Compares names without regard to case; false when no snapshot can be taken.
// Only processes of this process's own account or of root count: any other
// account can give its process any name.
bool isProcessRunning(const std::u16string &executableName);
// Ids, in list order, of the processes whose executable name equals one of
// the names exactly; with sameUser only those of this process's user (the
// Windows user and the Linux account both) that run on its platform root.
std::vector<kdwin::DWORD> countRunningProcess(const std::vector<std::u16string> &executableNames,
                                              bool sameUser);
std::vector<kdwin::DWORD> countRunningProcess(const std::u16string &executableName, bool sameUser);
// The same two questions asked of a snapshot already taken.
bool isProcessRunning(const ProcessSnapshot &snapshot, const std::u16string &executableName);
std::vector<kdwin::DWORD> countRunningProcess(const ProcessSnapshot &snapshot,
                                              const std::vector<std::u16string> &executableNames,
                                              bool sameUser);

// At most 6 passes, 10 ms apart; a process that cannot be ended is logged.
void terminateProcess(const std::vector<std::u16string> &executableNames);
void terminateProcess(kdwin::DWORD processId);

// Starts "KDUninstallerv7.exe" from the program's own folder with the verb
// "RUNAS" and does not wait for it; the ShellExecuteW result (> 32 started).
kdwin::INT_PTR CallUninstaller();

std::u16string sidToString(kdwin::PSID sid);
std::u16string getProcessUserSid(kdwin::HANDLE process);
std::u16string getCurrentUserSid();
// The SID's last part (the whole text when it has no '-').
std::u16string getCurrentUserRid();

// The first session in the WTSActive state; 0 when none is active.
kdwin::DWORD getActiveSessionId();
std::u16string getSessionUserName(kdwin::DWORD sessionId);

bool isServiceRunning();
bool isWow64();
// Sets flag to (major version > 5); leaves it as it was when the version
// cannot be read and returns that error as a result code (S_OK otherwise).
kdwin::HRESULT isVistaOrLater(bool &flag);

// Calls the predicate at once and after each sleep of stepMs until it gives
// true (true) or the time slept reaches timeoutMs (false). A time-out of 0 or
// less gives false without calling it; a step of 0 or less counts as 1 ms.
bool waitFor(const std::function<bool()> &predicate, int timeoutMs, int stepMs);

} // namespace WinHelper
} // namespace KD
