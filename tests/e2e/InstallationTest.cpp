// The end of the installation road against the simulator: the setup program
// the simulated service downloads, once started, has the service announce a
// new category list; the program ends on it and its new copy connects.
#include "E2eSupport.h"
#include "KDRequestDownloadUpdate.h"
#include "KDSocketHeader.h"
#include "KdTestSupport.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Asks the stand's service for the update's download, as the updater does;
// the Windows path of the setup that broadcast 419 names lies under the root.
bool requestDownload(const e2e::ProgramStand &stand)
{
    const QString folder = stand.root.path() + "/drive_c/ProgramData/Tutelio Sarvolt";
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost,
                         quint16(kdtest::readFile(folder + "/DFPort.dat").toUInt()));
    if (!socket.waitForConnected(5000))
        return false;
    KDRequestDownloadUpdate request;
    const char *bytes = request.toByteArray();
    socket.write(bytes, request.getSize());
    QByteArray reply;
    while (reply.size() < int(KDSocketHeader::Size) && socket.waitForReadyRead(5000))
        reply += socket.readAll();
    return reply.size() >= int(KDSocketHeader::Size);
}

TEST(Installation, SetupEndsTheProgramAndItsNewCopyConnects)
{
    e2e::ProgramStand stand;
    ASSERT_NO_FATAL_FAILURE(stand.start());
    ASSERT_TRUE(requestDownload(stand));
    const QString setup
        = stand.root.path() + "/drive_c/ProgramData/Tutelio Sarvolt/Download/TutelioSetup.exe";
    // The program hears of the finished download before the setup runs.
    ASSERT_TRUE(stand.waitUntil([&] {
        return kdtest::readFile(stand.log).contains("Got an broadcast item, number: 419");
    }));

    // Started as the updater starts it, from a copy elsewhere.
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath("TutelioSetup.exe");
    ASSERT_TRUE(QFile::copy(setup, copy));
    QProcess installer;
    installer.start(copy, {"-s"});
    ASSERT_TRUE(installer.waitForFinished(10000));
    EXPECT_EQ(installer.exitCode(), 0) << installer.readAllStandardError().toStdString();

    ASSERT_TRUE(stand.first.waitForFinished(10000));
    EXPECT_EQ(stand.first.exitCode(), 0);
    EXPECT_TRUE(kdtest::readFile(stand.log).contains("Got an broadcast item, number: 513"));
    EXPECT_TRUE(stand.waitUntil([&] { return stand.connections() == 2; }, 20000));
    const std::vector<pid_t> successors = e2e::programsIn(stand.root.path());
    EXPECT_EQ(successors.size(), 1u);
    for (const pid_t pid : successors)
        ::kill(pid, SIGTERM);
    EXPECT_TRUE(stand.waitUntil([&] { return e2e::programsIn(stand.root.path()).empty(); }, 5000));
}

} // namespace
