// Small helpers shared by the tests.
#pragma once

#include "KdPlatform.h"
#if __has_include("KDLogLine.h")
#include "KDLogLine.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kdtest {

// Records the pauses taken through kdwin::Sleep while it lives.
class SleepRecorder
{
public:
    SleepRecorder()
    {
        previous = kdwin::testing::setSleepHook([this](kdwin::DWORD ms) { sleeps.push_back(ms); });
    }
    ~SleepRecorder() { kdwin::testing::setSleepHook(previous); }
    std::vector<kdwin::DWORD> sleeps;

private:
    kdwin::testing::SleepHook previous;
};

// Points the platform root at a fresh folder for one test and restores the
// process's root afterwards.
class ScopedRoot
{
public:
    ScopedRoot() : saved(kdwin::platformRoot()) { kdwin::testing::resetForTest(dir.path()); }
    ~ScopedRoot() { kdwin::testing::resetForTest(saved); }
    QString path() const { return dir.path(); }

private:
    QString saved;
    QTemporaryDir dir;
};

// Requests to the loopback stand-ins must go straight there, never through
// a proxy the environment names.
inline void clearProxyEnvironment()
{
    for (const char *name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
}

// Writes the settings of the platform root at root and has them read anew:
// the program reads them once per root.
inline ::testing::AssertionResult writeSettings(const QString &root, const QByteArray &text)
{
    QFile file(root + QStringLiteral("/settings.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ::testing::AssertionFailure() << "cannot write " << file.fileName().toStdString();
    file.write(text);
    file.close();
    kdwin::testing::resetForTest(root);
    return ::testing::AssertionSuccess();
}

// The log's lines reach its file in batches: what this process logged so far
// is written before any file is read, so a test that reads the log sees it.
inline QByteArray readFile(const QString &path)
{
#if __has_include("KDLogLine.h")
    KDLogLine::flush();
#endif
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

#if __has_include("KDLogLine.h")
// Sends the program's text log, at every level, to a file of the test's while
// it lives: by default the program's own C:\bloat\UI.txt under the platform
// root in force, else the Windows or native path given. The log's former path
// and level come back afterwards.
class LogCapture
{
public:
    LogCapture() : LogCapture(QStringLiteral("C:\\bloat\\UI.txt")) {}
    explicit LogCapture(const QString &path)
        : savedPath(KDLogLine::filePath)
        , savedLevel(KDLogLine::maxLevel)
        , file(kdwin::nativePath(path))
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        KDLogLine::setFilePath(path.toStdString());
        KDLogLine::setMaxLevel(5);
    }
    ~LogCapture()
    {
        KDLogLine::setFilePath(savedPath);
        KDLogLine::setMaxLevel(savedLevel);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The log file's native path.
    QString path() const { return file; }
    QByteArray text() const { return readFile(file); }
    bool contains(const QByteArray &needle) const { return text().contains(needle); }
    int count(const QByteArray &needle) const { return text().count(needle); }
    // The log's lines, without their ends.
    QStringList lines() const
    {
        QStringList result = QString::fromUtf8(text()).split(QStringLiteral("\r\n"));
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

private:
    std::string savedPath;
    int savedLevel;
    QString file;
};
#endif

// Acting as another local account (setpriv, or a fork that drops to another
// uid) takes root.
inline bool canActAsOtherAccounts()
{
    return ::geteuid() == 0;
}

// The cases of a table that act as another local account: when the test does
// not run as root they are left out, and KDTEST_SKIP_LEFT_OUT ends the test as
// skipped, naming them, so that no case is passed over in silence.
class RootOnlyCases
{
public:
    // True when the case can run here; otherwise it is noted as left out.
    bool runs(const std::string &what)
    {
        if (canActAsOtherAccounts())
            return true;
        leftOut.push_back(what);
        return false;
    }
    std::string reason() const
    {
        std::string text = "not run as root, so no other local account: left out";
        for (const std::string &what : leftOut)
            text += " \"" + what + "\"";
        return text;
    }
    std::vector<std::string> leftOut;
};

// Runs where the caller's test body can return.
#define KDTEST_SKIP_LEFT_OUT(cases)                                                                \
    do {                                                                                           \
        if (!(cases).leftOut.empty())                                                              \
            GTEST_SKIP() << (cases).reason();                                                      \
    } while (0)

#define KDTEST_REQUIRE_OTHER_ACCOUNTS()                                                            \
    do {                                                                                           \
        if (!kdtest::canActAsOtherAccounts())                                                      \
            GTEST_SKIP() << "acting as another local account takes root";                          \
    } while (0)

// The stand-in lets only an elevated process (root here) write under
// HKEY_LOCAL_MACHINE, as Windows does: a test that sets a machine-wide value
// cannot run as an ordinary account.
#define KDTEST_REQUIRE_ELEVATED()                                                                  \
    do {                                                                                           \
        if (::geteuid() != 0)                                                                      \
            GTEST_SKIP() << "writing under HKEY_LOCAL_MACHINE takes an elevated process (root)";   \
    } while (0)

// Runs the event loop until the condition holds or the time is up.
template<typename Condition>
bool waitUntil(Condition condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The last lines of a log, to go with a failure that it explains.
inline std::string logTail(const QString &path, int lines = 40)
{
    const QByteArray text = readFile(path);
    if (text.isEmpty())
        return "(" + path.toStdString() + " is empty or missing)";
    QList<QByteArray> all = text.split('\n');
    if (all.last().isEmpty())
        all.removeLast();
    const int first = std::max(0, int(all.size()) - lines);
    std::string tail
        = "last " + std::to_string(all.size() - first) + " lines of " + path.toStdString() + ":";
    for (int i = first; i < all.size(); ++i)
        tail += "\n  " + all.at(i).toStdString();
    return tail;
}

// As waitUntil; a condition that never holds fails with the tail of the log
// that tells why.
template<typename Condition>
::testing::AssertionResult waitLogged(Condition condition, int timeoutMs, const QString &logPath)
{
    if (kdtest::waitUntil(condition, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "still false after " << timeoutMs << " ms; " << logTail(logPath);
}

// A child object that the test needs, of that type, by its name (any name
// when none is given). When there is none the test fails naming it (instead
// of crashing on a null pointer); the exception ends the test.
struct MissingChild : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

template<class T>
T *child(const QObject *parent, const QString &name = QString(),
         Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    const std::string named
        = name.isNull() ? std::string() : " named \"" + name.toStdString() + "\"";
    if (!parent) {
        ADD_FAILURE() << "no object to look for a " << T::staticMetaObject.className() << named
                      << " in";
        throw MissingChild("null parent");
    }
    if (T *found = parent->findChild<T *>(name, options))
        return found;
    std::string what = std::string("no ") + T::staticMetaObject.className() + named
                       + (options.testFlag(Qt::FindChildrenRecursively) ? " in " : " directly in ")
                       + parent->metaObject()->className() + " \""
                       + parent->objectName().toStdString() + "\"";
    if (const QObject *other = parent->findChild<QObject *>(name, options); other && !name.isNull())
        what += std::string(" (there is a ") + other->metaObject()->className() + " of that name)";
    ADD_FAILURE() << what;
    throw MissingChild(what);
}

// The same under an owning pointer (std::unique_ptr and the like).
template<class T, class Owner, class = decltype(std::declval<const Owner &>().get())>
T *child(const Owner &owner, const QString &name = QString(),
         Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    return child<T>(owner.get(), name, options);
}

// A child that may rightly be missing, for the tests that check whether it is
// there: null when there is none.
template<class T>
T *maybeChild(const QObject *parent, const QString &name = QString(),
              Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    return parent ? parent->findChild<T *>(name, options) : nullptr;
}

template<class T, class Owner, class = decltype(std::declval<const Owner &>().get())>
T *maybeChild(const Owner &owner, const QString &name = QString(),
              Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    return maybeChild<T>(owner.get(), name, options);
}

// Runs action on a modal widget from inside an event loop (a timer, the
// widget's own exec()). A missing child has failed the test by then; its
// exception must not cross Qt's event loop, and the modal must not hold the
// test, so the modal is closed.
template<class Action>
void onModal(QWidget *modal, Action action)
{
    try {
        action();
    } catch (const MissingChild &) {
        if (modal)
            modal->close();
    }
}

} // namespace kdtest
