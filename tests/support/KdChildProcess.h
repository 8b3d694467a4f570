// A child process of the test's own, running under a chosen executable name.
// The name comes from a copy of a real binary: a script would run as its
// interpreter and carry the interpreter's name.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace kdtest {

class NamedChild
{
public:
    // Runs `sleep 60` under exeName; the child is ended when the object goes.
    // With a uid it runs as that account (setpriv, from a test run as root);
    // with a platform root it runs under that root (KD_PLATFORM_ROOT).
    explicit NamedChild(const QString &exeName, std::optional<uid_t> uid = std::nullopt,
                        const QString &platformRoot = QString())
    {
        path = dir.path() + "/" + exeName;
        if (::link("/bin/sleep", QFile::encodeName(path).constData()) != 0)
            QFile::copy("/bin/sleep", path);
        if (!platformRoot.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("KD_PLATFORM_ROOT", platformRoot);
            process.setProcessEnvironment(environment);
        }
        if (uid) {
            // The other account must reach the program.
            ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
            const QString id = QString::number(*uid);
            process.start("/usr/bin/setpriv",
                          {"--reuid=" + id, "--regid=" + id, "--clear-groups", path, "60"});
        } else {
            process.start(path, {"60"});
        }
        process.waitForStarted(5000);
        // Until the program named runs (setpriv replaces itself with it).
        QElapsedTimer clock;
        clock.start();
        while (running() && clock.elapsed() < 5000
               && QFile::symLinkTarget(QString("/proc/%1/exe").arg(pid())) != path)
            QThread::msleep(2);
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
