// Both channels trust only root and the account the program runs as: the
// port file, every folder above it and the listener must belong to one of
// them, and nobody else may be able to change the file or its folders;
// anything else is a service that is not ready: no connection, and the
// receiver keeps trying. The accounts are real: children that drop to other
// uids (the tests run as root).
#include "KDBroadcastReceiver.h"
#include "KDPortFile.h"
#include "KDSocketClient.h"
#include "OtherAccount.h"
#include "RawPeer.h"
#include "ServiceSimulator.h"
#include "ServiceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kdtest;
using kdsim::ServiceSimulator;

constexpr uid_t kRunning = 4100; // the account the checks take as their own
constexpr uid_t kOther = 4200;
constexpr uint32_t kNobody = 0xFFFFFFFFu;

QString portFolder(const QString &root)
{
    return root + "/drive_c/ProgramData/Tutelio Sarvolt";
}

QString portFile(const QString &root, const char *name)
{
    return portFolder(root) + "/" + name;
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool writeFile(const QString &path, const QByteArray &text, uid_t owner, mode_t mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    return ::chown(native(path), owner, owner) == 0 && ::chmod(native(path), mode) == 0;
}

// The checks act as an ordinary account for as long as the object lives.
struct RunningAs
{
    explicit RunningAs(uid_t uid) { KD::testing::setRunningUid(uid); }
    ~RunningAs() { KD::testing::setRunningUid(std::nullopt); }
};

class ServicePeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        client.setTimeouts(kdtest::shortTimeouts(100, 200));
        receiver.setTimeouts(kdtest::shortTimeouts(100, 200));
        ASSERT_TRUE(sim.start());
        // Other accounts may pass through the test's root, as through a home.
        ASSERT_EQ(::chmod(native(root.path()), 0755), 0);
    }

    ScopedRoot root;
    LogCapture log;
    ServiceSimulator sim;
    KDSocketClient client;
    KDBroadcastReceiver receiver;
};

// The port file's mode: only its owner may write it.
TEST_F(ServicePeerTest, PortFileWritableByOthersIsRefused)
{
    struct Case
    {
        mode_t mode;
        bool trusted;
    };
    for (const Case c : {Case{0644, true}, Case{0600, true}, Case{0400, true}, Case{0664, false},
                         Case{0646, false}, Case{0666, false}}) {
        ASSERT_EQ(::chmod(QFile::encodeName(portFile(root.path(), "DFPort.dat")), c.mode), 0);
        KDSocketClient fresh;
        fresh.setTimeouts(client.getTimeouts());
        EXPECT_EQ(fresh.connectToService(), c.trusted) << std::oct << c.mode;
        EXPECT_EQ(fresh.isConnected(), c.trusted) << std::oct << c.mode;
    }
    EXPECT_TRUE(log.contains("[FATAL] The file 'DFPort.dat' is writable by other users => no "
                             "connection to the default port"));
}

// Who owns and who can change the file and its folders, and who listens.
TEST_F(ServicePeerTest, OnlyRootAndThisAccountNameAndHoldThePort)
{
    KDTEST_REQUIRE_OTHER_ACCOUNTS();
    enum Who { Root, Running, Other };
    const auto uidOf = [](Who who) { return who == Root ? 0 : who == Running ? kRunning : kOther; };
    enum class Put {
        File,           // written, then given to its owner
        RenamedOver,    // its owner renames its own over the file of this account
        CreatedMissing, // its owner creates it where it was missing
        Link,           // a symbolic link to a file of its owner elsewhere
    };
    struct Case
    {
        const char *what;
        Put put;
        Who fileOwner;
        mode_t fileMode;
        Who folderOwner; // of the file's folder
        mode_t folderMode;
        mode_t aboveMode; // of the folder above it
        Who listener;
        bool trusted;
    };
    const Case cases[] = {
        {"this account's", Put::File, Running, 0644, Root, 0755, 0755, Running, true},
        {"root's", Put::File, Root, 0644, Root, 0755, 0755, Root, true},
        {"root's file, this account's listener", Put::File, Root, 0644, Root, 0755, 0755, Running,
         true},
        {"folder of this account", Put::File, Running, 0600, Running, 0700, 0755, Running, true},
        {"sticky folder of root", Put::File, Running, 0644, Root, 01777, 0755, Running, true},
        {"another account's file and listener", Put::File, Other, 0644, Root, 0755, 0755, Other,
         false},
        {"another account's file, this account's listener", Put::File, Other, 0644, Root, 0755,
         0755, Running, false},
        {"this account's file, another account's listener", Put::File, Running, 0644, Root, 0755,
         0755, Other, false},
        {"renamed over in a folder others can write", Put::RenamedOver, Other, 0644, Root, 0777,
         0755, Other, false},
        {"root's file in a folder others can write", Put::File, Root, 0644, Root, 0777, 0755, Root,
         false},
        {"created where it was missing, in a sticky folder of root", Put::CreatedMissing, Other,
         0644, Root, 01777, 0755, Other, false},
        {"sticky folder of this account", Put::File, Running, 0644, Running, 01777, 0755, Running,
         false},
        {"folder of another account", Put::File, Running, 0644, Other, 0755, 0755, Running, false},
        {"folder its group can write", Put::File, Running, 0644, Root, 0775, 0755, Running, false},
        {"folder above that others can write", Put::File, Running, 0644, Root, 0755, 0777, Running,
         false},
        {"link to a file of this account in a folder others can write", Put::Link, Running, 0644,
         Root, 0755, 0755, Running, false},
    };
    sim.stop();
    RunningAs running(kRunning);
    const QString folder = portFolder(root.path());
    const QString above = QFileInfo(folder).absolutePath();
    const QString file = portFile(root.path(), "DFPort.dat");
    QDir().mkpath(root.path() + "/open");
    ASSERT_EQ(::chmod(native(root.path() + "/open"), 0777), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ListenerAs listener(uidOf(c.listener));
        ASSERT_NE(listener.port, 0);
        const QByteArray port = QByteArray::number(listener.port);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(native(folder), uidOf(c.folderOwner), uidOf(c.folderOwner)), 0);
        ASSERT_EQ(::chmod(native(folder), c.folderMode), 0);
        ASSERT_EQ(::chmod(native(above), c.aboveMode), 0);
        switch (c.put) {
        case Put::File:
            ASSERT_TRUE(writeFile(file, port, uidOf(c.fileOwner), c.fileMode));
            break;
        case Put::RenamedOver:
            ASSERT_TRUE(writeFile(file, "1", kRunning, 0644));
            ASSERT_TRUE(writeAndRenameAs(uidOf(c.fileOwner), native(file).toStdString(),
                                         port.toStdString()));
            break;
        case Put::CreatedMissing:
            ASSERT_TRUE(writeAndRenameAs(uidOf(c.fileOwner), native(file).toStdString(),
                                         port.toStdString()));
            break;
        case Put::Link:
            ASSERT_TRUE(
                writeFile(root.path() + "/open/DFPort.dat", port, uidOf(c.fileOwner), c.fileMode));
            ASSERT_EQ(::symlink(native(root.path() + "/open/DFPort.dat"), native(file)), 0);
            break;
        }
        EXPECT_EQ(KD::servicePort("DFPort.dat", "default", 5000), c.trusted ? listener.port : 0);
        // The file alone names no owner when it or its folders are refused.
        if (c.trusted) {
            EXPECT_EQ(KD::portFileOwner("DFPort.dat").value_or(kNobody), uidOf(c.fileOwner));
        } else if (c.listener == c.fileOwner) {
            EXPECT_FALSE(KD::portFileOwner("DFPort.dat").has_value());
        }
    }
    ASSERT_EQ(::chmod(native(above), 0755), 0);
}

// End to end: port files and listeners of another account reach neither
// channel; once the files name the service's own ports again the receiver
// connects.
TEST_F(ServicePeerTest, AnotherAccountsFilesAndListenersAreRefusedOnBothChannels)
{
    KDTEST_REQUIRE_OTHER_ACCOUNTS();
    ListenerAs requests(kOther);
    ListenerAs broadcasts(kOther);
    ASSERT_NE(requests.port, 0);
    ASSERT_NE(broadcasts.port, 0);
    const auto name = [&](uid_t owner) {
        ASSERT_TRUE(writeFile(portFile(root.path(), "DFPort.dat"),
                              QByteArray::number(requests.port), owner, 0644));
        ASSERT_TRUE(writeFile(portFile(root.path(), "BRPort.dat"),
                              QByteArray::number(broadcasts.port), owner, 0644));
    };
    name(kOther);
    EXPECT_FALSE(client.connectToService());
    EXPECT_FALSE(client.isConnected());
    EXPECT_TRUE(log.contains("[FATAL] The file 'DFPort.dat' belongs to another user => no "
                             "connection to the default port"));
    name(0);
    EXPECT_FALSE(client.connectToService());
    EXPECT_TRUE(log.contains("[FATAL] The default port (" + QByteArray::number(requests.port)
                             + ") is held by another user => no connection"));
    receiver.start();
    EXPECT_FALSE(receiver.isConnected());
    EXPECT_TRUE(log.contains("[FATAL] The broadcast port (" + QByteArray::number(broadcasts.port)
                             + ") is held by another user => no connection"));
    // Refusals are paced like connects that fail, not repeated in a tight loop.
    QThread::msleep(300);
    EXPECT_LE(log.count("is held by another user"), 8);

    ASSERT_TRUE(writeFile(portFile(root.path(), "DFPort.dat"),
                          QByteArray::number(sim.requestPort()), 0, 0644));
    ASSERT_TRUE(writeFile(portFile(root.path(), "BRPort.dat"),
                          QByteArray::number(sim.broadcastPort()), 0, 0644));
    EXPECT_TRUE(sim.waitForBroadcastClients(1, 3000)) << "the receiver keeps trying";
    EXPECT_TRUE(client.connectToService());
    receiver.shutdown();
}

// Each refusal is logged with its own cause, and only the address the
// program connects to, 127.0.0.1, counts: a listener of another account on
// ::1 neither receives the connection nor blocks it.
TEST_F(ServicePeerTest, TheLogNamesWhyThereIsNoConnection)
{
    enum class Listen {
        Nobody,
        Running,
        Other,
        OtherOnIpv6Loopback,
        RunningAndOtherOnIpv6Loopback,
        OtherOnIpv6Any
    };
    struct Case
    {
        const char *what;
        Listen listen;
        bool portFile;
        bool connects;
        const char *line; // %1: the port named in the file
    };
    const Case cases[] = {
        {"nothing listens", Listen::Nobody, true, false,
         "[FATAL] Nothing listens on the default port (%1) => no connection"},
        {"no port file", Listen::Running, false, false,
         "[FATAL] The file 'DFPort.dat' is not exist => no connection to the default port"},
        {"this account listens", Listen::Running, true, true, "The default port is: %1"},
        {"another account listens", Listen::Other, true, false,
         "[FATAL] The default port (%1) is held by another user => no connection"},
        {"another account on ::1 beside this account's listener",
         Listen::RunningAndOtherOnIpv6Loopback, true, true, "The default port is: %1"},
        {"another account on ::1 alone", Listen::OtherOnIpv6Loopback, true, false,
         "[FATAL] Nothing listens on the default port (%1) => no connection"},
        {"another account on the IPv6 any address, which takes IPv4 too", Listen::OtherOnIpv6Any,
         true, false, "[FATAL] The default port (%1) is held by another user => no connection"},
    };
    sim.stop();
    const bool asRoot = kdtest::canActAsOtherAccounts();
    std::optional<RunningAs> running;
    if (asRoot)
        running.emplace(kRunning);
    const uid_t self = asRoot ? kRunning : ::geteuid();
    kdtest::RootOnlyCases rootOnly;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool others = c.listen != Listen::Nobody && c.listen != Listen::Running;
        if (others && !rootOnly.runs(c.what))
            continue;
        std::optional<ListenerAs> ours;
        std::optional<ListenerAs> theirs;
        uint16_t port = 0;
        switch (c.listen) {
        case Listen::Nobody:
            ours.emplace(self);
            port = ours->port;
            ours.reset(); // the port was free a moment ago and is again
            break;
        case Listen::Running:
            ours.emplace(self);
            port = ours->port;
            break;
        case Listen::Other:
            theirs.emplace(kOther);
            port = theirs->port;
            break;
        case Listen::OtherOnIpv6Loopback:
            theirs.emplace(kOther, 0, "::1");
            port = theirs->port;
            break;
        case Listen::RunningAndOtherOnIpv6Loopback:
            ours.emplace(self);
            port = ours->port;
            theirs.emplace(kOther, port, "::1");
            ASSERT_EQ(theirs->port, port);
            break;
        case Listen::OtherOnIpv6Any:
            theirs.emplace(kOther, 0, "::");
            port = theirs->port;
            break;
        }
        ASSERT_NE(port, 0);
        const QString file = portFile(root.path(), "DFPort.dat");
        QFile::remove(file);
        if (c.portFile) {
            ASSERT_TRUE(writeFile(file, QByteArray::number(port), self, 0644));
        }
        const int before = log.text().size();
        KDSocketClient fresh;
        fresh.setTimeouts(client.getTimeouts());
        EXPECT_EQ(fresh.connectToService(), c.connects);
        EXPECT_EQ(KD::servicePort("DFPort.dat", "default", 5000), c.connects ? port : 0);
        const QByteArray written = log.text().mid(before);
        QString line = QString::fromLatin1(c.line);
        if (line.contains("%1"))
            line = line.arg(port);
        EXPECT_TRUE(written.contains(line.toUtf8())) << written.constData();
        const bool held = QByteArray(c.line).contains("held by another user");
        EXPECT_EQ(written.contains("held by another user"), held);
        EXPECT_EQ(written.contains("Nothing listens"), QByteArray(c.line).contains("Nothing"));
        EXPECT_FALSE(written.contains("=> connect to")) << "no line announces a connect not made";
    }
    KDTEST_SKIP_LEFT_OUT(rootOnly);
}

// A port where nobody listens, and listeners of this account, of root and
// of another account.
TEST_F(ServicePeerTest, OnlyListenersOfRootOrThisAccountAreTrusted)
{
    EXPECT_TRUE(KD::listenerTrusted(sim.requestPort())) << "the simulator runs as this account";
    const quint16 port = sim.requestPort();
    sim.stop();
    EXPECT_FALSE(KD::listenerTrusted(port)) << "nobody listens";
    EXPECT_FALSE(KD::listenerTrusted(0));
    EXPECT_FALSE(KD::listenerTrusted(65536));
    KDTEST_REQUIRE_OTHER_ACCOUNTS();
    RunningAs running(kRunning);
    for (const uid_t uid : {uid_t(0), kRunning, kOther}) {
        ListenerAs listener(uid);
        ASSERT_NE(listener.port, 0);
        EXPECT_EQ(KD::listenerTrusted(listener.port), uid != kOther) << uid;
    }
}

// After connecting, the socket that answers is looked up: a listener that
// took the port after the check is caught there.
TEST_F(ServicePeerTest, TheSocketThatAnswersMustBeOfRootOrThisAccount)
{
    KDTEST_REQUIRE_OTHER_ACCOUNTS();
    RunningAs running(kRunning);
    for (const uid_t uid : {uid_t(0), kRunning, kOther}) {
        ListenerAs listener(uid);
        const int fd = connectTo(listener.port);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(KD::connectedPeerTrusted(fd, "default"), uid != kOther) << uid;
        ::close(fd);
    }
    // A dual-stack listener: the answering socket is in the IPv6 table.
    QTcpServer dualStack;
    ASSERT_TRUE(dualStack.listen(QHostAddress::Any));
    int fd = connectTo(dualStack.serverPort());
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(KD::connectedPeerTrusted(fd, "default"));
    ::close(fd);

    // The port changes hands between the check and the connect.
    ListenerAs first(kRunning);
    const uint16_t port = first.port;
    ASSERT_TRUE(KD::listenerTrusted(port));
    first.stop();
    ListenerAs thief(kOther, port);
    ASSERT_EQ(thief.port, port);
    fd = connectTo(port);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(KD::connectedPeerTrusted(fd, "broadcast"));
    ::close(fd);
    EXPECT_TRUE(log.contains(
        "[FATAL] The broadcast connection is answered by another user => no connection"));

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_FALSE(KD::connectedPeerTrusted(pipeEnds[0], "default")) << "no socket";
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    EXPECT_FALSE(KD::connectedPeerTrusted(-1, "default"));
}

} // namespace
