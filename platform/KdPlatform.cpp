/*
 * Maps paths between Windows drive form and folders under a platform root, and supplies the
 * Windows last error, HRESULT conversion and Sleep. Both path directions get the root from
 * platformRoot(), which works it out on first use and then keeps it. Root and sleep hook share one
 * mutex, whereas the last error belongs to each thread. Tests replace the root or the hook, and a
 * new root also raises the generation number.
 */
#include "KdPlatform.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <thread>

namespace kdwin {

namespace {
thread_local DWORD t_lastError = 0;

// The root and its lock are never destroyed: objects that end at program
// exit (a receiver's destructor, say) may still write a log line, which
// maps its path through the root.
struct RootState
{
    // Guards both fields below. It is not recursive, so platformRoot() must not be called while it
    // is held.
    QMutex mutex;
    QString root; // empty until first use
    testing::SleepHook sleepHook;
};
RootState &state()
{
    static RootState *s = new RootState;
    return *s;
}
std::atomic<int> g_generation{0};

QString defaultRoot()
{
    const QByteArray env = qgetenv("KD_PLATFORM_ROOT");
    if (!env.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(env));
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    if (!xdg.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(xdg) + QStringLiteral("/tutelio"));
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share/tutelio"));
}

bool isDriveLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
} // namespace

DWORD GetLastError()
{
    return t_lastError;
}
void SetLastError(DWORD error)
{
    t_lastError = error;
}

// The result is a failure even for 0, which becomes E_FAIL. A value with the top bit set is
// already an HRESULT and passes through; a plain error gets the Win32 facility, so 2 becomes
// 0x80070002.
HRESULT hresultFromError(DWORD v)
{
    if (v == 0)
        return E_FAIL;
    if (static_cast<HRESULT>(v) < 0)
        return static_cast<HRESULT>(v);
    return static_cast<HRESULT>(0x80070000u | (v & 0xFFFFu));
}

HRESULT hresultFromLastError()
{
    return hresultFromError(GetLastError());
}

QString platformRoot()
{
    RootState &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.root.isEmpty())
        s.root = defaultRoot();
    return s.root;
}

int rootGeneration()
{
    return g_generation.load();
}

QString nativePath(const QString &path)
{
    if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == QLatin1Char(':')) {
        // The drive folder is lower case, so C: and c: lead to the same place.
        const QString drive = QStringLiteral("drive_") + path[0].toLower();
        // Resolve "." and ".." inside the drive: like Windows, ".." at the
        // drive's top stays there.
        QStringList parts;
        // Empty parts are skipped, so C:a, C:\a and C:\\a all name drive_c/a.
        const QStringList raw
            = path.mid(2).split(QRegExp(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
        for (const QString &part : raw) {
            if (part == QLatin1String("."))
                continue;
            if (part == QLatin1String("..")) {
                // With nothing left to remove, ".." is dropped: C:\a\..\..\b gives drive_c/b and
                // cannot climb out of the drive folder.
                if (!parts.isEmpty())
                    parts.removeLast();
                continue;
            }
            parts << part;
        }
        QString result = platformRoot() + QLatin1Char('/') + drive;
        if (!parts.isEmpty())
            result += QLatin1Char('/') + parts.join(QLatin1Char('/'));
        return result;
    }
    // Native paths (absolute or relative) only get '/' separators, so a
    // Windows-style suffix such as "\\KDUninstallerv7.exe" appended to a
    // native folder still names the file beside it.
    QString native = path;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return native;
}

QString nativePath(const std::u16string &path)
{
    return nativePath(QString::fromStdU16String(path));
}

std::string nativePathUtf8(const std::string &path)
{
    return nativePath(QString::fromStdString(path)).toStdString();
}

QString windowsPath(const QString &native)
{
    const QString prefix = platformRoot() + QStringLiteral("/drive_");
    // The letter must end the path or be followed by '/', so a folder such as drive_cd is not
    // taken for drive C.
    if (native.startsWith(prefix) && native.size() > prefix.size()
        && isDriveLetter(native[prefix.size()])
        && (native.size() == prefix.size() + 1 || native[prefix.size() + 1] == QLatin1Char('/'))) {
        QString rest = native.mid(prefix.size() + 1);
        rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
        if (rest.isEmpty())
            rest = QStringLiteral("\\");
        return native[prefix.size()].toUpper() + QLatin1Char(':') + rest;
    }
    return native;
}

void Sleep(DWORD milliseconds)
{
    testing::SleepHook hook;
    {
        // The hook is copied so that it runs unlocked; it may then use paths or replace itself
        // without deadlock.
        QMutexLocker lock(&state().mutex);
        hook = state().sleepHook;
    }
    if (hook) {
        hook(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace testing {

void resetForTest(const QString &dir)
{
    QDir().mkpath(dir);
    {
        QMutexLocker lock(&state().mutex);
        // Stored as an absolute path, so a later change of the working directory does not move the
        // root.
        state().root = QDir::cleanPath(QDir(dir).absolutePath());
    }
    // Raised after the root is set, so whoever sees the new number also gets the new root.
    ++g_generation;
}

SleepHook setSleepHook(SleepHook hook)
{
    RootState &s = state();
    QMutexLocker lock(&s.mutex);
    SleepHook previous = std::move(s.sleepHook);
    s.sleepHook = std::move(hook);
    return previous;
}

} // namespace testing
} // namespace kdwin
