// The standalone simulator and the service record of its platform root: one
// live kdsim per root, and records left behind do not lock a root forever.
#include "SimTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString builtSimulator()
{
    return QCoreApplication::applicationDirPath() + "/../kdsim";
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString recordPath(const QTemporaryDir &root)
{
    return root.path() + "/services/rador.json";
}

// Starts a simulator on `root` and waits for its banner; false when it ends
// or stays silent instead.
bool startServing(QProcess &program, const QString &exe, const QTemporaryDir &root)
{
    program.start(exe, {"--root", root.path()});
    if (!program.waitForStarted(5000))
        return false;
    QByteArray banner;
    while (!banner.contains('\n') && program.waitForReadyRead(5000))
        banner += program.readAllStandardOutput();
    return banner.contains("requests on");
}

void stop(QProcess &program)
{
    program.terminate();
    program.waitForFinished(5000);
}

TEST(SimProgramRoot, ASecondSimulatorLeavesTheLiveOneServing)
{
    if (!QFile::exists(builtSimulator()))
        GTEST_SKIP() << "kdsim is not built";
    QTemporaryDir root;
    // The first one runs from a copy that is then deleted, as a rebuild
    // replaces the binary under a running demo: it is a live kdsim all the same.
    QTemporaryDir bin;
    const QString copy = bin.path() + "/kdsim";
    ASSERT_TRUE(QFile::copy(builtSimulator(), copy));
    QProcess first;
    ASSERT_TRUE(startServing(first, copy, root));
    ASSERT_TRUE(QFile::remove(copy));
    const QString portFolder = root.path() + "/drive_c/ProgramData/Tutelio Sarvolt";
    const QByteArray requestPort = readAll(portFolder + "/DFPort.dat");
    const QByteArray broadcastPort = readAll(portFolder + "/BRPort.dat");
    const QByteArray record = readAll(recordPath(root));
    ASSERT_FALSE(requestPort.isEmpty());
    ASSERT_TRUE(record.contains(QByteArray::number(first.processId())));

    QProcess second;
    second.start(builtSimulator(), {"--root", root.path()});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 3);
    const QByteArray message = second.readAllStandardError();
    EXPECT_TRUE(message.contains("already serves")) << message.toStdString();
    EXPECT_TRUE(message.contains(QByteArray::number(first.processId()))) << message.toStdString();

    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(readAll(portFolder + "/DFPort.dat"), requestPort);
    EXPECT_EQ(readAll(portFolder + "/BRPort.dat"), broadcastPort);
    EXPECT_EQ(readAll(recordPath(root)), record);
    stop(first);
}

TEST(SimProgramRoot, ARecordOfNoLiveSimulatorDoesNotLockTheRoot)
{
    if (!QFile::exists(builtSimulator()))
        GTEST_SKIP() << "kdsim is not built";
    QProcess ended;
    ended.start("true", QStringList());
    ASSERT_TRUE(ended.waitForStarted(5000));
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(5000));

    const struct
    {
        const char *what;
        QByteArray record;
    } cases[] = {
        {"ended process", "{\"pid\":" + QByteArray::number(endedPid) + ",\"state\":4}"},
        // A pid reused by another program: this test binary.
        {"other program",
         "{\"pid\":" + QByteArray::number(QCoreApplication::applicationPid()) + ",\"state\":4}"},
        {"no pid", "{\"state\":4}"},
        {"not JSON", "\x01garbage"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(QDir().mkpath(root.path() + "/services"));
        QFile file(recordPath(root));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.record);
        file.close();
        QProcess program;
        EXPECT_TRUE(startServing(program, builtSimulator(), root))
            << program.readAllStandardError().toStdString();
        stop(program);
    }
}

} // namespace
