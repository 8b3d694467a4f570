// A child process of the test's own, running under a chosen executable name.
// The name comes from a copy of a real binary: a script would run as its
// interpreter and carry the interpreter's name.
#pragma once

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

namespace kdtest {

class NamedChild
{
public:
    // Runs `sleep 60` under exeName; the child is ended when the object goes.
    explicit NamedChild(const QString &exeName)
    {
        path = dir.path() + "/" + exeName;
        if (::link("/bin/sleep", QFile::encodeName(path).constData()) != 0)
            QFile::copy("/bin/sleep", path);
        process.start(path, {"60"});
        process.waitForStarted(5000);
    }
    ~NamedChild()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    NamedChild(const NamedChild &) = delete;
    NamedChild &operator=(const NamedChild &) = delete;

    bool running() const { return process.state() == QProcess::Running; }
    uint32_t pid() const { return static_cast<uint32_t>(process.processId()); }
    bool waitForEnd(int ms = 5000) { return process.waitForFinished(ms); }

    QTemporaryDir dir;
    QString path;
    QProcess process;
};

} // namespace kdtest
