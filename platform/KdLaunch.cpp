/*
 * Turns the Windows-style start calls into a LaunchRequest and passes it to launch(), which lets
 * an installed hook answer or else checks the file and starts it detached. The two ShellExecute
 * calls share shellRequest() and shellResult(), while CreateProcessW builds its request itself
 * because its command line also carries the program's name. A failure's Windows error goes into
 * the last error, and a started process is reported through its pid and handles. The hook is
 * shared between threads under g_hookMutex. GetModuleFileNameW stands apart and reads the path
 * from /proc.
 */
#include "KdLaunch.h"

#include "KdPlatform.h"
#include "KdProcess.h"
#include "KdSystemConfig.h"

#include <QFile>
#include <QProcess>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kdwin {

namespace {

std::mutex g_hookMutex;
testing::LaunchHook g_hook; // guarded by g_hookMutex

// Ids of processes that only the launch hook "started"; far above real pids.
std::atomic<DWORD> g_nextRecordedPid{0x7FFF0000u};

struct ThreadObject : KernelObject
{
};

enum class Api { ShellExecute, ShellExecuteEx, CreateProcess };

// Null becomes an empty string, so the callers below treat a null argument and "" alike.
QString text(const WCHAR *value)
{
    return value ? QString::fromUtf16(value) : QString();
}

// 0 when the file can be started; else the Windows error.
DWORD checkExecutable(const QString &native, DWORD badFormat)
{
    const QByteArray path = QFile::encodeName(native);
    struct stat st;
    // EACCES means a folder on the way may not be searched; the other stat failures count as a
    // missing file.
    if (::stat(path.constData(), &st) != 0)
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    // The file type is tested as well because a folder with search permission passes X_OK too.
    if (!S_ISREG(st.st_mode) || ::access(path.constData(), X_OK) != 0)
        return badFormat;
    QFile file(native);
    if (!file.open(QIODevice::ReadOnly))
        return ERROR_ACCESS_DENIED;
    const QByteArray head = file.read(4);
    // The literal is split because the hex escape would otherwise take the E as a further digit. A
    // script shorter than four bytes still matches, since only its first two are compared.
    if (head
            != QByteArray("\x7f"
                          "ELF")
        && !head.startsWith("#!"))
        return badFormat;
    return ERROR_SUCCESS;
}

// What a successful launch() reports. real stays false when a hook answered, which tells
// handleForStartedProcess() that the pid belongs to no process.
struct Started
{
    DWORD pid = 0;
    bool real = false;
};

// Hands the request to the hook, or checks the file and starts it. 0 on success.
DWORD launch(testing::LaunchRequest &request, DWORD badFormat, Started *started)
{
    testing::LaunchHook hook;
    {
        // The hook is copied and the lock released before the call, so a hook may itself call
        // setLaunchHook() without deadlocking on this non-recursive mutex.
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_hook;
    }
    // With a hook the file is not checked, so a test may name programs that do not exist.
    if (hook) {
        const DWORD error = hook(request);
        if (error == ERROR_SUCCESS)
            started->pid = g_nextRecordedPid++;
        return error;
    }
    // The file itself must be fit to run, also when a helper starts it.
    const QString file = request.elevated ? request.arguments.value(0) : request.program;
    const DWORD error = checkExecutable(file, badFormat);
    if (error != ERROR_SUCCESS)
        return error;
    qint64 pid = 0;
    // The helper is not checked beforehand, so a missing one shows up here as ERROR_ACCESS_DENIED.
    if (!QProcess::startDetached(request.program, request.arguments, request.workingDirectory,
                                 &pid))
        return ERROR_ACCESS_DENIED;
    started->pid = static_cast<DWORD>(pid);
    started->real = true;
    return ERROR_SUCCESS;
}

// The request as ShellExecute forms it; false (with the error) for an unknown verb.
bool shellRequest(const WCHAR *verb, const WCHAR *file, const WCHAR *parameters,
                  const WCHAR *directory, testing::LaunchRequest *request, DWORD *error)
{
    const QString verbText = text(verb);
    const bool runas = verbText.compare(QLatin1String("runas"), Qt::CaseInsensitive) == 0;
    if (!verbText.isEmpty() && !runas
        && verbText.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0) {
        *error = ERROR_NO_ASSOCIATION;
        return false;
    }
    if (text(file).isEmpty()) {
        *error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    request->verb = verbText.toStdU16String();
    request->file = text(file).toStdU16String();
    request->parameters = text(parameters).toStdU16String();
    const QString native = nativePath(text(file));
    // The parameters hold no program name, so the first item is already an argument.
    const QStringList arguments = detail::splitCommandLine(text(parameters), false);
    const QString helper = systemConfig().value(QStringLiteral("elevationHelper")).toString();
    // With the helper /usr/bin/pkexec, the file /opt/a and the parameters -x "b c", the program is
    // /usr/bin/pkexec and the arguments are /opt/a, -x and b c. Without a helper elevated stays
    // false, and launch() checks program itself.
    if (runas && !helper.isEmpty()) {
        request->program = nativePath(helper);
        request->arguments = QStringList{native} + arguments;
        request->elevated = true;
    } else {
        request->program = native;
        request->arguments = arguments;
    }
    if (!text(directory).isEmpty())
        request->workingDirectory = nativePath(text(directory));
    return true;
}

// Keeps each failure at or below 32, where callers look for it: 2, 3, 5 and 11 pass unchanged, 193
// becomes 11, 1155 becomes 31 and other codes become 5. The last error keeps the unreduced code.
INT_PTR shellResult(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_FORMAT:
        return static_cast<INT_PTR>(error);
    case ERROR_NO_ASSOCIATION:
        return SE_ERR_NOASSOC;
    case ERROR_BAD_EXE_FORMAT:
        return static_cast<INT_PTR>(ERROR_BAD_FORMAT);
    default:
        return SE_ERR_ACCESSDENIED;
    }
}

constexpr INT_PTR kShellSuccess = 42;

// A native path of the program's own file; empty when it cannot be read.
QString ownExecutable()
{
    std::vector<char> target(4096);
    for (;;) {
        // readlink adds no NUL and cuts a long path silently. A completely filled buffer may
        // therefore hold a cut path, and the loop tries again with twice the size, 4096 then 8192.
        const ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < target.size()) {
            QByteArray path(target.data(), static_cast<int>(n));
            // Linux appends this mark once the running program's file has been removed or
            // replaced; without the cut it would end up in the file name.
            static const QByteArray deleted(" (deleted)");
            if (path.endsWith(deleted))
                path.chop(deleted.size());
            return QFile::decodeName(path);
        }
        target.resize(target.size() * 2);
    }
}

} // namespace

HINSTANCE ShellExecuteW(void * /*hwnd*/, const WCHAR *verb, const WCHAR *file,
                        const WCHAR *parameters, const WCHAR *directory, int /*showCommand*/)
{
    testing::LaunchRequest request;
    request.api = u"ShellExecuteW";
    DWORD error = ERROR_SUCCESS;
    Started started;
    if (shellRequest(verb, file, parameters, directory, &request, &error))
        error = launch(request, ERROR_BAD_FORMAT, &started);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return shellResult(error);
    }
    return kShellSuccess;
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW *info)
{
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Cleared first, so that after a failure, or without SEE_MASK_NOCLOSEPROCESS, the caller finds
    // null and no stale handle.
    info->hProcess = nullptr;
    testing::LaunchRequest request;
    request.api = u"ShellExecuteExW";
    DWORD error = ERROR_SUCCESS;
    Started started;
    if (shellRequest(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory, &request,
                     &error))
        error = launch(request, ERROR_BAD_FORMAT, &started);
    if (error != ERROR_SUCCESS) {
        info->hInstApp = shellResult(error);
        SetLastError(error);
        return FALSE;
    }
    info->hInstApp = kShellSuccess;
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = detail::handleForStartedProcess(started.pid, started.real);
    return TRUE;
}

BOOL CreateProcessW(const WCHAR *applicationName, WCHAR *commandLine, void * /*processAttributes*/,
                    void * /*threadAttributes*/, BOOL /*inheritHandles*/, DWORD /*creationFlags*/,
                    void * /*environment*/, const WCHAR *currentDirectory,
                    STARTUPINFOW * /*startupInfo*/, PROCESS_INFORMATION *processInformation)
{
    if (!processInformation || (text(applicationName).isEmpty() && text(commandLine).isEmpty())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    testing::LaunchRequest request;
    request.api = u"CreateProcessW";
    request.file = text(applicationName).toStdU16String();
    request.parameters = text(commandLine).toStdU16String();
    QStringList items = detail::splitCommandLine(text(commandLine), true);
    // The first item is dropped below even when applicationName names the program: "/opt/a" with
    // the command line "a -v" starts /opt/a with the single argument -v.
    const QString program
        = text(applicationName).isEmpty() ? items.value(0) : text(applicationName);
    if (!items.isEmpty())
        items.removeFirst(); // the program's own name, as the caller wrote it
    // Reached when the command line is only blanks or starts with an empty pair of quotes, as its
    // first item is then empty.
    if (program.isEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    request.program = nativePath(program);
    request.arguments = items;
    if (!text(currentDirectory).isEmpty())
        request.workingDirectory = nativePath(text(currentDirectory));
    Started started;
    const DWORD error = launch(request, ERROR_BAD_EXE_FORMAT, &started);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    processInformation->hProcess = detail::handleForStartedProcess(started.pid, started.real);
    // The thread object has no behaviour of its own; it gives hThread an entry separate from
    // hProcess.
    processInformation->hThread = detail::registerHandle(std::make_shared<ThreadObject>());
    processInformation->dwProcessId = started.pid;
    processInformation->dwThreadId = started.pid; // a Linux process's first thread has its id
    return TRUE;
}

BOOL AllowSetForegroundWindow(DWORD /*processId*/)
{
    return TRUE;
}

DWORD GetModuleFileNameW(void *module, WCHAR *fileName, DWORD size)
{
    if (module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const QString native = ownExecutable();
    if (native.isEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // A size of 0 must be refused before the cut below, where size - 1 would wrap around.
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string path = windowsPath(native).toStdU16String();
    // size counts the NUL: a path of 10 units needs 11. With size 10, nine units and the NUL are
    // written and 10 is returned.
    if (path.size() + 1 > size) {
        path.copy(fileName, size - 1);
        fileName[size - 1] = u'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    path.copy(fileName, path.size());
    fileName[path.size()] = u'\0';
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

namespace detail {

QStringList splitCommandLine(const QString &line, bool withProgram)
{
    QStringList items;
    const int n = line.size();
    int i = 0;
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    if (withProgram) {
        while (i < n && isBlank(line[i]))
            ++i;
        QString program;
        if (i < n && line[i] == QLatin1Char('"')) {
            // A quoted program ends at the next quote whatever stands before it, since backslashes
            // are literal here. Without a closing quote it takes the rest of the line.
            const int close = line.indexOf(QLatin1Char('"'), i + 1);
            program = line.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? n : close + 1;
        } else {
            while (i < n && !isBlank(line[i]))
                program += line[i++];
        }
        // A line that is not empty gives a program entry even if that entry is empty, so the
        // caller can drop the first item without losing an argument.
        if (n > 0)
            items << program;
    }
    for (;;) {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        QString item;
        bool quoted = false;
        while (i < n && (quoted || !isBlank(line[i]))) {
            const QChar c = line[i];
            if (c == QLatin1Char('\\')) {
                int count = 0;
                while (i < n && line[i] == QLatin1Char('\\')) {
                    ++count;
                    ++i;
                }
                // Before a quote, each pair of backslashes gives one. An odd one left over makes
                // the quote literal: three and a quote give \". After an even count the quote
                // stays unread and opens or closes quoting in the next round.
                if (i < n && line[i] == QLatin1Char('"')) {
                    item += QString(count / 2, QLatin1Char('\\'));
                    if (count % 2) {
                        item += QLatin1Char('"');
                        ++i;
                    }
                } else {
                    // Backslashes not followed by a quote stand for themselves, so C:\dir\f keeps
                    // both.
                    item += QString(count, QLatin1Char('\\'));
                }
            } else if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote gives one literal quote and quoting goes on:
                // "a""b" becomes a"b.
                if (quoted && i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                    item += QLatin1Char('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                item += c;
                ++i;
            }
        }
        // Added even when empty, so that "" reaches the program as an empty argument.
        items << item;
    }
    return items;
}

} // namespace detail

namespace testing {

// Swaps the hooks in one locked step and returns the old one, so nested recorders can restore in
// reverse order. A launch that copied the old hook before the swap may still call it afterwards.
LaunchHook setLaunchHook(LaunchHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    LaunchHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

} // namespace testing

} // namespace kdwin
