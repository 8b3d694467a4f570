// The simulator's own transport, seen by a plain socket client: port files
// and published state, request framing, reply packages, broadcast pacing,
// and the standalone program.
#include "ServiceSimulator.h"
#include "KDBroadcast.h"
#include "KDRequestBroadcast.h"
#include "KDRequestCheckUpdate.h"
#include "KDRequestConfigEntry.h"
#include "KDSocketHeader.h"
#include "KDWinProcess.h"
#include "RawPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace kdtest;
using kdsim::ServiceSimulator;

// Reads four bytes as a little-endian number, lowest byte first, so C8 00 00 00 gives 200. The
// caller must make sure that offset + 4 bytes are there.
uint32_t u32At(const QByteArray &bytes, int offset)
{
    uint32_t value = 0;
    // The cast through uint8_t keeps a byte of 0x80 or more from being sign-extended where char is
    // signed: 216 is stored as D8 and would otherwise set all the higher bits.
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
    return value;
}

// The length is passed along because a message holds zero bytes, at which a plain C string would
// end. The result is a copy, so it no longer depends on the message.
QByteArray messageOf(KDSocketStructure &message)
{
    const char *bytes = message.toByteArray();
    return QByteArray(bytes, message.getSize());
}

// Takes the root as an argument so that a test can also look into a root that is not the process's
// current one.
QString portFile(const QString &root, const char *name)
{
    return root + "/drive_c/ProgramData/Tutelio Sarvolt/" + name;
}

// A result of 0 from parseHeader means the header was accepted. The parsed fields are dropped;
// tests read single ones with u32At.
bool headerChecks(const QByteArray &package)
{
    KDSocketHeader header;
    return KDSocketStructure::parseHeader(package.constData(), uint32_t(package.size()), header)
           == 0;
}

TEST(ServiceSimulator, PortFilesAndPublishedState)
{
    ScopedRoot root;
    EXPECT_FALSE(KD::WinHelper::isServiceRunning());
    {
        // The inner block ends the simulator's life while the root still exists, so the check
        // after it sees what the destructor left behind.
        ServiceSimulator sim;
        ASSERT_TRUE(sim.start());
        EXPECT_NE(sim.requestPort(), 0);
        EXPECT_NE(sim.requestPort(), sim.broadcastPort());
        EXPECT_EQ(readFile(portFile(root.path(), "DFPort.dat")),
                  QByteArray::number(sim.requestPort()));
        EXPECT_EQ(readFile(portFile(root.path(), "BRPort.dat")),
                  QByteArray::number(sim.broadcastPort()));
        EXPECT_TRUE(KD::WinHelper::isServiceRunning());
    }
    EXPECT_FALSE(KD::WinHelper::isServiceRunning()) << "stopped when the simulator ends";

    ServiceSimulator::Options late;
    late.runningDelayMs = 150;
    ServiceSimulator delayed(late);
    ASSERT_TRUE(delayed.start());
    EXPECT_FALSE(KD::WinHelper::isServiceRunning());
    QElapsedTimer timer;
    timer.start();
    // Polls instead of sleeping a fixed time, and gives up after 3 seconds so that a state that is
    // not published fails the test rather than hanging it.
    while (!KD::WinHelper::isServiceRunning() && timer.elapsed() < 3000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(KD::WinHelper::isServiceRunning());
    // The timer starts only after start() has returned and the state was read once, so part of the
    // 150 ms may already be over; 100 leaves room for that.
    EXPECT_GE(timer.elapsed(), 100);
}

// The simulator writes below options.root, while isServiceRunning looks in the process's own root.
// With two different roots the simulator is up and yet not seen as running.
TEST(ServiceSimulator, OtherRootAndTakenPort)
{
    ScopedRoot current;
    QTemporaryDir other;
    ServiceSimulator::Options options;
    options.root = other.path();
    ServiceSimulator sim(options);
    ASSERT_TRUE(sim.start());
    EXPECT_EQ(readFile(portFile(other.path(), "DFPort.dat")),
              QByteArray::number(sim.requestPort()));
    EXPECT_TRUE(QFileInfo::exists(other.path() + "/services/rador.json"));
    EXPECT_FALSE(QFileInfo::exists(portFile(current.path(), "DFPort.dat")));
    EXPECT_FALSE(KD::WinHelper::isServiceRunning()) << "not in the process's own root";

    ServiceSimulator::Options clash;
    // The first simulator is still alive and holds this port, so the second cannot listen on it
    // and start() has to report that.
    clash.requestPort = sim.requestPort();
    ServiceSimulator second(clash);
    EXPECT_FALSE(second.start());
}

// Each test gets its own started simulator, with counters at zero. The root is declared before the
// simulator, so it is created first and destroyed last, and the simulator's files have a place for
// its whole life.
class SimulatorWireTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(sim.start()); }

    ScopedRoot root;
    ServiceSimulator sim;
};

TEST_F(SimulatorWireTest, RequestsAreFramedByTheirSize)
{
    QByteArray seen;
    // The handler only records the request and passes it on to the default answer, so the reply
    // checked below is the ordinary one.
    sim.setRequestHandler([&seen](const QByteArray &request, int id) {
        seen = request;
        return ServiceSimulator::defaultAnswer(request, id);
    });
    RawClient client(sim.requestPort());
    ASSERT_TRUE(client.isConnected());
    // 3000 bytes, written in three pieces with pauses.
    const QByteArray request = handPackage(1, 0, 0, 109, QByteArray(3000 - 152, 'u'));
    // The first 100 bytes end inside the 152-byte header. The next 1900 complete the header but
    // leave 1000 bytes of payload open, so the request must be held back until the third write.
    client.write(request.left(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    client.write(request.mid(100, 1900));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    client.write(request.mid(2000));
    // The reply is the 152-byte header and one payload byte. Offset 28 holds the message type,
    // here 200, and the payload byte at offset 152 is 1.
    const QByteArray reply = client.read(153);
    ASSERT_EQ(reply.size(), 153);
    EXPECT_TRUE(headerChecks(reply));
    EXPECT_EQ(u32At(reply, 28), 200u);
    EXPECT_EQ(reply[152], char(1));
    EXPECT_EQ(sim.requestCount(), 1);
    EXPECT_EQ(sim.lastRequest(), request);
    EXPECT_EQ(seen, request);
    EXPECT_EQ(sim.violations(), 0);
}

TEST_F(SimulatorWireTest, BrokenFramingIsAViolation)
{
    QByteArray badMagic = handPackage(1, 0, 0, 121, {});
    badMagic[0] = 'X';
    QByteArray badCheck = handPackage(1, 0, 0, 121, {});
    badCheck[128] = '0';
    QByteArray tooSmall = handPackage(1, 0, 0, 121, {});
    // The size field starts at offset 24. An empty message has size 152, and this lowers it to
    // 100, less than the header alone.
    tooSmall[24] = char(100);
    QByteArray tooBig = handPackage(1, 0, 0, 121, {});
    // Byte 26 is the third byte of the size, so 0x20 there adds 0x20 << 16 = 2097152 to the 152
    // already present.
    tooBig[26] = char(0x20); // 2 MiB
    int expected = 0;
    for (const QByteArray &bytes : {badMagic, badCheck, tooSmall, tooBig}) {
        // Every case needs a new connection, since the simulator closes the one that carried the
        // broken bytes.
        RawClient client(sim.requestPort());
        client.write(bytes);
        EXPECT_TRUE(client.read(1, 2000).isEmpty()) << "no reply, connection closed";
        EXPECT_EQ(sim.violations(), ++expected);
    }
    // Messages with broken framing are counted as violations but not as requests.
    EXPECT_EQ(sim.requestCount(), 0);

    // Here the framing is right and the handler itself reports the violation. The request is then
    // counted, gets no reply and brings the violations from 4 to 5.
    sim.setRequestHandler([](const QByteArray &, int) {
        kdsim::SimAnswer answer;
        answer.violation = true;
        return answer;
    });
    RawClient client(sim.requestPort());
    KDRequestConfigEntry request;
    client.write(messageOf(request));
    ASSERT_TRUE(sim.waitForRequests(1, 2000));
    EXPECT_TRUE(client.silentFor(100));
    EXPECT_EQ(sim.violations(), expected + 1);
}

TEST_F(SimulatorWireTest, RelayAndCheckUpdateGetNoReply)
{
    RawClient listener(sim.broadcastPort());
    // The listener must be registered before the relay is sent, or the broadcast could go out with
    // nobody there to receive it.
    ASSERT_TRUE(sim.waitForBroadcastClients(1, 2000));
    RawClient client(sim.requestPort());
    KDRequestBroadcast relay;
    relay.setBroadcastType(416);
    KDRequestCheckUpdate check;
    // Both messages go out in one write, so the simulator has to split them by their sizes to
    // count two requests.
    client.write(messageOf(relay) + messageOf(check));
    ASSERT_TRUE(sim.waitForRequests(2, 2000));
    EXPECT_TRUE(client.silentFor(150)) << "nothing on the request channel";
    const QByteArray broadcast = listener.read(221);
    ASSERT_EQ(broadcast.size(), 221);
    EXPECT_TRUE(headerChecks(broadcast));
    EXPECT_EQ(u32At(broadcast, 28), 416u);
    // Only the relay leads to a broadcast, with the type set in it, 416. The update check adds
    // nothing on this channel either.
    EXPECT_TRUE(listener.silentFor(100));
    EXPECT_EQ(sim.violations(), 0);
}

TEST_F(SimulatorWireTest, LongRepliesGoInFullPackages)
{
    // The timestamp needs more than 32 bits, so the comparison of bytes 8 to 15 below covers both
    // halves of the field. The package count is given as 0 and must come out as 3.
    const QByteArray message = handPackage(0x18C2A3B4C5DLL, 0, 0, 216, QByteArray(2000, 'z'));
    sim.setRequestHandler([&message](const QByteArray &, int) {
        kdsim::SimAnswer answer;
        answer.hasReply = true;
        answer.reply = message;
        return answer;
    });
    RawClient client(sim.requestPort());
    KDRequestConfigEntry request;
    client.write(messageOf(request));
    // 2000 payload bytes: 872 + 872 + 256.
    const QByteArray wire = client.read(3 * 152 + 2000);
    ASSERT_EQ(wire.size(), 3 * 152 + 2000);
    // A full package is 1024 bytes, 152 of header and 872 of payload. The third starts at 2048 and
    // has 408 bytes, 152 + 256.
    const QByteArray packages[] = {wire.left(1024), wire.mid(1024, 1024), wire.mid(2048)};
    QByteArray payload;
    for (uint32_t i = 0; i < 3; ++i) {
        const QByteArray &p = packages[i];
        EXPECT_TRUE(headerChecks(p)) << i;
        EXPECT_EQ(p.mid(8, 8), message.mid(8, 8)) << "same timestamp in every package";
        EXPECT_EQ(u32At(p, 16), i) << "sequenceNo";
        EXPECT_EQ(u32At(p, 20), 3u) << "totalPackage";
        // The size is that of the message with a single header, 152 + 2000, not the length of this
        // package nor the 2456 bytes on the wire.
        EXPECT_EQ(u32At(p, 24), 2152u) << "size of the whole message";
        EXPECT_EQ(u32At(p, 28), 216u);
        payload += p.mid(152);
    }
    EXPECT_EQ(packages[2].size(), 152 + 256);
    EXPECT_EQ(payload, message.mid(152));
    EXPECT_TRUE(client.silentFor(50));
}

TEST_F(SimulatorWireTest, BroadcastsArePacedWithFreshStamps)
{
    RawClient first(sim.broadcastPort());
    RawClient second(sim.broadcastPort());
    ASSERT_TRUE(sim.waitForBroadcastClients(2, 2000));
    KDBroadcast a(402), b(403);
    // Both broadcasts start with the same stamp, so different stamps on arrival show that the
    // simulator sets its own.
    a.setTimestamp(5);
    b.setTimestamp(5);
    QElapsedTimer timer;
    timer.start();
    sim.sendBroadcast(messageOf(a));
    sim.sendBroadcast(messageOf(b));
    const QByteArray one = first.read(221);
    const qint64 firstAt = timer.elapsed();
    const QByteArray two = first.read(221);
    const qint64 secondAt = timer.elapsed();
    ASSERT_EQ(one.size(), 221);
    ASSERT_EQ(two.size(), 221);
    // The two were queued back to back, so a gap seen by the receiver comes from the simulator's
    // pacing.
    EXPECT_GE(secondAt - firstAt, 40);
    EXPECT_EQ(u32At(one, 28), 402u);
    EXPECT_EQ(u32At(two, 28), 403u);
    EXPECT_NE(one.mid(8, 8), two.mid(8, 8)) << "each broadcast has its own timestamp";
    EXPECT_NE(one.mid(8, 8), QByteArray("\x05\0\0\0\0\0\0\0", 8));
    // The second client has read nothing so far, so both broadcasts wait in its socket: 2 * 221 =
    // 442 bytes, in the order sent.
    EXPECT_EQ(second.read(442), one + two) << "every client gets every broadcast";
}

// The pacing of an earlier run does not hold back the first broadcast after a
// restart, however long that run lasted.
TEST_F(SimulatorWireTest, RestartSendsTheFirstBroadcastAtOnce)
{
    {
        RawClient before(sim.broadcastPort());
        ASSERT_TRUE(sim.waitForBroadcastClients(1, 2000));
        // A run long enough that a stale schedule would be seen.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        KDBroadcast early(402);
        sim.sendBroadcast(messageOf(early));
        ASSERT_EQ(before.read(221).size(), 221);
    }
    sim.stop();
    ASSERT_TRUE(sim.start());
    // The port is asked for again after the restart instead of reusing the earlier number.
    RawClient after(sim.broadcastPort());
    ASSERT_TRUE(sim.waitForBroadcastClients(1, 2000));
    KDBroadcast late(403);
    QElapsedTimer timer;
    timer.start();
    sim.sendBroadcast(messageOf(late));
    const QByteArray received = after.read(221);
    ASSERT_EQ(received.size(), 221);
    EXPECT_EQ(u32At(received, 28), 403u);
    // The bound is half of the 600 ms the first run lasted, so a wait as long as that run would
    // exceed it.
    EXPECT_LT(timer.elapsed(), 300);
}

TEST_F(SimulatorWireTest, FaultHooksShapeTheReply)
{
    RawClient client(sim.requestPort());
    KDRequestConfigEntry request;
    const QByteArray bytes = messageOf(request);

    // This fault names a request code; the two further down leave it unset and still meet the same
    // kind of request. Its bytes are sent as they are, without a header.
    ServiceSimulator::Fault raw;
    raw.code = 121;
    raw.raw = "raw bytes";
    sim.addFault(raw);
    client.write(bytes);
    EXPECT_EQ(client.read(9), QByteArray("raw bytes"));

    ServiceSimulator::Fault split;
    split.packages = 3;
    split.packagePauseMs = 40;
    // The two rounds below use up this count, so the third request meets the delayed fault alone.
    split.count = 2;
    sim.addFault(split);
    for (int round = 0; round < 2; ++round) {
        client.write(bytes);
        // A one-byte payload cannot be cut in three: one package.
        const QByteArray reply = client.read(153);
        EXPECT_EQ(u32At(reply, 20), 1u) << round;
    }
    ServiceSimulator::Fault delayed;
    delayed.delayMs = 150;
    sim.addFault(delayed);
    QElapsedTimer timer;
    timer.start();
    client.write(bytes);
    EXPECT_EQ(client.read(153).size(), 153);
    // The timer starts before the write and so includes the whole delay; 10 ms are allowed for
    // timer inaccuracy.
    EXPECT_GE(timer.elapsed(), 140);
    sim.clearFaults();
    EXPECT_EQ(sim.violations(), 0);
}

TEST(ServiceSimulatorProgram, RunsUntilTerminated)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../kdsim";
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "kdsim is not built beside the tests";
    ScopedRoot root;
    QProcess process;
    // The program gets this test's root, so the state and port files it writes are found by the
    // helpers in this process.
    process.start(program, {"--root", root.path()});
    ASSERT_TRUE(process.waitForStarted(5000));
    QElapsedTimer timer;
    timer.start();
    // A started process is not yet a listening one, so the port file is read only once the running
    // state has been published.
    while (!KD::WinHelper::isServiceRunning() && timer.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(KD::WinHelper::isServiceRunning());
    const QByteArray port = readFile(portFile(root.path(), "DFPort.dat"));
    // A missing or unreadable port file gives port 0, which the connection check on the next line
    // turns into a failure.
    RawClient client(uint16_t(port.toUInt()));
    ASSERT_TRUE(client.isConnected());
    KDRequestConfigEntry request;
    client.write(messageOf(request));
    EXPECT_EQ(client.read(153).size(), 153);
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(5000));
    // SIGTERM left to its default action would be reported as a crash exit. A normal exit with
    // code 0 shows that the program handles the signal and ends by itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(KD::WinHelper::isServiceRunning());
    // The state file outlives the program and has been rewritten on the way out, which is why the
    // service no longer counts as running.
    EXPECT_TRUE(readFile(root.path() + "/services/rador.json").contains("\"state\":1"));
}

} // namespace
