// Starting programs (ShellExecuteW, ShellExecuteExW, CreateProcessW) and the
// program's own module path (GetModuleFileNameW).
//
// Key read from <root>/system.json:
//   "elevationHelper": "/usr/bin/pkexec"
//       The program through which the verb "runas" starts a file, as
//       helper <file> <arguments...>. Without it "runas" starts the file
//       directly.
//
// Programs start detached, from an argument list and never through a shell:
// a Windows parameter text or command line is split by the Windows rules
// (quotes, backslashes before quotes) and each argument reaches the program
// as it stands. File names may be Windows paths under the platform root's
// drive folders or native paths. Tests install a launch hook in place of the
// actual start.
#pragma once

#include "KdHandle.h"
#include "KdWinTypes.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kdwin {

using INT_PTR = intptr_t;
// ShellExecuteW's result is only ever read as a number.
using HINSTANCE = INT_PTR;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

// ShellExecuteW results at or below 32 are failures.
constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_NOASSOC = 31;

constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr DWORD ASFW_ANY = 0xFFFFFFFFu;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;

struct SHELLEXECUTEINFOW
{
    DWORD cbSize;
    ULONG fMask;
    void *hwnd;
    const WCHAR *lpVerb;
    const WCHAR *lpFile;
    const WCHAR *lpParameters;
    const WCHAR *lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void *lpIDList;
    const WCHAR *lpClass;
    void *hkeyClass;
    DWORD dwHotKey;
    HANDLE hIconOrMonitor;
    HANDLE hProcess;
};

struct STARTUPINFOW
{
    DWORD cb;
    WCHAR *lpReserved;
    WCHAR *lpDesktop;
    WCHAR *lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE *lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};

struct PROCESS_INFORMATION
{
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

// Verbs: null, "" or "open" start the file; "runas" (any case) starts it
// through the elevation helper. Greater than 32 on success; 2 when the file
// is missing, 11 when it is no executable (neither ELF nor "#!" script, or
// not executable for us), 5 when it could not be started, 31 for another verb.
HINSTANCE ShellExecuteW(void *hwnd, const WCHAR *verb, const WCHAR *file, const WCHAR *parameters,
                        const WCHAR *directory, int showCommand);
// As ShellExecuteW; on failure the last error holds the code that hInstApp
// also receives. With SEE_MASK_NOCLOSEPROCESS hProcess is the new process.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW *info);
// The program is applicationName, else the command line's first item; the
// rest of the command line gives its arguments. ERROR_FILE_NOT_FOUND,
// ERROR_BAD_EXE_FORMAT or ERROR_ACCESS_DENIED on failure.
BOOL CreateProcessW(const WCHAR *applicationName, WCHAR *commandLine, void *processAttributes,
                    void *threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    void *environment, const WCHAR *currentDirectory, STARTUPINFOW *startupInfo,
                    PROCESS_INFORMATION *processInformation);

// Nothing restricts the foreground window on Linux.
BOOL AllowSetForegroundWindow(DWORD processId);

// module must be null (this program). The path is the real executable's, in
// the Windows form when it lies under the platform root's drive folders.
// A short buffer receives the cut path and its NUL; the result is then size
// and the last error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(void *module, WCHAR *fileName, DWORD size);

namespace detail {
// The Windows rules for splitting a command line; withProgram reads the first
// item as a program name (quoted or up to white space, backslashes literal).
QStringList splitCommandLine(const QString &commandLine, bool withProgram);
} // namespace detail

namespace testing {

struct LaunchRequest
{
    std::u16string api; // u"ShellExecuteW", u"ShellExecuteExW" or u"CreateProcessW"
    std::u16string verb;
    std::u16string file;       // as the caller named it
    std::u16string parameters; // the parameters, or CreateProcessW's command line
    QString program;           // what would be started, with its arguments
    QStringList arguments;
    QString workingDirectory; // empty: the caller's
    bool elevated = false;    // through the elevation helper
};

// Stands in for the start itself: answers 0 when the program counts as
// started, else the Windows error of the failed start (2, 5, 11, 193...).
using LaunchHook = std::function<DWORD(const LaunchRequest &)>;
// An empty hook restores real starts; returns the hook installed before.
LaunchHook setLaunchHook(LaunchHook hook);

// Records every launch while it lives and answers with `answer`.
class LaunchRecorder
{
public:
    LaunchRecorder()
    {
        previous = setLaunchHook([this](const LaunchRequest &request) {
            requests.push_back(request);
            return answer;
        });
    }
    ~LaunchRecorder() { setLaunchHook(previous); }
    LaunchRecorder(const LaunchRecorder &) = delete;
    LaunchRecorder &operator=(const LaunchRecorder &) = delete;

    std::vector<LaunchRequest> requests;
    DWORD answer = 0;

private:
    LaunchHook previous;
};

} // namespace testing

} // namespace kdwin
