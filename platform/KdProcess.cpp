/*
 * Answers the process calls from /proc, or from an in-memory table while one is installed;
 * g_fakeMutex guards that table. A snapshot is filled once when it is created and then walked
 * through a position stored in it. Opening a real process records its pid, uid and start time in a
 * handle object, and terminating or waiting compares the start time again, because Linux hands a
 * freed pid to later processes. A fake or recorded process is marked in its handle object, so that
 * no signal goes to a real process that happens to have the same pid.
 */
#include "KdProcess.h"

#include "KdPlatform.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace kdwin {

namespace {

// CreateToolhelp32Snapshot fills fake entries by position, so the order of the members matters.
struct Entry
{
    DWORD pid = 0;
    DWORD parentPid = 0;
    DWORD threads = 0;
    std::u16string exeFile;
};

struct SnapshotObject : KernelObject
{
    std::vector<Entry> entries;
    // Index of the entry the next walk returns. It belongs to the snapshot, so everyone who walks
    // the same handle shares it.
    std::size_t next = 0;
};

std::atomic<int> g_snapshots{0};
std::mutex g_fakeMutex;
// Having a value is what switches the calls to the fake table, even when its process list is
// empty.
std::optional<testing::FakeProcessTable> g_fake; // guarded by g_fakeMutex

// Pid 42 with the leaf "stat" gives "/proc/42/stat".
QByteArray procPath(DWORD pid, const char *leaf)
{
    return "/proc/" + QByteArray::number(pid) + '/' + leaf;
}

// An empty result stands for a file that could not be opened as well as for an empty one. Callers
// take it as "no information", since a process can end between two reads.
QByteArray readProcFile(DWORD pid, const char *leaf)
{
    QFile file(QString::fromLatin1(procPath(pid, leaf)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// "/usr/bin/foo" gives "foo", and a name without a slash comes back whole. A path that ends in a
// slash gives an empty name, which makes exeNameOf try its next source.
QByteArray baseName(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// Tries the exe link, the command line and comm in that order; each later source is read only
// while the name is still empty.
std::u16string exeNameOf(DWORD pid)
{
    QByteArray name;
    char target[4096];
    const ssize_t n = ::readlink(procPath(pid, "exe").constData(), target, sizeof target);
    // readlink adds no final NUL and cuts a long target silently. A result that fills the whole
    // buffer may have been cut, so it counts as no answer.
    if (n > 0 && static_cast<std::size_t>(n) < sizeof target) {
        QByteArray path(target, static_cast<int>(n));
        // A program whose file was replaced (an update) is still that program.
        static const QByteArray deleted(" (deleted)");
        // The kernel appends this suffix to the link target: "/opt/app (deleted)" becomes
        // "/opt/app" and then "app".
        if (path.endsWith(deleted))
            path.chop(deleted.size());
        name = baseName(path);
    }
    if (name.isEmpty()) {
        // The arguments are separated by NUL bytes, so the part before the first one is argv[0]:
        // "/bin/sh", NUL, "-c" gives "sh".
        const QByteArray cmdline = readProcFile(pid, "cmdline");
        name = baseName(cmdline.left(cmdline.indexOf('\0')));
    }
    // comm ends with a line feed, which trimmed() removes.
    if (name.isEmpty())
        name = readProcFile(pid, "comm").trimmed();
    return QFile::decodeName(name).toStdU16String();
}

// One "Key:\tvalue ..." line of /proc/<pid>/status; empty when absent.
QList<QByteArray> statusField(const QByteArray &status, const QByteArray &key)
{
    // simplified() turns the tabs into single spaces before the split, so
    // "Uid:\t1000\t1001\t1000\t1000" gives four numbers. The colon in the comparison keeps a key
    // from matching a longer one that starts the same way.
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).simplified().split(' ');
    }
    return {};
}

bool readUid(DWORD pid, uid_t *uid)
{
    // The line lists the real uid first and the effective one second, hence index 1. When the line
    // is absent, *uid keeps its old value and the result is false.
    const QList<QByteArray> uids = statusField(readProcFile(pid, "status"), "Uid");
    bool ok = false;
    if (uids.size() >= 2)
        *uid = uids[1].toUInt(&ok);
    return ok;
}

// Field 22 of /proc/<pid>/stat, counted after the command name that may hold
// spaces and parentheses of its own.
bool readStartTime(DWORD pid, unsigned long long *startTime)
{
    const QByteArray stat = readProcFile(pid, "stat");
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    // close + 2 steps over the parenthesis and the space after it. Field n of the file then has
    // index n - 3, so field 22 is at 19 and at least 20 fields are needed.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is field 3 (state)
    if (fields.size() < 20)
        return false;
    bool ok = false;
    *startTime = fields[19].toULongLong(&ok);
    return ok;
}

// Processes may start and end while the folder is read, so the list is no picture of one single
// moment. If /proc cannot be opened the list is empty and the snapshot still succeeds.
std::vector<Entry> realEntries()
{
    std::vector<Entry> entries;
    DIR *dir = ::opendir("/proc");
    if (!dir)
        return entries;
    while (struct dirent *item = ::readdir(dir)) {
        char *end = nullptr;
        const unsigned long pid = std::strtoul(item->d_name, &end, 10);
        // Keeps names that are a number throughout: "self" has no digits and "12a" has a rest, so
        // both are skipped. The upper bound makes the cast to DWORD exact.
        if (*end != '\0' || end == item->d_name || pid == 0 || pid > 0xFFFFFFFFul)
            continue;
        Entry entry;
        entry.pid = static_cast<DWORD>(pid);
        const QByteArray status = readProcFile(entry.pid, "status");
        if (status.isEmpty())
            continue; // it ended meanwhile
        // An ended child that its parent has not reaped yet runs no more.
        const QList<QByteArray> state = statusField(status, "State");
        if (!state.isEmpty() && (state[0] == "Z" || state[0] == "X"))
            continue;
        // A line that is absent counts as 0 and does not drop the process from the list.
        const QList<QByteArray> ppid = statusField(status, "PPid");
        const QList<QByteArray> threads = statusField(status, "Threads");
        entry.parentPid = ppid.isEmpty() ? 0 : ppid[0].toUInt();
        entry.threads = threads.isEmpty() ? 0 : threads[0].toUInt();
        entry.exeFile = exeNameOf(entry.pid);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the walk go up by pid.
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.pid < b.pid; });
    return entries;
}

// Built on the first call and shared by all later ones. The effective uid is the one of that
// moment; a later change of it does not show here.
std::shared_ptr<detail::ProcessObject> currentProcessObject()
{
    static const std::shared_ptr<detail::ProcessObject> current = [] {
        auto object = std::make_shared<detail::ProcessObject>();
        object->pid = static_cast<DWORD>(::getpid());
        object->access = PROCESS_ALL_ACCESS;
        object->uid = ::geteuid();
        readStartTime(object->pid, &object->startTime);
        return object;
    }();
    return current;
}

void fillEntry(const Entry &from, PROCESSENTRY32W *to)
{
    // The caller's dwSize has to survive the clearing: walk checks it again when the same
    // structure is passed for the next entry.
    const DWORD size = to->dwSize;
    *to = PROCESSENTRY32W{};
    to->dwSize = size;
    to->cntUsage = 0;
    to->th32ProcessID = from.pid;
    to->cntThreads = from.threads;
    to->th32ParentProcessID = from.parentPid;
    // At most 259 units are copied, which leaves room for the final NUL that copy() does not
    // write.
    const std::size_t n = std::min<std::size_t>(from.exeFile.size(), MAX_PATH - 1);
    from.exeFile.copy(to->szExeFile, n);
    to->szExeFile[n] = u'\0';
}

// Shared by the first and the next call. The handle and the buffer are checked before the position
// is touched, so a call that fails on them does not move the walk.
BOOL walk(HANDLE snapshot, PROCESSENTRY32W *entry, bool first)
{
    const auto object = detail::lookupHandleAs<SnapshotObject>(snapshot);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (first)
        object->next = 0;
    // Also catches an empty list on the first call. The position stays at the end, so further
    // calls fail in the same way until a first call resets it.
    if (object->next >= object->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    fillEntry(object->entries[object->next++], entry);
    return TRUE;
}

} // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD /*processId*/)
{
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Counted before the fake table can report its error, so a snapshot that fails that way is
    // included.
    ++g_snapshots;
    auto snapshot = std::make_shared<SnapshotObject>();
    bool fake = false;
    {
        // The lock covers the copy from the fake table but not the scan of /proc, which may take
        // long.
        std::lock_guard<std::mutex> lock(g_fakeMutex);
        if (g_fake) {
            if (g_fake->snapshotError) {
                SetLastError(g_fake->snapshotError);
                return INVALID_HANDLE_VALUE;
            }
            // A separate flag is needed because an empty fake table must give an empty snapshot
            // and not fall back to /proc.
            fake = true;
            for (const testing::FakeProcess &p : g_fake->processes)
                snapshot->entries.push_back({p.pid, p.parentPid, 1, p.exeFile});
        }
    }
    if (!fake)
        snapshot->entries = realEntries();
    return detail::registerHandle(std::move(snapshot));
}

BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W *entry)
{
    return walk(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W *entry)
{
    return walk(snapshot, entry, false);
}

// Looks the pid up in the fake table when there is one, otherwise in /proc, and stores what later
// calls need to recognise the process again.
HANDLE OpenProcess(DWORD desiredAccess, BOOL /*inheritHandle*/, DWORD processId)
{
    if (processId == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<detail::ProcessObject>();
    object->pid = processId;
    object->access = desiredAccess;
    {
        std::lock_guard<std::mutex> lock(g_fakeMutex);
        if (g_fake) {
            const auto &list = g_fake->processes;
            const auto it = std::find_if(list.begin(), list.end(),
                                         [&](const auto &p) { return p.pid == processId; });
            if (it == list.end()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
            if (it->openError) {
                SetLastError(it->openError);
                return nullptr;
            }
            object->uid = it->uid;
            // fake sends TerminateProcess to the table, and real = false makes WaitForSingleObject
            // refuse the handle. The start time stays 0 because the table has none.
            object->fake = true;
            object->real = false;
            object->tokenError = it->tokenError;
            return detail::registerHandle(std::move(object));
        }
    }
    // If either value cannot be read, the process counts as not running.
    if (!readUid(processId, &object->uid) || !readStartTime(processId, &object->startTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Asking for the terminate right needs equal uids, even for root. Opening another user's
    // process with other rights succeeds.
    if ((desiredAccess & PROCESS_TERMINATE) && object->uid != ::geteuid()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return detail::registerHandle(std::move(object));
}

BOOL TerminateProcess(HANDLE process, UINT /*exitCode*/)
{
    const auto object = detail::processFromHandle(process);
    if (!object)
        return FALSE;
    if (!(object->access & PROCESS_TERMINATE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The table may have been changed or removed since the handle was opened, so the pid is looked
    // up again. This branch always returns: a fake pid must not reach kill().
    if (object->fake) {
        std::lock_guard<std::mutex> lock(g_fakeMutex);
        if (!g_fake) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        auto &list = g_fake->processes;
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const auto &p) { return p.pid == object->pid; });
        if (it == list.end()) { // it has already ended
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (it->terminateError) {
            SetLastError(it->terminateError);
            return FALSE;
        }
        list.erase(it);
        return TRUE;
    }
    // A recorded start has nothing to end, so the call reports success without a signal.
    if (!object->real)
        return TRUE;
    // Both values are read afresh. If the handle was opened at start time 9000 and the pid now
    // shows 12000, it is another process and gets no signal. The uid is compared too because a
    // running process can change it.
    unsigned long long startTime = 0;
    uid_t uid = 0;
    if (!readStartTime(object->pid, &startTime) || startTime != object->startTime
        || !readUid(object->pid, &uid) || uid != ::geteuid()) {
        // Ended, or its pid now names another process: nothing of ours to end.
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // kill() returns once the signal is sent. A caller that needs the process to be gone has to
    // wait for it with WaitForSingleObject.
    if (::kill(static_cast<pid_t>(object->pid), SIGKILL) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

namespace {

// The process a handle was opened for is still there: its pid names a
// process with the same start time that has not exited (a zombie has).
bool stillRunning(const detail::ProcessObject &object)
{
    // One read supplies both the state and the start time, so the two belong to the same process.
    const QByteArray stat = readProcFile(object.pid, "stat");
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return false;
    bool ok = false;
    // A number that cannot be parsed comes back as 0 and could equal a stored 0; ok rules that
    // out.
    return fields[19].toULongLong(&ok) == object.startTime && ok;
}

} // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    const auto object = detail::processFromHandle(handle);
    if (!object)
        return WAIT_FAILED;
    if (!object->real || object->fake || object->pid == GetCurrentProcessId()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    // Returns -1 for no limit, as poll expects, and 0 once the time is up. The clamp is needed
    // because a DWORD can exceed an int: 3000000000 ms becomes 2147483647 for the first poll, and
    // the loop below waits for the rest.
    const auto remainingMs = [&]() -> int {
        if (milliseconds == INFINITE)
            return -1;
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                  .count();
        return int(std::clamp<long long>(left, 0, INT_MAX));
    };
    // Opened before the start time is compared, so that it stands for the
    // process that was compared and not for a later one with its pid.
    const int pidFd = int(::syscall(SYS_pidfd_open, pid_t(object->pid), 0));
    if (!stillRunning(*object)) {
        if (pidFd >= 0)
            ::close(pidFd);
        return WAIT_OBJECT_0;
    }
    if (pidFd >= 0) {
        // Readable once the process has exited, whoever reaps it.
        pollfd watch = {pidFd, POLLIN, 0};
        int ready = 0;
        // Repeats after a signal interrupted the wait and after a clamped wait ran out early. The
        // remaining time is worked out anew each round, so interruptions do not lengthen the
        // total.
        do {
            ready = ::poll(&watch, 1, remainingMs());
        } while ((ready < 0 && errno == EINTR) || (ready == 0 && remainingMs() != 0));
        ::close(pidFd);
        return ready > 0 ? WAIT_OBJECT_0 : ready == 0 ? WAIT_TIMEOUT : WAIT_FAILED;
    }
    // A kernel without process descriptors: look again now and then.
    while (stillRunning(*object)) {
        // Sleeps in slices of at most 100 ms, so 250 ms are waited as 100, 100 and 50. The process
        // is looked at before the time, so a wait of 0 ms still notices one that has ended.
        const int left = remainingMs();
        if (left == 0)
            return WAIT_TIMEOUT;
        std::this_thread::sleep_for(
            std::chrono::milliseconds(left < 0 ? 100 : std::min(left, 100)));
    }
    return WAIT_OBJECT_0;
}

// A pseudo handle that is never registered and needs no closing. It has the same value as
// INVALID_HANDLE_VALUE, so the result of a failed call must not be passed on as a process handle.
HANDLE GetCurrentProcess()
{
    return INVALID_HANDLE_VALUE;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

// The handle must be valid, but the answer is FALSE for every process.
BOOL IsWow64Process(HANDLE process, BOOL *wow64Process)
{
    if (!detail::processFromHandle(process))
        return FALSE;
    if (!wow64Process) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *wow64Process = FALSE;
    return TRUE;
}

BOOL GetVersionExW(OSVERSIONINFOW *info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The caller sets the size before the call; a larger, extended structure is refused as well.
    if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *info = OSVERSIONINFOW{};
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 19045;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}

namespace {

// The platform root that a process's initial environment names, derived as
// platformRoot() derives this process's own; empty when it cannot be told.
QString platformRootOf(DWORD pid)
{
    // The entries are separated by NUL bytes and can come in any order, so all three variables are
    // collected before one is chosen.
    const QByteArray environment = readProcFile(pid, "environ");
    QByteArray root, xdg, home;
    for (const QByteArray &entry : environment.split('\0')) {
        if (entry.startsWith("KD_PLATFORM_ROOT="))
            root = entry.mid(17);
        else if (entry.startsWith("XDG_DATA_HOME="))
            xdg = entry.mid(14);
        else if (entry.startsWith("HOME="))
            home = entry.mid(5);
    }
    // A variable that is set but empty counts as not set. cleanPath makes "/srv/kd/" and "/srv/kd"
    // equal for the string comparison in sharesPlatformRoot.
    if (!root.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(root));
    if (!xdg.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(xdg) + QStringLiteral("/tutelio"));
    if (!home.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(home)
                               + QStringLiteral("/.local/share/tutelio"));
    return {};
}

// Two answers in one: *fake tells whether a table is installed, and an empty result with *fake set
// means the pid is not in it. The entry is a copy, so it can be used after the lock is released.
std::optional<testing::FakeProcess> fakeProcess(DWORD pid, bool *fake)
{
    std::lock_guard<std::mutex> lock(g_fakeMutex);
    *fake = g_fake.has_value();
    if (!g_fake)
        return std::nullopt;
    for (const testing::FakeProcess &p : g_fake->processes) {
        if (p.pid == pid)
            return p;
    }
    return std::nullopt;
}

} // namespace

bool processLinuxUid(DWORD processId, uid_t *uid)
{
    bool fake = false;
    const std::optional<testing::FakeProcess> entry = fakeProcess(processId, &fake);
    // With a table installed, a pid it does not hold is unknown; /proc is not asked.
    if (fake) {
        if (entry)
            *uid = entry->uid;
        return entry.has_value();
    }
    return processId != 0 && readUid(processId, uid);
}

bool sharesPlatformRoot(DWORD processId)
{
    bool fake = false;
    const std::optional<testing::FakeProcess> entry = fakeProcess(processId, &fake);
    if (fake)
        return entry && !entry->otherPlatformRoot;
    // Answered without reading the environment: /proc shows the one the process started with,
    // while resetForTest may have moved the root since.
    if (processId == GetCurrentProcessId())
        return true;
    const QString root = processId == 0 ? QString() : platformRootOf(processId);
    // An empty root means it could not be told, and that must not count as shared.
    return !root.isEmpty() && root == platformRoot();
}

namespace detail {

std::shared_ptr<ProcessObject> processFromHandle(HANDLE handle)
{
    // The pseudo handle is not in the handle table, so it has to be recognised before the lookup.
    if (handle == GetCurrentProcess())
        return currentProcessObject();
    auto object = lookupHandleAs<ProcessObject>(handle);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

HANDLE handleForStartedProcess(DWORD pid, bool real)
{
    auto object = std::make_shared<ProcessObject>();
    object->pid = pid;
    object->access = PROCESS_ALL_ACCESS;
    object->uid = ::geteuid();
    object->real = real;
    // A recorded pid is not looked up, since it could belong to an unrelated process. If a real
    // one is already gone, its start time stays 0 and later calls take it as ended.
    if (real) {
        readUid(pid, &object->uid);
        readStartTime(pid, &object->startTime);
    }
    return registerHandle(std::move(object));
}

} // namespace detail

namespace testing {

// Keeps its own copy: terminating a fake process changes that copy and not the caller's table.
void setFakeProcessTable(const FakeProcessTable &table)
{
    std::lock_guard<std::mutex> lock(g_fakeMutex);
    g_fake = table;
}

// Handles opened from the fake table stay fake; terminating one afterwards fails with
// ERROR_ACCESS_DENIED.
void useRealProcessTable()
{
    std::lock_guard<std::mutex> lock(g_fakeMutex);
    g_fake.reset();
}

std::vector<FakeProcess> fakeProcesses()
{
    std::lock_guard<std::mutex> lock(g_fakeMutex);
    return g_fake ? g_fake->processes : std::vector<FakeProcess>();
}

// Installing or removing a fake table does not reset the count, so a test compares the values
// before and after.
int snapshotCount()
{
    return g_snapshots.load();
}

} // namespace testing

} // namespace kdwin
