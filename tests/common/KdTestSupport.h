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
#include <QString>
#include <QTemporaryDir>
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

} // namespace kdtest
