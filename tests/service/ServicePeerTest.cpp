// Both channels trust only a listener owned by the port file's owner, read
// from a file nobody else can rewrite; anything else is a service that is not
// ready: no connection, and the receiver keeps trying.
#include "KDBroadcastReceiver.h"
#include "KDPortFile.h"
#include "KDSocketClient.h"
#include "RawPeer.h"
#include "ServiceSimulator.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kdtest;
using kdsim::ServiceSimulator;

QString portFile(const QString &root, const char *name)
{
    return root + "/drive_c/ProgramData/Tutelio Sarvolt/" + name;
}

struct OwnerOverride
{
    explicit OwnerOverride(uint32_t uid) { KD::testing::setPortFileOwner(uid); }
    ~OwnerOverride() { KD::testing::setPortFileOwner(std::nullopt); }
};

class ServicePeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KDSocket::Timeouts fast;
        fast.connectMs = 100;
        fast.receiveMs = 200;
        client.setTimeouts(fast);
        receiver.setTimeouts(fast);
        ASSERT_TRUE(sim.start());
    }

    ScopedRoot root;
    LogCapture log{root.path()};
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

// A listener whose owner is not the port file's owner: nothing reaches it on
// either channel, and the receiver connects once the owners agree again.
TEST_F(ServicePeerTest, ListenerOfAnotherOwnerIsRefusedOnBothChannels)
{
    {
        OwnerOverride other(::getuid() + 1);
        EXPECT_FALSE(client.connectToService());
        EXPECT_FALSE(client.isConnected());
        receiver.start();
        EXPECT_FALSE(receiver.isConnected());
        EXPECT_FALSE(sim.waitForBroadcastClients(1, 300));
        EXPECT_EQ(sim.requestClientCount(), 0);
        EXPECT_TRUE(log.contains("[FATAL] The default port ("
                                 + QByteArray::number(sim.requestPort())
                                 + ") is not held by the owner of 'DFPort.dat' => no connection"));
        EXPECT_TRUE(log.contains("[FATAL] The broadcast port ("
                                 + QByteArray::number(sim.broadcastPort())
                                 + ") is not held by the owner of 'BRPort.dat' => no connection"));
        // Refusals are paced like connects that fail, not repeated in a tight loop.
        EXPECT_LE(log.count("is not held by the owner of 'BRPort.dat'"), 8);
    }
    EXPECT_TRUE(sim.waitForBroadcastClients(1, 3000)) << "the receiver keeps trying";
    EXPECT_TRUE(client.connectToService());
    receiver.shutdown();
}

// A port file naming a port where nobody listens, and a listener that the
// owner of the port file does own: only the latter is trusted.
TEST_F(ServicePeerTest, OnlyAnOwnedListenerIsTrusted)
{
    EXPECT_TRUE(KD::listenerBelongsTo(sim.requestPort(), ::getuid()));
    EXPECT_FALSE(KD::listenerBelongsTo(sim.requestPort(), ::getuid() + 1));
    const quint16 port = sim.requestPort();
    sim.stop();
    EXPECT_FALSE(KD::listenerBelongsTo(port, ::getuid())) << "nobody listens";
    EXPECT_FALSE(KD::listenerBelongsTo(0, ::getuid()));
}

} // namespace
