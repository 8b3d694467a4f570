// The service model behind the simulator's transport, spoken to over loopback
// by a plain client: replies in several packages, a relayed broadcast, and a
// spoilt reply that reaches the wire as it was made.
#include "SimTestSupport.h"

#include "RawPeer.h"
#include "ServiceSimulator.h"
#include "SimCommands.h"
#include "SimFixture.h"

#include "CXRParamList.h"
#include "CXRRestriction.h"
#include "KDReplyCategoryList.h"
#include "KDReplyUser.h"
#include "KDRequestBroadcast.h"
#include "KDRequestCategoryList.h"
#include "KDRequestConfigEntry.h"
#include "KDRequestUser.h"

#include "KDReplyUserIDList.h"
#include "KDRequestChangeLoggedUser.h"
#include "KDRequestUserIDList.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kdtest;

namespace {

// One reply as taken from the wire, with the sizes of its packages kept apart from the joined
// message.
struct Received
{
    QByteArray message; // the first header and every payload, as the client joins them
    std::vector<int> packageSizes;
    // Starts true and is combined with each package's result, so one differing package turns it
    // false for good.
    bool sameStamp = true;
};

// Reads one reply package by package, as laid out on the wire.
Received readReply(RawClient &client)
{
    Received r;
    // A short read returns the empty result; its message is empty and its package list has no
    // entries, which the callers' checks then catch.
    const QByteArray first = client.read(152);
    if (first.size() != 152)
        return r;
    const KDSocketHeader header = headerOf(first);
    const int total = int(header.size);
    // A header that gives no package count is read as one package.
    const int count = std::max<int>(1, int(header.totalPackage));
    r.message = first;
    // The size in the header covers the first header and the payloads, not the headers repeated
    // before later packages. For a size of 2000, 1848 bytes of payload are left.
    int left = total - 152;
    for (int i = 0; i < count; ++i) {
        // The first header was already taken off the wire above; reading another one here would
        // swallow payload.
        const QByteArray packageHeader = i == 0 ? first : client.read(152);
        // 1024 bytes a package less the 152 of its header leave 872. The 1848 bytes above come as
        // 872, 872 and 104, in packages of 1024, 1024 and 256.
        const int chunk = std::min(left, 872);
        const QByteArray payload = client.read(chunk);
        r.packageSizes.push_back(packageHeader.size() + payload.size());
        // Bytes 8 to 15 of the header must be the same in all the packages of one reply.
        r.sameStamp = r.sameStamp && packageHeader.mid(8, 8) == first.mid(8, 8);
        // The later headers are dropped, so the message parses as if it had come in one piece.
        r.message += payload;
        left -= chunk;
    }
    return r;
}

// Runs the model behind a real transport in this process. Each test gets its own root, model and
// simulator.
class SimLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kdsim::ServiceSimulator::Options options;
        options.root = root.path();
        simulator = std::make_unique<kdsim::ServiceSimulator>(options);
        // Set before start(), so that no request can arrive while there is no handler.
        simulator->setRequestHandler(model.handler());
        ASSERT_TRUE(simulator->start());
    }
    void TearDown() override
    {
        // Both sides keep a count of their own: the model for the requests it was given, the
        // simulator for the transport. They are read before the simulator stops.
        EXPECT_EQ(model.violations(), 0);
        EXPECT_EQ(simulator->violations(), 0);
        simulator->stop();
    }

    // Members are destroyed in reverse order: the simulator goes first, then the model whose
    // handler it was given, and the root last.
    ScopedRoot root;
    kdsim::SimServiceModel model;
    std::unique_ptr<kdsim::ServiceSimulator> simulator;
};

} // namespace

TEST_F(SimLoopback, CategoryTreeAndProfileInSeveralPackages)
{
    RawClient client(simulator->requestPort());
    ASSERT_TRUE(client.isConnected());
    KDRequestCategoryList tree;
    ASSERT_TRUE(client.write(wire(tree)));
    Received r = readReply(client);
    // More than two packages, so the loop below checks at least two full ones.
    ASSERT_GT(r.packageSizes.size(), 2u);
    // The last package is left out because it holds the remainder. Adding 1 to i, rather than
    // taking 1 from the size, keeps the unsigned comparison from wrapping.
    for (size_t i = 0; i + 1 < r.packageSizes.size(); ++i)
        EXPECT_EQ(r.packageSizes[i], 1024) << i;
    EXPECT_TRUE(r.sameStamp);
    KDReplyCategoryList groups;
    ASSERT_EQ(parseInto(groups, r.message), 0);
    EXPECT_EQ(groups.getCategoryGroups().size(), 12u);

    kdsim::SimUser tom = model.user(6).value();
    // Makes the profile too large for one package: the shortest name, "site0.example.org", has 17
    // characters, and 150 * 17 = 2550 is already above 872.
    for (int i = 0; i < 150; ++i)
        tom.personal[u"site" + QString::number(i).toStdU16String() + u".example.org"] = 1;
    // tom is a copy, so the model knows nothing of the sites until it is handed back.
    model.setUser(tom);
    KDRequestUser user;
    user.setUserId(6);
    ASSERT_TRUE(client.write(wire(user)));
    r = readReply(client);
    EXPECT_GT(r.packageSizes.size(), 1u);
    KDReplyUser parsed;
    ASSERT_EQ(parseInto(parsed, r.message), 0);
    CXRProfile profile = parsed.getProfile();
    CXRRestriction *sites
        = profile.getRestriction(CXRResID(u"d30cc34f-835b-455f-ac1b-63e7ca25bcd6", 4), 1, false);
    ASSERT_TRUE(sites);
    // The sites were stored with the value 1 and come out in list 1.
    EXPECT_EQ(sites->listAt(1)->size(), 150u);
    // One request counts once, however many packages its reply took.
    EXPECT_EQ(model.count(KDRequestUser::Code, 6), 1);
}

TEST_F(SimLoopback, RelayedBroadcastAndNothingOnTheRequestChannel)
{
    RawClient listener(simulator->broadcastPort());
    // A broadcast goes to the clients connected at that moment. Without this wait it could be sent
    // before the simulator has taken in the listener, and the read below would find nothing.
    ASSERT_TRUE(simulator->waitForBroadcastClients(1, 3000));
    RawClient client(simulator->requestPort());
    KDRequestBroadcast relay;
    relay.setBroadcastType(416);
    ASSERT_TRUE(client.write(wire(relay)));
    const QByteArray broadcast = listener.read(221);
    ASSERT_EQ(broadcast.size(), 221);
    EXPECT_EQ(headerOf(broadcast).type, 416u);
    // A relayed broadcast gets no reply; a byte on the request channel would be taken by a client
    // for the start of its next reply.
    EXPECT_TRUE(client.silentFor(100));
}

TEST_F(SimLoopback, SpoiltMagicReachesTheClient)
{
    // Set before the request goes out, because it changes the reply as it is made.
    model.addFault(KDRequestConfigEntry::Code, kdsim::SimFault::BadMagic);
    RawClient client(simulator->requestPort());
    KDRequestConfigEntry config;
    ASSERT_TRUE(client.write(wire(config)));
    // The first eight bytes are enough to see the magic; the rest of the reply is left unread.
    const QByteArray reply = client.read(8);
    EXPECT_EQ(reply, QByteArray("XDSOCKET"));
}

TEST_F(SimLoopback, TypedCommandsSendBroadcastsAndSwitchTheEcho)
{
    RawClient listener(simulator->broadcastPort());
    ASSERT_TRUE(simulator->waitForBroadcastClients(1, 3000));
    QString reply;
    EXPECT_TRUE(kdsim::runCommand("clients", *simulator, model, &reply));
    // The listener is the one broadcast client, and this test opens no request connection.
    EXPECT_EQ(reply, "clients: broadcast 1, request 0");
    EXPECT_TRUE(kdsim::runCommand("broadcast 507 0 8", *simulator, model, &reply));
    // The last word is sent as the text: "8" is one UTF-16 unit, so the message has 221 + 2 = 223
    // bytes.
    const QByteArray unlock = listener.read(223);
    ASSERT_EQ(unlock.size(), 223);
    EXPECT_EQ(headerOf(unlock).type, 507u);
    // The text's length, 2, at 169, and the character itself, 38 00, at 173.
    EXPECT_EQ(unlock.mid(169, 6), QByteArray::fromHex("02000000 3800"));
    EXPECT_TRUE(kdsim::runCommand("broadcast 513", *simulator, model, &reply));
    const QByteArray newList = listener.read(221);
    ASSERT_EQ(newList.size(), 221);
    EXPECT_EQ(headerOf(newList).type, 513u);

    // Spaces before, between and after the words do not matter.
    EXPECT_TRUE(kdsim::runCommand("  echo   on ", *simulator, model, &reply));
    EXPECT_TRUE(model.echoBroadcasts());
    EXPECT_TRUE(kdsim::runCommand("update 2 8.0.2.0", *simulator, model, &reply));
    EXPECT_EQ(model.update().checkResult, 2);
    EXPECT_EQ(model.update().versionText, u"8.0.2.0");
    // A type that is refused, words where numbers or on/off belong, an unknown command, an empty
    // line, and one word too many for update.
    for (const char *bad : {"broadcast 399", "broadcast 403 x", "echo maybe", "restart", "",
                            "update x", "update 2 8.0 9.0"}) {
        EXPECT_FALSE(kdsim::runCommand(bad, *simulator, model, &reply)) << bad;
    }
    // Both broadcasts sent above were read to their last byte, so anything arriving now would come
    // from a command that should not send.
    EXPECT_TRUE(listener.silentFor(100));
}

// Runs the simulator as a program of its own, which also covers its arguments, the line it prints
// at the start and its way of ending.
TEST(SimProgram, ServesAFixtureFamilyUntilTerminated)
{
    const QString exe = QCoreApplication::applicationDirPath() + "/../kdsim";
    if (!QFile::exists(exe))
        GTEST_SKIP() << "kdsim is not built";
    QTemporaryDir root;
    QProcess program;
    program.start(exe, {"--root", root.path(), "--fixture", fixturePath("demo-family.json"),
                        "--echo-broadcasts"});
    ASSERT_TRUE(program.waitForStarted(5000));
    QByteArray banner;
    // The line may arrive in pieces, so output is gathered until the line break, or until five
    // seconds pass without any.
    while (!banner.contains('\n') && program.waitForReadyRead(5000))
        banner += program.readAllStandardOutput();
    // The ports are read from what the program prints, as the test does not choose them.
    const QRegularExpressionMatch ports
        = QRegularExpression("requests on (\\d+), broadcasts on (\\d+)").match(QString(banner));
    ASSERT_TRUE(ports.hasMatch()) << banner.toStdString();

    // The second number is the broadcast port and the first the request port, in the order of the
    // printed line.
    RawClient listener(uint16_t(ports.captured(2).toUInt()));
    RawClient client(uint16_t(ports.captured(1).toUInt()));
    ASSERT_TRUE(client.isConnected() && listener.isConnected());
    KDRequestUserIDList list;
    ASSERT_TRUE(client.write(wire(list)));
    Received r = readReply(client);
    KDReplyUserIDList ids;
    ASSERT_EQ(parseInto(ids, r.message), 0);
    EXPECT_EQ(ids.getIds(), (std::vector<int32_t>{1, 2, 3, 4, 5}));

    // A change is announced on the broadcast channel.
    KDRequestChangeLoggedUser login;
    login.setUserId(3);
    ASSERT_TRUE(client.write(wire(login)));
    r = readReply(client);
    // trueFalseOf() takes an answer as the model gives it, so the bytes from the wire are wrapped
    // in one.
    kdsim::SimAnswer answered;
    answered.hasReply = true;
    answered.reply = r.message;
    EXPECT_EQ(trueFalseOf(answered), 1);
    const QByteArray broadcast = listener.read(221);
    EXPECT_EQ(headerOf(broadcast).type, 402u);
    // The 402 carries the profile that logged in as its first integer.
    EXPECT_EQ(le32(broadcast, 152), 3u);

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(5000));
    // A program that dies of the termination signal would be reported as a crash. A normal exit
    // with code 0 shows that it ended by itself.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
