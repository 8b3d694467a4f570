// The request/reply client against the service simulator on its own thread:
// port files, one exchange at a time, stale replies, faults, big replies.
#include "KDPortFile.h"
#include "KDReplyTrueFalse.h"
#include "KDRequestCheckUpdate.h"
#include "KDRequestConfigEntry.h"
#include "KDSocketClient.h"
#include "RawPeer.h"
#include "ServiceSimulator.h"
#include "ServiceTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using namespace kdtest;
using kdsim::ServiceSimulator;

// The simulated ProgramData folder below a test's root. KD::readPortFile finds the files that
// writePortFile leaves here, so both sides must agree on this path.
QString dataFolder(const QString &root)
{
    return root + "/drive_c/ProgramData/Tutelio Sarvolt";
}

// WriteOnly truncates, so a later case replaces the text of an earlier one, and the file is closed
// on return, before a reader opens it. A failed ASSERT leaves only this helper: the calling test
// runs on.
void writePortFile(const QString &root, const char *name, const QByteArray &text)
{
    QDir().mkpath(dataFolder(root));
    QFile file(dataFolder(root) + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A request of type 121 with default fields. The bytes are copied into the QByteArray, so the
// result does not depend on the local request object that produced them.
QByteArray request121()
{
    KDRequestConfigEntry request;
    const char *bytes = request.toByteArray();
    return QByteArray(bytes, request.getSize());
}

// Answers every request with 200 whose result byte counts the requests, so
// a test can tell which request a reply belongs to.
kdsim::RequestHandler countingHandler()
{
    // The handler may be copied when it is stored, so the counter is shared: every copy goes on
    // with the same count. It is atomic because requests are answered on the simulator's thread
    // while the test runs on its own.
    auto counter = std::make_shared<std::atomic<int>>(0);
    return [counter](const QByteArray &, int) {
        KDReplyTrueFalse reply;
        // Counted before use: the first request is answered with 1, the second with 2. The cast to
        // one byte would wrap at the 256th request.
        reply.setResult(uint8_t(++*counter));
        const char *bytes = reply.toByteArray();
        kdsim::SimAnswer answer;
        answer.hasReply = true;
        answer.reply = QByteArray(bytes, reply.getSize());
        return answer;
    };
}

// A connected client and simulator for each test. Members are destroyed in reverse order, so the
// client goes first, then the simulator, and the root folder that holds the port file last.
class SocketClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The second number is the receive time-out: the tests pick their delays around these 500
        // ms, below it for a slow answer and above it for one that comes too late.
        client.setTimeouts(kdtest::shortTimeouts(300, 500));
        ASSERT_TRUE(sim.start());
        // The simulator has to be started first: the client learns the port from the port file and
        // needs a listener behind it.
        ASSERT_TRUE(client.connectToService());
    }
    // Runs after each fixture test, so a violation counted by `sim` fails a test whose own checks
    // all passed. Simulators that a test creates itself are not covered.
    void TearDown() override { EXPECT_EQ(sim.violations(), 0); }

    // Gives the length of the whole reply, header included, or 0 when the exchange brought none.
    // Callers compare the length and look into `reply` only after that.
    int exchange(const QByteArray &request, std::vector<char> &reply)
    {
        return client.sendDataThenReceive(request.constData(), uint64_t(request.size()), reply);
    }
    // Returns the raw result byte, which getResult() would reduce to true or false. Parsing comes
    // first, so a reply the class rejects gives -1 and byte 152, the first after the 152-byte
    // header, is read only from an accepted one. The unsigned cast keeps values above 127 from
    // turning negative.
    static int resultOf(const std::vector<char> &reply)
    {
        KDReplyTrueFalse parsed;
        if (parsed.fromByteArray(reply.data(), uint32_t(reply.size())) != 0)
            return -1;
        return uint8_t(reply[152]);
    }

    ScopedRoot root;
    LogCapture log;
    ServiceSimulator sim;
    KDSocketClient client;
};

TEST_F(SocketClientTest, ExchangeReadsTheReply)
{
    std::vector<char> reply;
    // 152 bytes of header and one result byte make 153, the length of any true/false reply in
    // these tests.
    ASSERT_EQ(exchange(request121(), reply), 153);
    KDReplyTrueFalse parsed;
    EXPECT_EQ(parsed.fromByteArray(reply.data(), uint32_t(reply.size())), 0);
    EXPECT_TRUE(parsed.getResult());
    EXPECT_FALSE(client.isBusy());
    // The message type lies at offset 28 as a little-endian 32-bit number: 0x79 is 121.
    EXPECT_EQ(sim.lastRequest().mid(28, 4), QByteArray("\x79\x00\x00\x00", 4));
    EXPECT_TRUE(log.contains("The default port is: " + QByteArray::number(sim.requestPort())));
}

TEST_F(SocketClientTest, SecondCallerIsTurnedAwayWhileAnExchangeRuns)
{
    ServiceSimulator::Fault slow;
    // Long enough for both threads to call while the first exchange is still open, and well below
    // the 500 ms time-out, so the winner gets its answer.
    slow.delayMs = 250;
    sim.addFault(slow);
    std::atomic<int> ready{0};
    int results[2] = {-1, -1};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            // Each thread spins until both have arrived, so the two calls start nearly together.
            // Started one after the other, they might not overlap.
            while (ready < 2) {
            }
            std::vector<char> reply;
            results[i] = exchange(request121(), reply);
        });
    }
    for (std::thread &t : threads)
        t.join();
    // Either thread may win, so the results are compared as a pair: one 0 and one 153, in whatever
    // order. Both were written before the joins above.
    EXPECT_EQ(std::min(results[0], results[1]), 0);
    EXPECT_EQ(std::max(results[0], results[1]), 153);
    EXPECT_EQ(sim.requestCount(), 1) << "the turned-away caller wrote nothing";
    EXPECT_EQ(log.count("Socket is being used..."), 1);
    EXPECT_FALSE(client.isBusy());
}

TEST_F(SocketClientTest, SendDataWaitsForTheRunningExchange)
{
    ServiceSimulator::Fault slow;
    slow.delayMs = 200;
    sim.addFault(slow);
    QElapsedTimer timer;
    timer.start();
    qint64 exchangeEnded = 0;
    std::thread first([&] {
        std::vector<char> reply;
        EXPECT_EQ(exchange(request121(), reply), 153);
        exchangeEnded = timer.elapsed();
    });
    // Once the simulator has the request, the exchange is surely running and its answer is still
    // up to 200 ms away. Without this wait sendData could go first and the test would prove
    // nothing.
    ASSERT_TRUE(sim.waitForRequests(1, 2000));
    KDRequestCheckUpdate check;
    const char *bytes = check.toByteArray();
    EXPECT_EQ(client.sendData(bytes, check.getSize()), check.getSize());
    // Taken before the join, so the time spent waiting for the thread does not count as time spent
    // in sendData.
    const qint64 sendEnded = timer.elapsed();
    first.join();
    EXPECT_GE(sendEnded, exchangeEnded);
    // sendData returns when the bytes are written, not when they are received, so the simulator
    // must have counted the second request before lastRequest() is read. 0x8B is type 139.
    ASSERT_TRUE(sim.waitForRequests(2, 2000));
    EXPECT_EQ(sim.lastRequest().mid(28, 4), QByteArray("\x8B\x00\x00\x00", 4));
}

TEST_F(SocketClientTest, GuiThreadKeepsRunningTimersDuringAnExchange)
{
    // The test is about the application's main thread, the one whose event loop must go on during
    // a wait; run on another thread it would check something else.
    ASSERT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    ServiceSimulator::Fault slow;
    slow.delayMs = 200;
    sim.addFault(slow);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);
    std::vector<char> reply;
    EXPECT_EQ(exchange(request121(), reply), 153);
    // A 20 ms timer can fire about ten times within the 200 ms delay. Asking for four leaves room
    // for a busy machine, while a blocked thread would give none.
    EXPECT_GE(ticks, 4) << "the window would have kept painting";
}

// A call made by a timer while its own thread waits for an exchange is turned
// away at once; waiting for the lock its thread holds would never end.
TEST_F(SocketClientTest, CallsNestedInAnExchangeFailAtOnce)
{
    ASSERT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    ServiceSimulator::Fault slow;
    slow.delayMs = 200;
    sim.addFault(slow);
    // Starting at -1 tells a call that was turned away (0) from a timer that never fired.
    int nestedExchange = -1;
    int nestedSend = -1;
    // After 50 ms the outer exchange is in the middle of its 200 ms wait, so this runs inside that
    // wait, on the same thread. The captured locals are still alive then.
    QTimer::singleShot(50, [&] {
        std::vector<char> reply;
        nestedExchange = exchange(request121(), reply);
        const QByteArray request = request121();
        nestedSend = client.sendData(request.constData(), request.size());
        // There is no result to check: the call has to return and leave the connection alone,
        // which shows in the outer exchange still getting its 153 bytes.
        client.ensureConnected();
    });
    std::vector<char> reply;
    EXPECT_EQ(exchange(request121(), reply), 153);
    EXPECT_EQ(nestedExchange, 0);
    EXPECT_EQ(nestedSend, 0);
    EXPECT_EQ(sim.requestCount(), 1) << "the nested calls wrote nothing";
    EXPECT_FALSE(client.isBusy());
}

TEST_F(SocketClientTest, LateReplyNeverAnswersTheNextRequest)
{
    sim.setRequestHandler(countingHandler());
    ServiceSimulator::Fault late;
    late.delayMs = 700; // after the client has given up
    sim.addFault(late);
    std::vector<char> reply;
    EXPECT_EQ(exchange(request121(), reply), 0);
    EXPECT_FALSE(client.isConnected()) << "the abandoned exchange's connection is closed";
    EXPECT_TRUE(client.isServiceHung());
    EXPECT_TRUE(client.isServiceDown());
    EXPECT_TRUE(log.contains("The service did not answer within 500 ms"));

    // Until the service is seen answering, a call writes nothing and waits
    // for nothing.
    QElapsedTimer clock;
    clock.start();
    client.ensureConnected();
    EXPECT_EQ(exchange(request121(), reply), 0);
    // Far below the 500 ms receive time-out, so neither call can have waited for an answer.
    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(sim.requestCount(), 1);

    // The link's probe, on a connection of its own, finds it answering: that
    // counts as a return, and the next exchange connects afresh.
    const uint64_t returns = client.serviceReturns();
    ASSERT_TRUE(kdtest::waitUntil([&] { return !client.isServiceHung(); }, 4000));
    EXPECT_EQ(client.serviceReturns(), returns + 1);
    EXPECT_TRUE(log.contains("The service answers again"));
    client.ensureConnected(); // as getInstance does before every exchange
    ASSERT_EQ(exchange(request121(), reply), 153);
    // The result byte is the handler's own count, so the newest request's answer equals
    // requestCount(). The late answer to the first request would carry 1.
    EXPECT_EQ(resultOf(reply), sim.requestCount())
        << "the answer to this request, not the late first";
    EXPECT_GT(resultOf(reply), 1);
    // SetUp connects through connectToService, so this line comes from ensureConnected. A count of
    // one also shows that the call made while the service was hung did not try.
    EXPECT_EQ(log.count("The connection is not exist => connect to the server"), 1)
        << "the next exchange connected afresh";
}

// Bytes that follow a whole reply (a second answer the service should not
// have sent) are dropped before the next request, not read as its answer.
TEST_F(SocketClientTest, BytesAfterAWholeReplyAreDroppedBeforeTheNextRequest)
{
    sim.setRequestHandler(countingHandler());
    ServiceSimulator::Fault twice;
    // Two whole 153-byte replies in one write, with results 7 and 8 and different timestamps. The
    // handler's count does not reach these values here, so each result byte names its source.
    twice.raw = handPackage(0x18C2A3B4C5DLL, 0, 0, 200, QByteArray(1, '\x07'))
                + handPackage(0x18C2A3B4C5ELL, 0, 0, 200, QByteArray(1, '\x08'));
    sim.addFault(twice);
    std::vector<char> reply;
    ASSERT_EQ(exchange(request121(), reply), 153);
    EXPECT_EQ(resultOf(reply), 7);
    ASSERT_TRUE(client.isConnected()) << "a whole reply keeps the connection";
    ASSERT_EQ(exchange(request121(), reply), 153);
    // The handler counted the first request too, although the raw bytes took the place of its
    // answer, so the second gets 2. An 8 would be the leftover reply.
    EXPECT_EQ(resultOf(reply), 2) << "the answer to the second request";
    EXPECT_TRUE(log.contains("Discarded 153 bytes received before the request"));
}

TEST_F(SocketClientTest, FaultsGiveNoReply)
{
    // One fault and the traces it must leave: `parseLine` says whether the log gains a header
    // error, `silence` whether the client then takes the service for hung.
    struct Case
    {
        const char *what;
        ServiceSimulator::Fault fault;
        bool parseLine;
        bool silence; // only silence counts as a service that does not answer
    };
    ServiceSimulator::Fault silent, badCheck, closing;
    silent.noReply = true;
    badCheck.badCheckText = true;
    closing.closeConnection = true;
    const Case cases[] = {
        {"no reply", silent, false, true},
        {"bad check text", badCheck, true, false},
        {"closed connection", closing, false, false},
    };
    for (const Case &c : cases) {
        // The silent case leaves the client marked as hung, and in that state it would neither
        // connect nor send. The next case can start only after the service was seen answering.
        ASSERT_TRUE(kdtest::waitUntil([&] { return !client.isServiceHung(); }, 4000)) << c.what;
        client.ensureConnected();
        ASSERT_TRUE(client.isConnected()) << c.what;
        sim.addFault(c.fault);
        // The log keeps growing over the cases, so each one compares with the count just before
        // its exchange.
        const int before = log.count("Can not parse header");
        std::vector<char> reply;
        EXPECT_EQ(exchange(request121(), reply), 0) << c.what;
        EXPECT_EQ(log.count("Can not parse header"), before + (c.parseLine ? 1 : 0)) << c.what;
        EXPECT_EQ(client.isServiceHung(), c.silence) << c.what;
        EXPECT_FALSE(client.isBusy());
    }
    // After the closed connection the next check connects again.
    client.ensureConnected();
    std::vector<char> reply;
    EXPECT_EQ(exchange(request121(), reply), 153);
}

TEST_F(SocketClientTest, ClosedConnectionFailsAtOnce)
{
    ServiceSimulator::Fault closing;
    closing.closeConnection = true;
    sim.addFault(closing);
    KDSocket::Timeouts slow = client.getTimeouts();
    // Raised well above the 2000 ms limit checked below: a client that sat out its time-out on a
    // closed connection would fail the test.
    slow.receiveMs = 5000;
    client.setTimeouts(slow);
    QElapsedTimer timer;
    timer.start();
    std::vector<char> reply;
    EXPECT_EQ(exchange(request121(), reply), 0);
    EXPECT_LT(timer.elapsed(), 2000) << "a closed connection cannot deliver: no need to wait";
}

TEST_F(SocketClientTest, WrongTypeReachesTheReplyClass)
{
    ServiceSimulator::Fault wrong;
    wrong.replyType = 206;
    sim.addFault(wrong);
    std::vector<char> reply;
    // The exchange hands over a whole message whatever its type. Only the reply class compares the
    // type, and it answers 206 with its error code 5.
    ASSERT_EQ(exchange(request121(), reply), 153);
    KDReplyTrueFalse parsed;
    EXPECT_EQ(parsed.fromByteArray(reply.data(), uint32_t(reply.size())), 5);
}

TEST_F(SocketClientTest, NotConnectedSendFailsWithoutWaiting)
{
    // The fixture's client is already connected, so a fresh one is needed. With a receive time-out
    // of 5000 ms, any wait for an answer would break the 1000 ms limit.
    KDSocketClient idle; // never connected
    KDSocket::Timeouts slow;
    slow.receiveMs = 5000;
    idle.setTimeouts(slow);
    QElapsedTimer timer;
    timer.start();
    std::vector<char> reply;
    const QByteArray request = request121();
    EXPECT_EQ(idle.sendDataThenReceive(request.constData(), uint64_t(request.size()), reply), 0);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(idle.isBusy());
}

TEST_F(SocketClientTest, BigRepliesComeInPackagesAndRoundTrip)
{
    // 4 KB: five packages, the first four exactly 1024 bytes.
    QByteArray payload;
    // 3944 payload bytes at 872 a package give four full packages and one of 456. The values step
    // by 7 modulo 256, and neighbouring packages start 216 apart (872 * 7 mod 256), so swapped or
    // shifted pieces show in the comparison.
    for (int i = 0; i < 4096 - 152; ++i)
        payload += char(i * 7);
    const QByteArray message = handPackage(0x18C2A3B4C5DLL, 0, 0, 210, payload);
    for (int pause : {0, 20}) {
        sim.setRequestHandler([&](const QByteArray &, int) {
            kdsim::SimAnswer answer;
            answer.hasReply = true;
            answer.reply = message;
            return answer;
        });
        if (pause) {
            ServiceSimulator::Fault spaced;
            spaced.packagePauseMs = pause;
            sim.addFault(spaced);
        }
        std::vector<char> reply;
        // Only the first package's header is kept: 152 + 3944 = 4096. The headers of the other
        // four do not count towards the length.
        ASSERT_EQ(exchange(request121(), reply), 4096) << pause;
        const QByteArray got(reply.data(), int(reply.size()));
        EXPECT_EQ(got.mid(152), payload) << pause;
        EXPECT_EQ(got.mid(8, 8), message.mid(8, 8)) << "timestamp";
        // The handler's message was built with a count of 0, so the 5 comes from the simulator's
        // splitting and shows that the header is the one sent.
        EXPECT_EQ(got.mid(20, 4), QByteArray("\x05\x00\x00\x00", 4)) << "totalPackage";
        EXPECT_EQ(got.mid(24, 8), message.mid(24, 8)) << "size and type";
        EXPECT_EQ(log.count("Wrong time stamp"), 0);
    }
}

// A small reply the service sends as three short packages: each header
// carries the whole reply's length. Back to back they share a read; spaced by
// more than half the time-out, together they take longer than one.
TEST_F(SocketClientTest, ShortPackagesOfASmallReplyRoundTrip)
{
    QByteArray payload;
    for (int i = 0; i < 344 - 152; ++i)
        payload += char(i * 5);
    const QByteArray message = handPackage(0x18C2A3B4C5DLL, 0, 0, 210, payload);
    sim.setRequestHandler([&](const QByteArray &, int) {
        kdsim::SimAnswer answer;
        answer.hasReply = true;
        answer.reply = message;
        return answer;
    });
    const int wait = client.getTimeouts().receiveMs;
    // With a 500 ms time-out the pause is 300 ms: each single wait stays below the limit, but the
    // two pauses add up to 600. A time-out counted over the whole reply would fail here.
    for (int pause : {0, wait * 3 / 5}) {
        ServiceSimulator::Fault three;
        // The 344 bytes would fit into one package, so the split has to be asked for.
        three.packages = 3;
        three.packagePauseMs = pause;
        sim.addFault(three);
        std::vector<char> reply;
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(exchange(request121(), reply), 344) << pause;
        if (pause) {
            EXPECT_GT(timer.elapsed(), wait) << "the reply took longer than one time-out";
        }
        const QByteArray got(reply.data(), int(reply.size()));
        EXPECT_EQ(got.mid(152), payload) << pause;
        EXPECT_EQ(got.mid(20, 4), QByteArray("\x03\x00\x00\x00", 4)) << "totalPackage";
        EXPECT_EQ(got.mid(24, 8), message.mid(24, 8)) << "size and type";
        EXPECT_TRUE(client.isConnected()) << pause;
    }
    EXPECT_EQ(log.count("Can not parse header"), 0);
}

TEST_F(SocketClientTest, ForeignPackageInsideAReplyIsSkipped)
{
    // 1500 payload bytes need two packages, 872 and 628, which leaves a gap for the foreign one.
    // The reply is 152 + 1500 = 1652 bytes, with nothing of the foreign package in it.
    const QByteArray message = handPackage(0x18C2A3B4C5DLL, 0, 0, 210, QByteArray(1500, 'p'));
    sim.setRequestHandler([&](const QByteArray &, int) {
        kdsim::SimAnswer answer;
        answer.hasReply = true;
        answer.reply = message;
        return answer;
    });
    ServiceSimulator::Fault foreign;
    foreign.foreignPackage = true;
    foreign.packagePauseMs = 30;
    sim.addFault(foreign);
    std::vector<char> reply;
    ASSERT_EQ(exchange(request121(), reply), 1652);
    EXPECT_EQ(QByteArray(reply.data(), int(reply.size())).mid(152), QByteArray(1500, 'p'));
    EXPECT_EQ(log.count("Wrong time stamp. Skip this package"), 1);
}

// With the service gone every call fails at once, and the failures cost one
// connect try a second, not one per call.
TEST_F(SocketClientTest, DownServiceCostsNoWaitAndOneTryASecond)
{
    sim.stop();
    // The client has to notice the closed connection first; until then ensureConnected would find
    // nothing to do.
    ASSERT_TRUE(waitUntil([this] { return !client.isConnected(); }));
    KDSocket::Timeouts slow;
    client.setTimeouts(slow); // the program's own waits
    std::vector<char> reply;
    qint64 longest = 0;
    QElapsedTimer whole;
    whole.start();
    // In 1.5 seconds one try falls at the start and one after a second, hence the two failures
    // expected below. With 40 ms between rounds, a try on every call would log dozens.
    while (whole.elapsed() < 1500) {
        QElapsedTimer one;
        one.start();
        client.ensureConnected();
        EXPECT_EQ(exchange(request121(), reply), 0);
        longest = std::max(longest, one.elapsed());
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    EXPECT_LT(longest, 250);
    EXPECT_TRUE(client.isServiceDown());
    // No listener is left: the port is not even tried, the peer check says no.
    EXPECT_EQ(log.count("Connect to the server FAILED"), 2);
    EXPECT_EQ(client.serviceReturns(), 0u);
}

// A service back on another port is tried at once; one back on the same port
// waits for the next second, or for the word that it was seen elsewhere.
TEST_F(SocketClientTest, ReturningServiceIsTriedAtOnceWhenItShows)
{
    sim.stop();
    ASSERT_TRUE(waitUntil([this] { return !client.isConnected(); }));
    // This failed try marks the service as down and starts the one-second pause that the rest of
    // the test works against.
    client.ensureConnected();
    ASSERT_TRUE(client.isServiceDown());

    // Started under the same root, it rewrites the port file. The changed port lifts the pause, so
    // the next check connects without waiting.
    ServiceSimulator other;
    ASSERT_TRUE(other.start());
    client.ensureConnected();
    EXPECT_TRUE(client.isConnected()) << "the port file names a new port";
    EXPECT_FALSE(client.isServiceDown());
    EXPECT_EQ(client.serviceReturns(), 1u);

    const uint16_t port = other.requestPort();
    other.stop();
    ASSERT_TRUE(waitUntil([this] { return !client.isConnected(); }));
    client.ensureConnected();
    ASSERT_TRUE(client.isServiceDown());
    // The same port again, so the port file gives no sign that the service is new, and the pause
    // after the last failed try still holds.
    ServiceSimulator::Options samePort;
    samePort.requestPort = port;
    ServiceSimulator again(samePort);
    ASSERT_TRUE(again.start());
    client.ensureConnected();
    EXPECT_FALSE(client.isConnected()) << "tried less than a second ago";
    // Word from elsewhere that the service is up ends the pause; the same call that did nothing
    // two lines earlier now connects.
    client.serviceSeen();
    client.ensureConnected();
    EXPECT_TRUE(client.isConnected());
    std::vector<char> reply;
    EXPECT_EQ(exchange(request121(), reply), 153);
}

TEST(SocketClientInstance, ConnectsOnDemandAndAfterTheServiceRestarted)
{
    ScopedRoot root;
    LogCapture log;
    std::vector<char> reply;
    const QByteArray request = request121();
    // The root and the shared client outlive the rounds while the simulator does not: in round two
    // getInstance must find its old connection dead, read the new port and connect again.
    for (int round = 0; round < 2; ++round) {
        // Each round is a service started anew, on other ports.
        ServiceSimulator sim;
        ASSERT_TRUE(sim.start());
        KDSocketClient *client = KDSocketClient::getInstance();
        ASSERT_EQ(client, KDSocketClient::getInstance());
        EXPECT_TRUE(client->isConnected()) << round;
        EXPECT_EQ(client->sendDataThenReceive(request.constData(), uint64_t(request.size()), reply),
                  153)
            << round;
        EXPECT_EQ(sim.violations(), 0);
    }
    // getInstance ran four times but connected twice: the second call in each round found the
    // connection up and left it.
    EXPECT_EQ(log.count("The connection is not exist => connect to the server"), 2);
    EXPECT_EQ(log.count("Connect to the sever OK"), 2);
    EXPECT_TRUE(log.contains("----Get instance socketClient--- DONE"));
}

TEST(SocketClientPorts, PortFileTexts)
{
    ScopedRoot root;
    // Leading blanks are skipped and reading stops after the digits, so "6001 trailing" gives
    // 6001. No digits, zero, a number over 65535 or one too long for an integer all give NoPort
    // with port 0.
    struct Case
    {
        const char *text;
        KD::PortFileState state;
        int port;
    };
    const Case cases[] = {
        {"5010\n", KD::PortFileState::Found, 5010},
        {"  \t6001 trailing", KD::PortFileState::Found, 6001},
        {"abc", KD::PortFileState::NoPort, 0},
        {"", KD::PortFileState::NoPort, 0},
        {"70000", KD::PortFileState::NoPort, 0},
        {"0", KD::PortFileState::NoPort, 0},
        {"99999999999999999999", KD::PortFileState::NoPort, 0},
    };
    for (const Case &c : cases) {
        writePortFile(root.path(), "DFPort.dat", c.text);
        const KD::PortFileResult result = KD::readPortFile("DFPort.dat");
        EXPECT_EQ(int(result.state), int(c.state)) << c.text;
        EXPECT_EQ(result.port, c.port) << c.text;
    }
    // Never written under this root: an absent file is Missing, not NoPort, and the client treats
    // the two differently.
    EXPECT_EQ(int(KD::readPortFile("BRPort.dat").state), int(KD::PortFileState::Missing));
}

TEST(SocketClientPorts, BadFileFallsBackToTheDefaultPortMissingFileConnectsNowhere)
{
    // A missing file names no owner to check the listener against.
    for (const char *text : {static_cast<const char *>(nullptr), "not a port"}) {
        // A new root for each case, so the missing-file case really has no file.
        ScopedRoot root;
        LogCapture log;
        if (text)
            writePortFile(root.path(), "DFPort.dat", text);
        // The default port has a listener in both cases, so a refusal to connect in the
        // missing-file case cannot come from an empty port.
        RawPeer peer(5000);
        if (!peer.isListening())
            GTEST_SKIP() << "port 5000 is taken on this machine";
        peer.run([](int) {});
        KDSocketClient client;
        KDSocket::Timeouts fast;
        fast.connectMs = 50;
        client.setTimeouts(fast);
        // A file without a usable port still leads to port 5000; without a file the client must
        // not connect, though something listens there.
        EXPECT_EQ(client.connectToService(), text != nullptr) << (text ? text : "missing");
        EXPECT_EQ(log.contains("[FATAL] The file 'DFPort.dat' names no port => connect to the "
                               "default port (5000)"),
                  text != nullptr);
        EXPECT_EQ(log.contains("Connecting to localhost:5000 server..."), text != nullptr);
        EXPECT_EQ(log.contains("[FATAL] The file 'DFPort.dat' is not exist => no connection to "
                               "the default port"),
                  text == nullptr);
        EXPECT_FALSE(log.contains("is not exist => connect to"));
    }
}

TEST(SocketClientPorts, PortFileWithLineBreakIsUsed)
{
    ScopedRoot root;
    LogCapture log;
    RawPeer peer(5010);
    if (!peer.isListening())
        GTEST_SKIP() << "port 5010 is taken on this machine";
    peer.run([](int) {});
    writePortFile(root.path(), "DFPort.dat", "5010\n");
    KDSocketClient client;
    // Called on a client that never connected, so it goes the whole way: find the file, read the
    // number before the line break, connect.
    client.ensureConnected();
    EXPECT_TRUE(client.isConnected());
    EXPECT_TRUE(log.contains("Found the file 'DFPort.dat' => Read the default port..."));
    EXPECT_TRUE(log.contains("The default port is: 5010"));
    EXPECT_TRUE(log.contains("Connect to the sever OK"));
}

} // namespace
