// The service misbehaving: a socket kept busy by another thread, a service
// that never answers, a late reply, and secrets kept out of every file.
#include "DataManagerFixture.h"

#include "KDMonitoring.h"
#include "KDRequestUser.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using kdsim::SimFault;
using kdtest::DataManagerTest;
using kdtest::ShortReceiveWait;

namespace {

// A loopback listener whose accept queue is full: the kernel drops further
// connection requests, so a connect to it waits for its time-out.
class PendingListener
{
public:
    explicit PendingListener(uint16_t port)
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener, 0), 0);
        // One connection fills a queue of length 0; a second makes sure.
        for (int i = 0; i < 2; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
            fillers.push_back(filler);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~PendingListener()
    {
        for (int filler : fillers)
            ::close(filler);
        ::close(listener);
    }
    PendingListener(const PendingListener &) = delete;
    PendingListener &operator=(const PendingListener &) = delete;

private:
    int listener = -1;
    std::vector<int> fillers;
};

// The simulated service answers the next request of this type late.
void answerLate(kdsim::SimServiceModel &model, int code, int delayMs)
{
    kdsim::SimFaultRule late;
    late.code = code;
    late.mode = SimFault::Delay;
    late.delayMs = delayMs;
    model.addFault(late);
}

TEST_F(DataManagerTest, BusySocketTurnsASecondCallerAway)
{
    importAll();
    kdsim::SimFaultRule slow;
    slow.code = 118;
    slow.mode = SimFault::Delay;
    slow.delayMs = 1500;
    model->addFault(slow);
    auto first = std::async(std::launch::async, [this] { return dm->changeLoggedUser(5, false); });
    ASSERT_TRUE(waitUntil([this] { return model->count(118) == 1; }));

    bool second = true;
    {
        kdtest::SleepRecorder sleeps; // the 100 polls without their second
        const uint8_t quota[7] = {1, 2, 3, 4, 5, 6, 7};
        second = dm->modifyQuota(5, quota);
        EXPECT_EQ(sleeps.sleeps, std::vector<kdwin::DWORD>(100, 10));
    }
    EXPECT_FALSE(second);
    EXPECT_EQ(logCount("Waiting for socket available...."), 100);
    EXPECT_EQ(logCount("Time out"), 1);
    EXPECT_TRUE(logged("Socket is busy!!!"));
    EXPECT_EQ(model->count(112), 0);
    uint8_t quota[7];
    dm->getQuota(5, quota);
    EXPECT_EQ(quota[0], 24);

    EXPECT_TRUE(first.get());
    EXPECT_TRUE(dm->clientData().isLogged(5));
    // Free again: no wait at all.
    const int waits = logCount("Waiting for socket available....");
    EXPECT_TRUE(dm->waitForSocket());
    EXPECT_EQ(logCount("Waiting for socket available...."), waits);
}

TEST_F(DataManagerTest, SilentServiceFailsTheCommand)
{
    importAll();
    ShortReceiveWait shortWait(200);
    model->addFault(119, SimFault::Silent, 1);
    EXPECT_FALSE(dm->changeEmail(u"autre@example.org"));
    EXPECT_TRUE(logged("Send data failed"));
    EXPECT_EQ(dm->getEmail(), u"parent@example.org");
    EXPECT_EQ(model->count(119), 1);
}

// A reply that comes after its exchange gave up is not taken for the reply
// of the next request.
TEST_F(DataManagerTest, LateReplyIsNotTakenForTheNextOne)
{
    ShortReceiveWait shortWait(300);
    answerLate(*model, 121, 450);
    // A reply later than the time-out: the service counts as not answering,
    // and no retry waits for it again.
    EXPECT_FALSE(dm->importConfig());
    EXPECT_EQ(model->count(121), 1);
    KDSocketClient *client = KDSocketClient::getInstance();
    EXPECT_TRUE(client->isServiceHung());
    EXPECT_FALSE(dm->importUserIDList()) << "fails at once";
    EXPECT_EQ(model->count(127), 0);
    // Once the link's probe sees it answer, the late 206 is long gone.
    ASSERT_TRUE(waitUntil([client] { return !client->isServiceHung(); }, 4000));
    EXPECT_TRUE(dm->importUserIDList());
    EXPECT_EQ(dm->getUserInfoList().size(), 6u);
    EXPECT_EQ(dm->clientData().getUserInfo(2).getName(), u"Profil par défaut");
}

// A timer that fires while the GUI thread waits for the connect makes a call
// of its own: it must fail as a busy socket at once, not wait for the lock its
// own thread holds.
TEST_F(DataManagerTest, CallMadeWhileItsThreadConnectsFailsBusy)
{
    ASSERT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    ShortReceiveWait shortWaits(0, 250);
    KDSocketClient *client = KDSocketClient::getInstance();
    const uint16_t port = sim->requestPort();
    sim->stop();
    ASSERT_TRUE(waitUntil([client] { return !client->isConnected(); }));
    int nested = -1;
    {
        PendingListener pending(port); // the connect neither succeeds nor is refused
        QTimer::singleShot(100, [this, &nested] { nested = dm->importUserIDList() ? 1 : 0; });
        EXPECT_FALSE(dm->importConfig());
    }
    EXPECT_EQ(nested, 0) << "the timer's call ran while the service was being looked for";
    EXPECT_TRUE(logged("Socket is busy!!!"));
    EXPECT_EQ(logCount("Waiting for socket available...."), 0) << "no wait for its own thread";
    EXPECT_FALSE(client->isBusy());
    ASSERT_TRUE(sim->start());
    client->serviceSeen(); // the fixture's last look at the client connects at once
}

// A timer that imports a profile while its own thread waits in a profile
// import must not wait for the import's lock.
TEST_F(DataManagerTest, ProfileImportNestedInAProfileImportFailsBusy)
{
    importAll();
    answerLate(*model, KDRequestUser::Code, 300);
    int nested = -1;
    QTimer::singleShot(100, [this, &nested] { nested = dm->importUser(5) ? 1 : 0; });
    EXPECT_TRUE(dm->importUser(5));
    EXPECT_EQ(nested, 0);
    EXPECT_TRUE(logged("Socket is busy!!!"));
}

// The service refuses to delete the parent; the late "true" of the command
// before must not stand in for that refusal.
TEST_F(DataManagerTest, LateAnswerIsNotTakenByTheNextCommand)
{
    importAll();
    ShortReceiveWait shortWait(300);
    answerLate(*model, 119, 450);
    EXPECT_FALSE(dm->changeEmail(u"autre@example.org"));
    KDSocketClient *client = KDSocketClient::getInstance();
    ASSERT_TRUE(waitUntil([client] { return !client->isServiceHung(); }, 4000));
    EXPECT_FALSE(dm->deleteUser(1, false));
    KDUserInfo parent;
    EXPECT_TRUE(dm->getUserInfo(1, parent)) << "the parent stays in the cache";
    EXPECT_EQ(model->count(113), 1);
}

TEST_F(DataManagerTest, WrongReplyTypeChangesNothing)
{
    importAll();
    model->addFault(121, SimFault::WrongType, 1);
    dm->clientData().setEmail(u"avant@example.org");
    EXPECT_FALSE(dm->importConfig());
    EXPECT_EQ(model->count(121), 2); // one by importAll, one here: no retry
    EXPECT_EQ(dm->getEmail(), u"avant@example.org");

    model->addFault(111, SimFault::BadCheck, 1);
    uint8_t planning[336] = {};
    EXPECT_FALSE(dm->modifyPlanning(5, planning));
    uint8_t out[336];
    dm->getPlanning(5, out);
    EXPECT_EQ(out[0], 1);
}

// Passwords and the secret answer reach neither the log nor the recorder.
TEST_F(DataManagerTest, SecretsStayOutOfTheLogAndTheRecorder)
{
    importAll();
    const std::u16string secrets[]
        = {u"Zx9-secret-add",   u"Parent1",           u"Yw8-secret-typo",
           u"Xv7-secret-child", u"Wu6-secret-parent", u"Vt5-secret-answer"};
    KDNewUserInfo info;
    info.name = u"Secret";
    info.password = secrets[0];
    info.level = KD::LevelTeenager;
    int userId = 0;
    ASSERT_TRUE(dm->addNewUser(userId, info));
    EXPECT_TRUE(dm->checkUserPassword(0, secrets[1]));
    EXPECT_FALSE(dm->checkAdminPassword(secrets[2]));
    ASSERT_TRUE(dm->changePassword(userId, secrets[3]));
    ASSERT_TRUE(dm->changePassword(0, secrets[4]));
    dm->updateAdminPasswordHash(secrets[4]);
    EXPECT_TRUE(dm->checkAdminPassword(secrets[4]));
    ASSERT_TRUE(dm->changeQuestionAnswer(u"Ville ?", secrets[5]));
    EXPECT_GE(model->count(101), 2);

    const QByteArray log = logBytes();
    ASSERT_FALSE(log.isEmpty());
    const QByteArray recorded = kdtest::readFile(
        QString::fromStdString(KD::Monitoring::filePath(dm->getMonitoring()->getFileName())));
    ASSERT_EQ(recorded.size(), int(KD::Monitoring::FileSize));
    for (size_t i = 0; i < std::size(secrets); ++i) {
        const QString text = QString::fromStdU16String(secrets[i]);
        const QByteArray utf8 = text.toUtf8();
        const QByteArray utf16(reinterpret_cast<const char *>(secrets[i].data()),
                               int(secrets[i].size() * 2));
        // Only the index is printed, never the secret.
        EXPECT_FALSE(log.contains(utf8)) << "secret " << i << " in the log (UTF-8)";
        EXPECT_FALSE(log.contains(utf16)) << "secret " << i << " in the log (UTF-16LE)";
        EXPECT_FALSE(recorded.contains(utf8)) << "secret " << i << " in the recorder (UTF-8)";
        EXPECT_FALSE(recorded.contains(utf16)) << "secret " << i << " in the recorder (UTF-16LE)";
    }
}

} // namespace
