// The broadcast message against hand-built bytes, and the receiver against the
// service simulator: queueing, logging, reconnection and shut-down.
#include "KDBroadcast.h"
#include "KDBroadcastReceiver.h"
#include "KDRequestBroadcast.h"
#include "KDSocketClient.h"
#include "RawPeer.h"
#include "ServiceSimulator.h"
#include "ServiceTestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <ctime>

namespace {

using namespace kdtest;
using kdsim::ServiceSimulator;

// The hand-built bytes and the message under test carry this same timestamp, so the stretches of
// header compared in WritesTheSameLayout can match byte for byte.
constexpr int64_t kStamp = 0x0000018C2A3B4C5DLL;

// A broadcast of type 421 with a 10-byte text, written from the layout.
QByteArray handBroadcast()
{
    // 231 is the full size: 152 bytes of header, 21 up to the text, 10 of text, 40 of block and 8
    // for the last two integers. Changing a field below means changing this number and the offsets
    // after it.
    QByteArray b = handHeader(kStamp, 0, 0, 231, 421, u"hdr");
    // Appends the lowest byte first, so 0x11223344 becomes 44 33 22 11. The width decides how many
    // bytes go out, and higher bits are dropped.
    const auto put = [&b](uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            b += char(uint8_t(value >> (8 * i)));
    };
    put(0x11223344, 4); // intValue1 at 152
    put(0x7F, 1);       // byteValue at 156
    put(0xFFFFFFFE, 4); // intValue2 at 157
    put(3, 4);          // intValue3 at 161
    put(4, 4);          // intValue4 at 165
    // The length counts bytes, not characters: five UTF-16 units make 10, with no terminator.
    put(10, 4);         // L at 169
    // The literal is split because "\0" followed directly by a digit would be read as one octal
    // escape. The explicit length is needed too, as the constructor would otherwise stop at the
    // first NUL.
    b += QByteArray("8\0.\0"
                    "0\0.\0"
                    "1\0",
                    10); // "8.0.1" at 173
    for (int i = 0; i < 40; ++i)
        b += char(0xA0 + i); // block at 183
    put(5, 4);               // intValue5 at 223
    put(uint32_t(-6), 4);    // intValue6 at 227
    return b;
}

// The scalar fields hold different values, so a field read at its neighbour's offset shows up as a
// wrong number.
TEST(BroadcastMessage, ReadsEveryFieldAtItsOffset)
{
    const QByteArray bytes = handBroadcast();
    ASSERT_EQ(bytes.size(), 231);
    KDBroadcast broadcast;
    ASSERT_EQ(broadcast.fromByteArray(bytes.constData(), uint32_t(bytes.size())), 0);
    const KDBroadcastItem item = KDBroadcastItem::fromBroadcast(broadcast);
    EXPECT_EQ(item.type, 421);
    EXPECT_EQ(item.intValue1, 0x11223344);
    // userId, categoryId, headerName and result are second names for intValue1, intValue2, name
    // and intValue6, so each must give the same value as its field.
    EXPECT_EQ(item.userId(), 0x11223344);
    EXPECT_EQ(item.byteValue, 0x7F);
    EXPECT_EQ(item.intValue2, -2);
    EXPECT_EQ(item.categoryId(), -2);
    EXPECT_EQ(item.intValue3, 3);
    EXPECT_EQ(item.intValue4, 4);
    EXPECT_EQ(item.text, u"8.0.1");
    EXPECT_EQ(item.name, u"hdr");
    EXPECT_EQ(item.headerName(), u"hdr");
    EXPECT_EQ(item.block[0], 0xA0);
    // The block runs from 0xA0 to 0xC7, above 127 throughout, so bytes that came back signed would
    // fail here.
    EXPECT_EQ(item.block[39], 0xA0 + 39);
    EXPECT_EQ(item.intValue5, 5);
    EXPECT_EQ(item.intValue6, -6);
    EXPECT_EQ(item.result(), -6);
    EXPECT_EQ(broadcast.getTimestamp(), kStamp);
}

TEST(BroadcastMessage, WritesTheSameLayout)
{
    KDBroadcast broadcast(421);
    broadcast.setIntValue1(0x11223344);
    broadcast.setByteValue(0x7F);
    broadcast.setIntValue2(-2);
    broadcast.setIntValue3(3);
    broadcast.setIntValue4(4);
    broadcast.setText(u"8.0.1");
    std::array<uint8_t, 40> block;
    for (int i = 0; i < 40; ++i)
        block[size_t(i)] = uint8_t(0xA0 + i);
    broadcast.setBlock(block);
    broadcast.setIntValue5(5);
    broadcast.setIntValue6(-6);
    broadcast.setName(u"hdr");
    broadcast.setTimestamp(kStamp);
    const char *bytes = broadcast.toByteArray();
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(broadcast.getSize(), 231);
    const QByteArray written(bytes, 231);
    const QByteArray expected = handBroadcast();
    // Bytes 128 to 151, the end of the header, are left out of the comparison; the payload is
    // compared from its first byte at 152.
    EXPECT_EQ(written.left(128), expected.left(128));
    EXPECT_EQ(written.mid(152), expected.mid(152));
}

TEST(BroadcastMessage, ShortMessagesAndUserName)
{
    // 200 bytes: header fields taken, payload left at zero.
    QByteArray shortOne = handHeader(kStamp, 0, 0, 200, 408, u"n") + QByteArray(48, '\x55');
    KDBroadcast broadcast;
    // 3 is the answer for a message too short for its layout. The header is still taken, which is
    // why type and name are filled in below.
    EXPECT_EQ(broadcast.fromByteArray(shortOne.constData(), 200), 3);
    KDBroadcastItem item = KDBroadcastItem::fromBroadcast(broadcast);
    EXPECT_EQ(item.type, 408);
    EXPECT_EQ(item.name, u"n");
    // The 48 bytes after the header would be enough for intValue1, which would then read
    // 0x55555555. Zero shows that a short payload is not taken in part.
    EXPECT_EQ(item.intValue1, 0);
    EXPECT_EQ(item.intValue6, 0);
    // A text length that runs past the end is too short as well.
    QByteArray lying = handBroadcast();
    // Raises the length from 10 to 12. The layout then needs 173 + 12 + 40 + 8 = 233 bytes, two
    // more than the 231 given.
    lying[169] = char(12);
    KDBroadcast other;
    EXPECT_EQ(other.fromByteArray(lying.constData(), 231), 3);
    EXPECT_EQ(other.getIntValue1(), 0);

    KDBroadcast deleted(408);
    deleted.setUserName(u"A name longer than twenty-one units");
    const char *bytes = deleted.toByteArray();
    KDBroadcast back;
    ASSERT_EQ(back.fromByteArray(bytes, uint32_t(deleted.getSize())), 0);
    item = KDBroadcastItem::fromBroadcast(back);
    EXPECT_EQ(item.userName(), u"A name longer than tw");
    // The field is indexed in bytes: 21 units of two bytes fill 0 to 41, so the terminator starts
    // at 42.
    EXPECT_EQ(item.userNameField()[42], 0) << "the NUL after 21 units";
    EXPECT_EQ(item.userNameField(), back.getUserNameField());
}

// Starts the simulator but leaves the receiver idle, so that a test can still change the time-outs
// or stop the service before the first connection.
class ReceiverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        receiver.setTimeouts(kdtest::shortTimeouts(200, 300));
        ASSERT_TRUE(sim.start());
    }
    void TearDown() override { EXPECT_EQ(sim.violations(), 0); }

    // Waits for both ends, since the receiver can count itself connected before the simulator has
    // taken it in, and a broadcast sent in between could be missed. A failed ASSERT leaves this
    // helper but not the test that called it.
    void startReceiver()
    {
        receiver.start();
        ASSERT_TRUE(receiver.isConnected());
        ASSERT_TRUE(sim.waitForBroadcastClients(1, 2000));
    }

    // Waits for n queued items and takes them.
    std::vector<KDBroadcastItem> take(size_t n, int timeoutMs = 3000)
    {
        std::vector<KDBroadcastItem> items;
        QElapsedTimer timer;
        timer.start();
        // The time limit covers the whole batch, not each item. On time-out fewer than n items
        // come back, so callers check the size before indexing.
        while (items.size() < n && timer.elapsed() < timeoutMs) {
            // Looks before popping, because popping an empty queue gives a default item and logs a
            // warning instead of waiting.
            if (receiver.isEmpty())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            else
                items.push_back(receiver.popBroadcast());
        }
        return items;
    }

    static QByteArray broadcastOf(int type, int userId = 0, const std::u16string &name = {})
    {
        KDBroadcast broadcast(type);
        broadcast.setIntValue1(userId);
        broadcast.setName(name.c_str());
        const char *bytes = broadcast.toByteArray();
        // Copies the bytes while the message still exists, so the result does not depend on the
        // local object.
        return QByteArray(bytes, broadcast.getSize());
    }

    // Members are destroyed in reverse order: the receiver goes first, while the simulator, the
    // log and the root are still there.
    ScopedRoot root;
    LogCapture log;
    ServiceSimulator sim;
    KDBroadcastReceiver receiver;
};

TEST_F(ReceiverTest, QueuesInOrderAndLogsAllButQuotaReset)
{
    startReceiver();
    EXPECT_TRUE(log.contains("The broadcast port is: " + QByteArray::number(sim.broadcastPort())));
    sim.sendBroadcast(broadcastOf(404));
    sim.sendBroadcast(broadcastOf(420));
    sim.sendBroadcast(broadcastOf(402, 7));
    const std::vector<KDBroadcastItem> items = take(3);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].type, 404);
    EXPECT_EQ(items[1].type, 420);
    EXPECT_EQ(items[2].type, 402);
    EXPECT_EQ(items[2].userId(), 7);
    EXPECT_TRUE(receiver.isEmpty());
    // Three broadcasts arrive but two lines are expected, from 420 and 402. Type 404 is queued
    // like the others.
    EXPECT_EQ(log.count("Got a broadcast. Type = "), 2) << "404 writes no line";
    EXPECT_TRUE(log.contains("Got a broadcast. Type = Undefined - 420"));
    EXPECT_TRUE(log.contains("Got a broadcast. Type = BROADCAST_NOTIFY_LOGIN"));
    EXPECT_FALSE(log.contains("BROADCAST_NOTIFY_QUOTA_RESET"));
}

TEST_F(ReceiverTest, ShortBroadcastIsQueuedWithZeros)
{
    startReceiver();
    // fromByteArray answers 3 for a message of this shape, yet the receiver must still queue it,
    // with none of the 0x77 filler in its fields.
    sim.sendRawBroadcast(handHeader(kStamp, 0, 0, 200, 409, u"x") + QByteArray(48, '\x77'));
    const std::vector<KDBroadcastItem> items = take(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].type, 409);
    EXPECT_EQ(items[0].name, u"x");
    EXPECT_EQ(items[0].intValue1, 0);
    EXPECT_EQ(items[0].byteValue, 0);
    EXPECT_TRUE(items[0].text.empty());
}

TEST_F(ReceiverTest, BroadcastsWrittenTogetherAreAllQueued)
{
    startReceiver();
    const QByteArray one = broadcastOf(405, 3);
    QByteArray two = broadcastOf(406, 4);
    two[8] = char(two[8] + 1); // another message: another timestamp
    // One write carries both messages, so the receiver has to find where the first ends and keep
    // the rest for the second.
    sim.sendRawBroadcast(one + two);
    const std::vector<KDBroadcastItem> items = take(2);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].type, 405);
    EXPECT_EQ(items[1].type, 406);
    EXPECT_EQ(items[1].userId(), 4);
}

TEST_F(ReceiverTest, SecondCopyRelayIsDelivered)
{
    // A second copy of the interface asks, through the request channel, for
    // the broadcast that shows the running one.
    startReceiver();
    KDSocketClient client;
    client.setTimeouts(receiver.getTimeouts());
    ASSERT_TRUE(client.connectToService());
    KDRequestBroadcast request;
    request.setBroadcastType(416);
    const char *bytes = request.toByteArray();
    EXPECT_EQ(client.sendData(bytes, request.getSize()), 156);
    // No sendBroadcast here: the simulator itself turns the request into the broadcast that
    // arrives.
    const std::vector<KDBroadcastItem> items = take(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].type, 416);
}

TEST_F(ReceiverTest, PasswordInHeaderNameIsNeverLogged)
{
    startReceiver();
    sim.sendBroadcast(broadcastOf(415, 0, u"Hidden-Pw-42"));
    const std::vector<KDBroadcastItem> items = take(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].headerName(), u"Hidden-Pw-42");
    EXPECT_FALSE(log.contains("Hidden-Pw"));
    // Looks for the name as UTF-16 bytes, which the plain search above would miss. The length of
    // 11 is six letters and the five NULs between them.
    EXPECT_FALSE(log.contains(QByteArray("H\0i\0d\0d\0e\0n", 11)));
}

TEST_F(ReceiverTest, EmptyQueueGivesDefaultItem)
{
    // The receiver was never started, so this also shows that popping does not wait for a
    // broadcast.
    const KDBroadcastItem item = receiver.popBroadcast();
    EXPECT_EQ(item.type, 0);
    EXPECT_TRUE(log.contains("[ WARN] KDBroadcastReceiver::popBroadcast - the queue is empty"));
}

TEST_F(ReceiverTest, ReconnectsWhenTheServiceComesBack)
{
    startReceiver();
    sim.stop();
    // The service comes back on other ports and writes new port files.
    ServiceSimulator again;
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(again.waitForBroadcastClients(1, 3000)) << "the thread connected again";
    again.sendBroadcast(broadcastOf(400));
    const std::vector<KDBroadcastItem> items = take(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].type, 400);
    // TearDown checks the fixture's simulator, so the second one is checked here.
    EXPECT_EQ(again.violations(), 0);
}

TEST_F(ReceiverTest, KeepsTryingWhileTheServiceIsAway)
{
    sim.stop();
    QElapsedTimer timer;
    timer.start();
    receiver.start(); // connects once, then the thread retries
    EXPECT_FALSE(receiver.isConnected());
    EXPECT_LT(timer.elapsed(), 150) << "a service that is not there holds nobody";
    // The thread paces its tries by the connect time-out instead of spinning.
    const auto cpuMs = [] {
        // Measures processor time of the whole process, the receiver's thread included. It stands
        // still while threads sleep: 1 s and 250000000 ns give 1250.
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    };
    const int64_t cpuBefore = cpuMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // A thread spinning through the 500 ms sleep would use about that much processor time, far
    // over the 150 allowed.
    EXPECT_LT(cpuMs() - cpuBefore, 150);
    ServiceSimulator back;
    ASSERT_TRUE(back.start());
    ASSERT_TRUE(back.waitForBroadcastClients(1, 3000));
    back.sendBroadcast(broadcastOf(401));
    ASSERT_EQ(take(1).size(), 1u);
}

TEST_F(ReceiverTest, ShutdownDuringAReceiveIsPrompt)
{
    KDSocket::Timeouts slow;
    slow.receiveMs = 5000;
    // Replaces the short waits from SetUp, and has to come before the receiver starts.
    receiver.setTimeouts(slow);
    startReceiver();
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the thread waits for data
    QElapsedTimer timer;
    timer.start();
    receiver.shutdown();
    // The receive could wait about 5 seconds more, so ending within one shows that shutdown
    // interrupts the wait rather than sitting it out.
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(receiver.isConnected());
    receiver.start(); // does not come back
    EXPECT_FALSE(receiver.isConnected());
}

} // namespace

namespace {

TEST(ReceiverInstance, StartsOnFirstUseAndShutsDown)
{
    ScopedRoot root;
    LogCapture log;
    ServiceSimulator sim;
    ASSERT_TRUE(sim.start());
    // The first call connects at once, so the root and the simulator must be ready before it.
    KDBroadcastReceiver *receiver = KDBroadcastReceiver::instance();
    ASSERT_EQ(receiver, KDBroadcastReceiver::instance());
    EXPECT_TRUE(receiver->isConnected());
    ASSERT_TRUE(sim.waitForBroadcastClients(1, 2000));
    EXPECT_EQ(sim.broadcastClientCount(), 1) << "the second call started nothing";
    KDBroadcast broadcast(513);
    const char *bytes = broadcast.toByteArray();
    sim.sendBroadcast(QByteArray(bytes, broadcast.getSize()));
    QElapsedTimer timer;
    timer.start();
    while (receiver->isEmpty() && timer.elapsed() < 3000)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // If the wait above timed out, this pops a default item of type 0 and the test fails here.
    EXPECT_EQ(receiver->popBroadcast().type, 513);
    // Stops the shared receiver while this test's simulator and root still exist. The object is
    // not destroyed, as the pointer is used again on the next line.
    KDBroadcastReceiver::shutdownInstance();
    EXPECT_FALSE(receiver->isConnected());
    EXPECT_EQ(sim.violations(), 0);
}

} // namespace
