// The broadcast receiver reads with the connection's own receive: a broadcast
// cut in two by the network arrives whole, and one over the size cap costs the
// connection, which the receiver opens again for the broadcasts that follow.
#include "KDBroadcast.h"
#include "KDBroadcastReceiver.h"
#include "RawPeer.h"
#include "ServiceSimulator.h"
#include "ServiceTestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace kdtest;

class BroadcastReceiveTest : public ::testing::Test
{
protected:
    // Started, connected and with waits short enough for a test.
    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        receiver.setTimeouts(kdtest::shortTimeouts(200, 300, receiver.getTimeouts()));
        receiver.start();
        ASSERT_TRUE(sim.waitForBroadcastClients(1, 2000));
    }
    void TearDown() override { EXPECT_EQ(sim.violations(), 0); }

    static bool waitUntil(const std::function<bool()> &condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 3000)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return condition();
    }

    static QByteArray broadcastOf(int type, int userId)
    {
        KDBroadcast broadcast(type);
        broadcast.setIntValue1(userId);
        const char *bytes = broadcast.toByteArray();
        return QByteArray(bytes, broadcast.getSize());
    }

    ScopedRoot root;
    LogCapture log;
    kdsim::ServiceSimulator sim;
    KDBroadcastReceiver receiver;
};

TEST_F(BroadcastReceiveTest, BroadcastCutInTwoArrivesWhole)
{
    const QByteArray whole = broadcastOf(402, 7);
    sim.sendRawBroadcast(whole.left(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(40)); // the receiver holds the first part
    sim.sendRawBroadcast(whole.mid(100));
    ASSERT_TRUE(waitUntil([this] { return !receiver.isEmpty(); }));
    const KDBroadcastItem item = receiver.popBroadcast();
    EXPECT_EQ(item.type, 402);
    EXPECT_EQ(item.userId(), 7);
    EXPECT_EQ(log.count("Can not parse header"), 0);
}

TEST_F(BroadcastReceiveTest, OversizeBroadcastCostsTheConnectionOnly)
{
    QByteArray oversize = handPackage(0x18C2A3B4C5DLL, 2, 0, 402, QByteArray(872, 'a'));
    oversize.replace(24, 4, QByteArray("\x01\x00\x00\x01", 4)); // 16 MiB + 1
    sim.sendRawBroadcast(oversize);
    ASSERT_TRUE(waitUntil([this] { return log.contains("Message over 16777216 bytes: dropped"); }));
    ASSERT_TRUE(waitUntil([this] { return log.count("Connected successful to") == 2; }))
        << "the receiver connects again";
    // The receiver logs its connection before the simulator has taken it in.
    ASSERT_TRUE(waitUntil([this] { return sim.broadcastClientCount() == 1; }));
    sim.sendBroadcast(broadcastOf(405, 3));
    ASSERT_TRUE(waitUntil([this] { return !receiver.isEmpty(); }));
    EXPECT_EQ(receiver.popBroadcast().type, 405);
    EXPECT_TRUE(receiver.isEmpty()) << "nothing was made of the oversize one";
}

} // namespace
