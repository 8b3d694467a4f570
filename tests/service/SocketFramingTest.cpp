// The connection's framing against a scripted peer on loopback: packages,
// waits, foreign packages, bad headers and time-outs.
#include "KDSocket.h"
#include "RawPeer.h"
#include "ServiceTestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace kdtest;

constexpr int64_t kStamp = 0x0000018C2A3B4C5DLL;
constexpr uint32_t kType = 210;

class SocketFramingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        socket.setTimeouts(kdtest::shortTimeouts(300, 400));
        ASSERT_TRUE(peer.isListening());
    }

    bool connectToPeer() { return socket.connect("localhost", peer.port()); }

    // One receive on a connection of its own to a peer running the script;
    // whether that connection is still up afterwards goes to `stillUp`.
    int64_t receiveFromNewPeer(const std::function<void(int)> &script, std::vector<char> &out,
                               bool *stillUp = nullptr)
    {
        RawPeer one;
        if (!one.isListening())
            return -1;
        one.run(script);
        KDSocket s;
        s.setTimeouts(socket.getTimeouts());
        if (!s.connect("localhost", one.port()))
            return -1;
        const int64_t n = s.receive(out);
        if (stillUp)
            *stillUp = s.isConnected();
        return n;
    }

    // A peer writes the stream in pieces cut at `cuts`, 30 ms apart, and a
    // second message once the first receive is over: the first comes out as
    // `expected`, the second whole (a byte taken too many or too few by the
    // first would spoil it).
    void expectFramed(const QByteArray &stream, const std::vector<int> &cuts,
                      const QByteArray &expected, const QByteArray &next)
    {
        auto firstDone = std::make_shared<std::atomic<bool>>(false);
        RawPeer one;
        ASSERT_TRUE(one.isListening());
        one.run([&stream, &cuts, &next, firstDone](int fd) {
            int from = 0;
            for (int to : cuts) {
                writeAll(fd, stream.mid(from, to - from));
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                from = to;
            }
            writeAll(fd, stream.mid(from));
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (!*firstDone && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            writeAll(fd, next);
        });
        KDSocket s;
        s.setTimeouts(socket.getTimeouts());
        ASSERT_TRUE(s.connect("localhost", one.port()));
        std::vector<char> out;
        EXPECT_EQ(s.receive(out), expected.size());
        *firstDone = true;
        EXPECT_TRUE(QByteArray(out.data(), int(out.size())) == expected);
        std::vector<char> after;
        EXPECT_EQ(s.receive(after), next.size());
        EXPECT_TRUE(QByteArray(after.data(), int(after.size())) == next);
    }

    ScopedRoot root;
    LogCapture log;
    RawPeer peer;
    KDSocket socket;
};

QByteArray bytesOf(const std::vector<char> &v)
{
    return QByteArray(v.data(), int(v.size()));
}

TEST_F(SocketFramingTest, OnePackageWithoutCountIsOneMessage)
{
    const QByteArray payload("\x01\x2A\x00\x00\x00", 5);
    const QByteArray message = handPackage(kStamp, 0, 0, kType, payload);
    peer.run([message](int fd) { writeAll(fd, message); });
    ASSERT_TRUE(connectToPeer());
    EXPECT_TRUE(socket.isConnected());
    std::vector<char> out;
    EXPECT_EQ(socket.receive(out), 157);
    EXPECT_EQ(bytesOf(out), message);
    EXPECT_TRUE(log.contains("Connected successful to localhost:"));
    EXPECT_TRUE(log.contains("Read 157bytes"));
    EXPECT_TRUE(log.contains("Package total size: 157"));
}

TEST_F(SocketFramingTest, PackagesArrivingLaterAreCollectedBySecondWait)
{
    const QByteArray a(872, 'a'), b(872, 'b'), c(100, 'c');
    const std::vector<QByteArray> packages = handPackages(kStamp, kType, {a, b, c});
    peer.run([packages](int fd) {
        writeAll(fd, packages[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writeAll(fd, packages[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writeAll(fd, packages[2]);
    });
    ASSERT_TRUE(connectToPeer());
    std::vector<char> out;
    ASSERT_EQ(socket.receive(out), 152 + 872 + 872 + 100);
    const QByteArray got = bytesOf(out);
    EXPECT_EQ(got.left(152), handHeader(kStamp, 3, 0, 152 + 872 + 872 + 100, kType))
        << "the first package's header, as written";
    EXPECT_EQ(got.mid(152), a + b + c);
    EXPECT_TRUE(log.contains("Package #3"));
}

TEST_F(SocketFramingTest, ForeignPackageBetweenTwoIsDropped)
{
    const QByteArray a(872, 'a'), b(40, 'b');
    const std::vector<QByteArray> packages = handPackages(kStamp, kType, {a, b});
    peer.run([packages](int fd) {
        writeAll(fd, packages[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        writeAll(fd, handPackage(kStamp + 1, 1, 0, 416, QByteArray(872, 'x')));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        writeAll(fd, packages[1]);
    });
    ASSERT_TRUE(connectToPeer());
    std::vector<char> out;
    ASSERT_EQ(socket.receive(out), 152 + 872 + 40);
    EXPECT_EQ(bytesOf(out).mid(152), a + b);
    EXPECT_EQ(log.count("Wrong time stamp. Skip this package"), 1);
}

TEST_F(SocketFramingTest, CountIsTakenFromFirstPackageThatHasOne)
{
    const QByteArray a(872, 'a'), b(10, 'b');
    peer.run([a, b](int fd) {
        writeAll(fd, handHeader(kStamp, 0, 0, 152 + 882, kType) + a
                         + handHeader(kStamp, 2, 1, 152 + 882, kType) + b);
    });
    ASSERT_TRUE(connectToPeer());
    std::vector<char> out;
    ASSERT_EQ(socket.receive(out), 152 + 872 + 10);
    EXPECT_EQ(bytesOf(out).mid(152), a + b);
}

TEST_F(SocketFramingTest, MessagesArrivingTogetherAreReadOneByOne)
{
    const QByteArray first = handPackage(kStamp, 0, 0, 402, QByteArray(69, 'a'));
    const QByteArray second = handPackage(kStamp + 1, 0, 0, 403, QByteArray(69, 'b'));
    const QByteArray third = handPackage(kStamp + 2, 1, 0, 404, QByteArray(69, 'c'));
    peer.run([all = first + second + third](int fd) { writeAll(fd, all); });
    ASSERT_TRUE(connectToPeer());
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // all three wait together
    for (const QByteArray &expected : {first, second, third}) {
        std::vector<char> out;
        ASSERT_EQ(socket.receive(out), expected.size());
        EXPECT_EQ(bytesOf(out), expected);
    }
    EXPECT_EQ(log.count("Wrong time stamp"), 0);
}

TEST_F(SocketFramingTest, BadPackagesEndTheReceive)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    QByteArray badMagic = handPackage(kStamp, 0, 0, kType, "x");
    badMagic[7] = 'X';
    QByteArray badCheck = handPackage(kStamp, 0, 0, kType, "x");
    badCheck[130] = '9';
    const Case cases[] = {
        {"a read of 100 bytes", handPackage(kStamp, 0, 0, kType, "x").left(100)},
        {"bad magic", badMagic},
        {"check text that does not match", badCheck},
    };
    for (const Case &c : cases) {
        std::vector<char> out;
        const int before = log.count("Can not parse header");
        EXPECT_EQ(receiveFromNewPeer([&](int fd) { writeAll(fd, c.bytes); }, out), 0) << c.what;
        EXPECT_EQ(log.count("Can not parse header"), before + 1) << c.what;
    }
}

TEST_F(SocketFramingTest, SilenceTimesOut)
{
    peer.run([](int) {});
    ASSERT_TRUE(connectToPeer());
    std::vector<char> out;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(socket.receive(out), 0);
    EXPECT_GE(timer.elapsed(), 380);
    EXPECT_TRUE(log.contains("Timeout. Received nothing."));
}

TEST_F(SocketFramingTest, MissingPackagesTimeOut)
{
    peer.run([&](int fd) { writeAll(fd, handPackage(kStamp, 3, 0, kType, QByteArray(872, 'a'))); });
    ASSERT_TRUE(connectToPeer());
    std::vector<char> out;
    EXPECT_EQ(socket.receive(out), 0);
    EXPECT_EQ(out.size(), 1024u) << "what was accepted stays in the output";
}

// A service that is down must not hold its caller: the refusal ends the wait.
TEST_F(SocketFramingTest, RefusedConnectionFailsAtOnce)
{
    uint16_t port = 0;
    {
        RawPeer gone; // its port is free once it has closed
        port = gone.port();
    }
    KDSocket::Timeouts slow = socket.getTimeouts();
    slow.connectMs = 5000;
    socket.setTimeouts(slow);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(socket.connect("localhost", port));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(socket.isConnected());
    EXPECT_TRUE(log.contains("Failed to connect to localhost:" + QByteArray::number(port)));
    EXPECT_TRUE(log.contains("KDSocket::errorOccurred - ConnectionRefused"));
}

TEST_F(SocketFramingTest, SendWritesOnePieceAndRejectsWithoutConnection)
{
    std::vector<char> bytes(300, 'q');
    EXPECT_EQ(socket.send(bytes), -1) << "not connected";
    EXPECT_TRUE(log.contains("- -1 bytes sent"));

    QByteArray got;
    {
        RawPeer reader;
        reader.run([&](int fd) { got = readExactly(fd, 300); });
        ASSERT_TRUE(socket.connect("localhost", reader.port()));
        EXPECT_EQ(socket.send(bytes), 300);
        EXPECT_TRUE(log.contains("- Sending 300 bytes from client..."));
        EXPECT_TRUE(reader.waitForScript());
    }
    EXPECT_EQ(got, QByteArray(300, 'q'));
}

TEST_F(SocketFramingTest, LogShowsNoPayloadBytes)
{
    // The magic is all the "Data: " line may show, even when the header's name
    // field and the payload hold text.
    const QByteArray message
        = handHeader(kStamp, 0, 0, 152 + 12, 415, u"Pw-Secret") + QByteArray("Pay-Secret!!");
    peer.run([message](int fd) { writeAll(fd, message); });
    ASSERT_TRUE(connectToPeer());
    std::vector<char> out;
    ASSERT_EQ(socket.receive(out), 164);
    EXPECT_TRUE(log.contains("Data: KDSOCKET\r\n"));
    EXPECT_FALSE(log.contains("Pay-Secret"));
    EXPECT_FALSE(log.contains("Pw-Secret"));
    EXPECT_FALSE(log.contains(QByteArray("P\0w\0-\0S\0e\0c", 12)));
}

// A package is taken only once it is whole, wherever the peer's writes cut it.
TEST_F(SocketFramingTest, PackagesCutInPiecesAreCompletedFirst)
{
    const QByteArray a(872, 'a'), b(300, 'b');
    const std::vector<QByteArray> packages = handPackages(kStamp, kType, {a, b});
    const QByteArray message = packages[0] + packages[1];
    const std::vector<int> cuts[] = {
        {100},           // inside the first header
        {600},           // inside the first payload
        {1100, 1200},    // inside the second header, twice
        {1024 + 300},    // inside the last payload
        {50, 500, 1300}, // all of them
    };
    for (const std::vector<int> &cut : cuts) {
        const auto writeInPieces = [&](int fd) {
            int from = 0;
            for (int to : cut) {
                writeAll(fd, message.mid(from, to - from));
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                from = to;
            }
            writeAll(fd, message.mid(from));
        };
        std::vector<char> out;
        EXPECT_EQ(receiveFromNewPeer(writeInPieces, out), 152 + 872 + 300) << cut.front();
        EXPECT_TRUE(bytesOf(out).mid(152) == a + b) << cut.front();
    }
    EXPECT_EQ(log.count("Can not parse header"), 0);
}

// Bytes that differ from place to place, 'K' among them, so a package end
// found in the wrong place shows in the content.
QByteArray pattern(int n, int seed)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

QByteArray joined(const std::vector<QByteArray> &parts)
{
    QByteArray all;
    for (const QByteArray &part : parts)
        all += part;
    return all;
}

QByteArray stampBytes(int64_t stamp)
{
    QByteArray bytes;
    for (int i = 0; i < 8; ++i)
        bytes += char(uint8_t(uint64_t(stamp) >> (8 * i)));
    return bytes;
}

// Where a package ends is read from the headers alone (a header's size is the
// whole message's length), however the peer's writes join or cut the packages.
// Another message follows each case once its receive is over, and must come
// out whole: a byte of the case taken too many or too few would spoil it.
TEST_F(SocketFramingTest, PackagesAreFramedByTheirHeaders)
{
    struct Case
    {
        const char *what;
        QByteArray stream;
        std::vector<int> cuts; // the peer writes the stream in pieces, 30 ms apart
        QByteArray expected;
    };
    const std::vector<QByteArray> a = {pattern(64, 1), pattern(64, 2), pattern(64, 3)};
    const std::vector<QByteArray> shortThree = handPackages(kStamp, kType, a);
    const QByteArray shortExpected = shortThree[0].left(152) + joined(a);

    const std::vector<QByteArray> b = {pattern(1, 4), pattern(872, 5), {}, pattern(500, 6)};
    const std::vector<QByteArray> anySize = handPackages(kStamp, kType, b);

    const std::vector<QByteArray> c = {pattern(872, 7), pattern(872, 8), pattern(200, 9)};
    const std::vector<QByteArray> natural = handPackages(kStamp, kType, c);

    const std::vector<QByteArray> d = {pattern(872, 10), pattern(100, 11)};
    const std::vector<QByteArray> withForeign = handPackages(kStamp, kType, d);
    const QByteArray shortForeign = handPackage(kStamp + 5, 1, 0, 416, pattern(300, 12));
    const QByteArray fullForeign = handPackage(kStamp + 6, 1, 0, 416, pattern(872, 13));

    // Payload that looks like the start of a header of this message.
    const QByteArray lead = "KDSOCKET" + stampBytes(kStamp);
    const std::vector<QByteArray> e = {pattern(872 - 20, 14) + lead + "abcd", pattern(30, 15)};
    const std::vector<QByteArray> leadAtEnd = handPackages(kStamp, kType, e);
    const QByteArray tailLikeHeader
        = handPackage(kStamp, 0, 0, kType, pattern(50, 16) + lead.left(11));

    const Case cases[] = {
        {"three short packages in one read", joined(shortThree), {}, shortExpected},
        {"three short packages in three reads", joined(shortThree), {216, 432}, shortExpected},
        {"cut inside the next header's magic", joined(shortThree), {216 + 4}, shortExpected},
        {"cut inside the next header's stamp", joined(shortThree), {216 + 12}, shortExpected},
        {"cut late inside the next header, past the end the size allows",
         joined(shortThree),
         {216 + 140},
         shortExpected},
        {"cut inside a payload and a header", joined(shortThree), {100, 432 + 30}, shortExpected},
        {"packages of 153, 1024, 152 and 652 bytes in one read",
         joined(anySize),
         {},
         anySize[0].left(152) + joined(b)},
        {"packages of 153, 1024, 152 and 652 bytes cut",
         joined(anySize),
         {1, 153, 1177 + 10, 1330},
         anySize[0].left(152) + joined(b)},
        {"over 1024 bytes in full packages, in one read",
         joined(natural),
         {},
         natural[0].left(152) + joined(c)},
        {"exactly 1024 bytes",
         handPackage(kStamp, 0, 0, kType, pattern(872, 19)),
         {},
         handPackage(kStamp, 0, 0, kType, pattern(872, 19))},
        {"a short foreign package in between, one read",
         withForeign[0] + shortForeign + withForeign[1],
         {},
         withForeign[0].left(152) + joined(d)},
        {"a full foreign package in between, cut",
         withForeign[0] + fullForeign + withForeign[1],
         {1024 + 7, 2048 + 150},
         withForeign[0].left(152) + joined(d)},
        {"a full package ending like a header",
         joined(leadAtEnd),
         {1024},
         leadAtEnd[0].left(152) + joined(e)},
        {"a last package ending like a header", tailLikeHeader, {}, tailLikeHeader},
    };
    const QByteArray next = handPackage(kStamp + 100, 0, 0, 402, pattern(20, 20));
    int foreign = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        foreign += QByteArray(k.what).contains("foreign") ? 1 : 0;
        expectFramed(k.stream, k.cuts, k.expected, next);
    }
    EXPECT_EQ(log.count("Can not parse header"), 0);
    EXPECT_EQ(log.count("Timeout. Received nothing."), 0);
    EXPECT_EQ(log.count("Wrong time stamp. Skip this package"), foreign);
}

// A package of ours may be short without being the message's last; a package
// of another message right after it ends it there and is dropped whole, what
// follows completes the message. Every length a short package can have, with
// foreign packages short and full, written at once and cut at the boundary.
TEST_F(SocketFramingTest, ForeignPackageAfterAShortOneIsDropped)
{
    const QByteArray next = handPackage(kStamp + 100, 0, 0, 402, pattern(20, 20));
    const int ourSizes[] = {152, 153, 302, 700, 1000, 1023};
    const int foreignPayloads[] = {0, 150, 872};
    int cases = 0;
    for (int ours : ourSizes) {
        for (int foreignPayload : foreignPayloads) {
            for (bool cut : {false, true}) {
                SCOPED_TRACE(std::to_string(ours) + " bytes of ours, foreign payload "
                             + std::to_string(foreignPayload) + (cut ? ", cut" : ", one read"));
                const std::vector<QByteArray> payloads
                    = {pattern(ours - 152, 30), pattern(500, 31)};
                const std::vector<QByteArray> reply = handPackages(kStamp, kType, payloads);
                const QByteArray foreign
                    = handPackage(kStamp - 7, 1, 0, 416, pattern(foreignPayload, 32));
                const QByteArray stream = reply[0] + foreign + reply[1];
                const QByteArray expected = reply[0].left(152) + joined(payloads);
                expectFramed(stream, cut ? std::vector<int>{ours} : std::vector<int>{}, expected,
                             next);
                ++cases;
            }
        }
    }
    EXPECT_EQ(log.count("Can not parse header"), 0);
    EXPECT_EQ(log.count("Wrong time stamp. Skip this package"), cases);
}

// A header of another message written inside a payload ends the package there
// too: the message it spoils is lost, and never comes out as another one.
TEST_F(SocketFramingTest, HeaderInsideAPayloadSpoilsOnlyItsMessage)
{
    const std::vector<QByteArray> payloads
        = {handHeader(kStamp + 9, 1, 0, 152, 416) + pattern(20, 17), pattern(30, 18)};
    const QByteArray stream = joined(handPackages(kStamp, kType, payloads));
    std::vector<char> out;
    bool stillUp = true;
    EXPECT_EQ(receiveFromNewPeer([&](int fd) { writeAll(fd, stream); }, out, &stillUp), 0);
    EXPECT_TRUE(out.empty() || bytesOf(out) != stream);
    EXPECT_FALSE(stillUp);
}

// Every wait for the rest of a message gets the whole time-out: packages more
// than half of it apart, together longer than all of it, make one message.
TEST_F(SocketFramingTest, EachPackageGetsTheWholeWait)
{
    const std::vector<QByteArray> payloads = {pattern(872, 1), pattern(872, 2), pattern(100, 3)};
    const std::vector<QByteArray> packages = handPackages(kStamp, kType, payloads);
    const int apart = socket.getTimeouts().receiveMs * 5 / 8;
    peer.run([packages, apart](int fd) {
        for (const QByteArray &package : packages) {
            if (&package != &packages.front())
                std::this_thread::sleep_for(std::chrono::milliseconds(apart));
            writeAll(fd, package);
        }
    });
    ASSERT_TRUE(connectToPeer());
    std::vector<char> out;
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(socket.receive(out), 152 + 872 + 872 + 100);
    EXPECT_GT(timer.elapsed(), socket.getTimeouts().receiveMs);
    EXPECT_TRUE(bytesOf(out).mid(152) == joined(payloads));
    EXPECT_TRUE(socket.isConnected());
}

// A peer that keeps every wait short but never finishes is cut when the
// receive has lasted one time-out per package of the message and one more;
// the cut is logged and the rest can no longer be misread.
TEST_F(SocketFramingTest, TricklingPeerIsCutAtTheCap)
{
    const int wait = socket.getTimeouts().receiveMs;
    const int cap = wait * 3; // a message of two packages
    const std::vector<QByteArray> packages
        = handPackages(kStamp, kType, {pattern(872, 1), pattern(300, 2)});
    struct Case
    {
        const char *what;
        std::function<bool(int fd, int step)> dribble; // false: stop
    };
    const Case cases[] = {
        {"the last package ten bytes at a time",
         [&](int fd, int step) {
             std::this_thread::sleep_for(std::chrono::milliseconds(wait * 3 / 8));
             return step * 10 < packages[1].size() && writeAll(fd, packages[1].mid(step * 10, 10));
         }},
        {"packages of other messages meanwhile",
         [&](int fd, int step) {
             std::this_thread::sleep_for(std::chrono::milliseconds(wait * 3 / 4));
             return step < 20
                    && writeAll(fd, handPackage(kStamp + 1 + step, 1, 0, 416, pattern(872, step)));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int cuts = log.count("ms: the message was still incomplete");
        auto stop = std::make_shared<std::atomic<bool>>(false);
        std::vector<char> out;
        bool stillUp = true;
        QElapsedTimer timer;
        timer.start();
        const int64_t n = receiveFromNewPeer(
            [&c, &packages, stop](int fd) {
                writeAll(fd, packages[0]);
                for (int step = 0; !*stop && c.dribble(fd, step); ++step) {
                }
            },
            out, &stillUp);
        *stop = true;
        EXPECT_EQ(n, 0);
        EXPECT_GE(timer.elapsed(), cap - 20);
        EXPECT_LT(timer.elapsed(), cap + 2 * wait);
        EXPECT_FALSE(stillUp);
        EXPECT_EQ(log.count("ms: the message was still incomplete"), cuts + 1);
    }
    EXPECT_EQ(log.count("Timeout. Received nothing."), 0);
}

TEST_F(SocketFramingTest, MessageOverTheCapIsDroppedAndTheConnectionClosed)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    QByteArray bigSize = handPackage(kStamp, 2, 0, kType, QByteArray(872, 'a'));
    bigSize.replace(24, 4, QByteArray("\x01\x00\x00\x01", 4)); // 16 MiB + 1
    const Case cases[] = {
        {"too many packages", handPackage(kStamp, 20000, 0, kType, QByteArray(872, 'a'))},
        {"most packages a 32-bit count holds",
         handPackage(kStamp, 0xFFFFFFFFu, 0, kType, QByteArray(872, 'a'))},
        {"message size over 16 MiB", bigSize},
    };
    for (const Case &c : cases) {
        const int before = log.count("[FATAL] Message over 16777216 bytes: dropped");
        std::vector<char> out;
        bool stillUp = true;
        EXPECT_EQ(receiveFromNewPeer([&](int fd) { writeAll(fd, c.bytes); }, out, &stillUp), 0)
            << c.what;
        EXPECT_EQ(log.count("[FATAL] Message over 16777216 bytes: dropped"), before + 1) << c.what;
        EXPECT_FALSE(stillUp) << c.what;
    }
}

TEST(SocketErrorNames, TableAndOthers)
{
    EXPECT_EQ(KDSocket::socketErrorName(-1), "Unknown");
    EXPECT_EQ(KDSocket::socketErrorName(0), "ConnectionRefused");
    EXPECT_EQ(KDSocket::socketErrorName(12), "ProxyAuthenticationRequired");
    EXPECT_EQ(KDSocket::socketErrorName(22), "Temporary");
    EXPECT_EQ(KDSocket::socketErrorName(23), "");
    EXPECT_EQ(KDSocket::socketErrorName(-2), "");
}

} // namespace
