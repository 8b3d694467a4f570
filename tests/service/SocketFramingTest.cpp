// The connection's framing against a scripted peer on loopback: packages,
// waits, foreign packages, bad headers and time-outs.
#include "KDSocket.h"
#include "RawPeer.h"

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
        KDSocket::Timeouts fast;
        fast.connectMs = 300;
        fast.receiveMs = 400;
        socket.setTimeouts(fast);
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

    ScopedRoot root;
    LogCapture log{root.path()};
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
    peer.run([&](int fd) { writeAll(fd, message); });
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
    peer.run([&](int fd) {
        writeAll(fd, handPackage(kStamp, 3, 0, kType, a));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writeAll(fd, handPackage(kStamp, 3, 1, kType, b));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writeAll(fd, handPackage(kStamp, 3, 2, kType, c));
    });
    ASSERT_TRUE(connectToPeer());
    std::vector<char> out;
    ASSERT_EQ(socket.receive(out), 152 + 872 + 872 + 100);
    const QByteArray got = bytesOf(out);
    EXPECT_EQ(got.left(152), handHeader(kStamp, 3, 0, 152 + 872, kType))
        << "the first package's header, as written";
    EXPECT_EQ(got.mid(152), a + b + c);
    EXPECT_TRUE(log.contains("Package #3"));
}

TEST_F(SocketFramingTest, ForeignPackageBetweenTwoIsDropped)
{
    const QByteArray a(872, 'a'), b(40, 'b');
    peer.run([&](int fd) {
        writeAll(fd, handPackage(kStamp, 2, 0, kType, a));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // A whole package long, so it cannot join the next one in a read.
        writeAll(fd, handPackage(kStamp + 1, 1, 0, 416, QByteArray(872, 'x')));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        writeAll(fd, handPackage(kStamp, 2, 1, kType, b));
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
    // Back to back: the first package fills its 1024 bytes, so reads stay aligned.
    peer.run([&](int fd) {
        writeAll(fd, handPackage(kStamp, 0, 0, kType, a) + handPackage(kStamp, 2, 1, kType, b));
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
    peer.run([&](int fd) { writeAll(fd, first + second + third); });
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

TEST_F(SocketFramingTest, RefusedConnectionWaitsTheWholeTimeOut)
{
    uint16_t port = 0;
    {
        RawPeer gone; // its port is free once it has closed
        port = gone.port();
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(socket.connect("localhost", port));
    EXPECT_GE(timer.elapsed(), 280);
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
    peer.run([&](int fd) { writeAll(fd, message); });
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
    const QByteArray message
        = handPackage(kStamp, 2, 0, kType, a) + handPackage(kStamp, 2, 1, kType, b);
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

// Packages that keep coming, each well within the wait, do not stretch the
// receive past its one deadline; what came is dropped with the connection.
TEST_F(SocketFramingTest, TricklingPeerIsCutAtTheDeadline)
{
    // Shared: the peer's thread may outlive this scope by one package.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    peer.run([stop](int fd) {
        for (uint32_t i = 0; i < 12 && !*stop; ++i) {
            if (!writeAll(fd, handPackage(kStamp, 12, i, kType, QByteArray(872, char('a' + i)))))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
        }
    });
    ASSERT_TRUE(connectToPeer());
    std::vector<char> out;
    EXPECT_EQ(socket.receive(out), 0);
    *stop = true;
    EXPECT_FALSE(socket.isConnected()) << "the rest of that message must not be read as another";
    EXPECT_TRUE(log.contains("Timeout. Received nothing."));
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
