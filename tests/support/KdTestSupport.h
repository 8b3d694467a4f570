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
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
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

// A named child object that the test needs, of that type. When there is
// none the test fails naming it (instead of crashing on a null pointer); the
// exception ends the test.
struct MissingChild : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

template<class T>
T *child(const QObject *parent, const QString &name)
{
    if (!parent) {
        ADD_FAILURE() << "no object to look for \"" << name.toStdString() << "\" in";
        throw MissingChild("null parent");
    }
    if (T *found = parent->findChild<T *>(name))
        return found;
    std::string what = std::string("no ") + T::staticMetaObject.className() + " named \""
                       + name.toStdString() + "\" in " + parent->metaObject()->className() + " \""
                       + parent->objectName().toStdString() + "\"";
    if (const QObject *other = parent->findChild<QObject *>(name))
        what += std::string(" (there is a ") + other->metaObject()->className() + " of that name)";
    ADD_FAILURE() << what;
    throw MissingChild(what);
}

// The same under an owning pointer (std::unique_ptr and the like).
template<class T, class Owner, class = decltype(std::declval<const Owner &>().get())>
T *child(const Owner &owner, const QString &name)
{
    return child<T>(owner.get(), name);
}

} // namespace kdtest
