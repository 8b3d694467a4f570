/*
 * Answers service queries from one small JSON file per service, with no daemon behind them. A
 * service publishes its state through the writer at the end. A client opens the manager, uses that
 * handle to open a service, queries it and closes both handles. Both handle kinds share one object
 * type in the process's handle table, and each query reads the file afresh, so two queries on one
 * handle can differ. The file's claim is checked against the live process before it is reported.
 */
#include "KdServiceControl.h"

#include "KdAccounts.h"
#include "KdHandle.h"
#include "KdPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace kdwin {

// Serves as both manager and service handle; the flag tells them apart, and a manager leaves the
// file path empty.
struct ServiceObject : KernelObject
{
    bool manager = false;
    // Rights asked for at opening, kept as given; the status query tests them later.
    DWORD access = 0;
    QString file; // the service's state file
};

namespace {

// A service name becomes a file name: it must stay one.
bool validServiceName(const QString &name)
{
    // Rejects "a/b", "..", an embedded NUL and the empty name, so callers must run this before
    // building a path with stateFile.
    return !name.isEmpty() && name.size() <= 256 && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

QString stateFile(const QString &name)
{
    // Lower case makes "Spooler" and "SPOOLER" share spooler.json, even on a case-sensitive file
    // system.
    return platformRoot() + QStringLiteral("/services/") + name.toLower() + QStringLiteral(".json");
}

bool processLives(qint64 pid)
{
    // To kill(), zero and negative numbers mean process groups, so they must not reach it as a
    // pid.
    if (pid <= 0 || pid > 0x7FFFFFFF)
        return false;
    // Signal 0 delivers nothing and only probes. EPERM means the process exists but belongs to
    // another user, so it counts as alive.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    // An ended child that nobody has reaped yet is no running service.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // The command name sits in parentheses and may itself contain ")", so the last one is
        // searched for: in "42 (a) b) Z 1" the state letter is two places after it.
        const int close = text.lastIndexOf(')');
        if (close >= 0 && close + 2 < text.size() && text[close + 2] == 'Z')
            return false;
    }
    // Also reached when the stat file cannot be opened; the kill() probe then decides alone.
    return true;
}

std::shared_ptr<ServiceObject> serviceObject(SC_HANDLE handle, bool manager)
{
    auto object = detail::lookupHandleAs<ServiceObject>(static_cast<HANDLE>(handle));
    // A service handle passed where a manager is expected, or the reverse, fails like an unknown
    // handle.
    if (!object || object->manager != manager) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

SC_HANDLE registerService(std::shared_ptr<ServiceObject> object)
{
    // ServiceObject derives from KernelObject, so the table's key is the same pointer.
    return static_cast<ServiceObject *>(detail::registerHandle(std::move(object)));
}

} // namespace

SC_HANDLE OpenSCManagerW(const WCHAR *machineName, const WCHAR *databaseName, DWORD desiredAccess)
{
    if (machineName && *machineName) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    if (databaseName && *databaseName
        && QString::fromUtf16(databaseName)
                   .compare(QLatin1String("ServicesActive"), Qt::CaseInsensitive)
               != 0) {
        SetLastError(ERROR_DATABASE_DOES_NOT_EXIST);
        return nullptr;
    }
    auto object = std::make_shared<ServiceObject>();
    object->manager = true;
    object->access = desiredAccess;
    return registerService(std::move(object));
}

SC_HANDLE OpenServiceW(SC_HANDLE manager, const WCHAR *serviceName, DWORD desiredAccess)
{
    if (!serviceObject(manager, true))
        return nullptr;
    const QString name = serviceName ? QString::fromUtf16(serviceName) : QString();
    if (!validServiceName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    const QString file = stateFile(name);
    // Checked at opening only; the handle keeps the path, not the contents, so the file may vanish
    // later.
    if (!QFile::exists(file)) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    auto object = std::make_shared<ServiceObject>();
    object->access = desiredAccess;
    object->file = file;
    return registerService(std::move(object));
}

BOOL QueryServiceStatusEx(SC_HANDLE service, SC_STATUS_TYPE infoLevel, BYTE *buffer,
                          DWORD bufferSize, DWORD *bytesNeeded)
{
    const auto object = serviceObject(service, false);
    if (!object)
        return FALSE;
    if (infoLevel != SC_STATUS_PROCESS_INFO) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (!bytesNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *bytesNeeded = sizeof(SERVICE_STATUS_PROCESS);
    // The size is already stored, so a first call with a null buffer learns 36 even without the
    // query right.
    if (!buffer || bufferSize < sizeof(SERVICE_STATUS_PROCESS)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (!(object->access & SERVICE_QUERY_STATUS)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    QFile file(object->file);
    if (!file.open(QIODevice::ReadOnly)) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST); // removed since it was opened
        return FALSE;
    }
    const QJsonObject published = QJsonDocument::fromJson(file.readAll()).object();
    // Broken JSON or a missing or non-numeric state becomes -1 and fails the range check below;
    // 4.5 fails the whole-number comparison.
    const double state = published.value(QStringLiteral("state")).toDouble(-1);
    if (state < SERVICE_STOPPED || state > SERVICE_PAUSED || state != static_cast<int>(state)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const qint64 pid = static_cast<qint64>(published.value(QStringLiteral("pid")).toDouble(0));

    SERVICE_STATUS_PROCESS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = static_cast<DWORD>(state);
    // Must precede the next two steps, which rely on the corrected state: {"state":4,"pid":0}
    // reports stopped, with pid 0 and no accepted controls.
    if (status.dwCurrentState != SERVICE_STOPPED && !processLives(pid))
        status.dwCurrentState = SERVICE_STOPPED;
    if (status.dwCurrentState != SERVICE_STOPPED)
        status.dwProcessId = static_cast<DWORD>(pid);
    if (status.dwCurrentState == SERVICE_RUNNING)
        status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
    std::memcpy(buffer, &status, sizeof status);
    return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE handle)
{
    // Accepts manager and service handles alike, but refuses other kinds of handle that
    // CloseHandle might take.
    if (!detail::lookupHandleAs<ServiceObject>(static_cast<HANDLE>(handle))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(static_cast<HANDLE>(handle));
}

bool publishServiceState(const QString &serviceName, DWORD state, qint64 pid)
{
    if (!validServiceName(serviceName))
        return false;
    const QString file = stateFile(serviceName);
    // The result is not tested here: without the directory, the open below fails and the function
    // returns false.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QJsonObject object;
    object.insert(QStringLiteral("state"), static_cast<double>(state));
    object.insert(QStringLiteral("pid"), static_cast<double>(pid));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // QSaveFile remembers a failed write, so commit() returns false for it too and leaves the
    // previous file in place.
    return out.commit();
}

bool removeServiceState(const QString &serviceName)
{
    if (!validServiceName(serviceName))
        return false;
    const QString file = stateFile(serviceName);
    // remove() also fails when there was no file, so a second removal still returns true; false
    // means the file is still there.
    return QFile::remove(file) || !QFile::exists(file);
}

} // namespace kdwin
