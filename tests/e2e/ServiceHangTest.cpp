// The whole program while the service's process is stopped: its ports still
// take connections, nothing answers. The first request that meets the silence
// waits its one time-out; after it every click is answered at once, the tray
// says the protection is inactive, and once the process runs again the
// program reads the service's data afresh.
#include "E2eSupport.h"
#include "KDBroadcastReceiver.h"
#include "KDCommonScreen.h"
#include "KDHome.h"
#include "KDLanguage.h"
#include "KDMainParent.h"
#include "KDPortFile.h"
#include "KDRequestChangeUserName.h"
#include "KDSocket.h"
#include "KDSocketClient.h"
#include "KDSystemTray.h"
#include "KdTestSupport.h"
#include "ServiceSimulator.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using KD::commonText;

bool trayInactive(KDMainParent &controller)
{
    return controller.trayWindow()->icon()->toolTip() == commonText("ids_inactiveSystrayTooltip");
}

bool trayListsProfiles(KDMainParent &controller)
{
    const QMenu *menu = controller.trayWindow()->icon()->contextMenu();
    if (!menu)
        return false;
    for (const QAction *action : menu->actions()) {
        if (action->text() == commonText("ids_systrayLoginParent")
            || action->text() == commonText("ids_systrayLoginUser"))
            return true;
    }
    return false;
}

// A client of the service of its own, as another local program would be.
class OtherClient : public KDSocket
{
public:
    using KDSocket::exchange;
};

bool renameBehindTheProgramsBack(int32_t userId, const std::u16string &name)
{
    const int port = KD::readPortFile("DFPort.dat").port;
    OtherClient client;
    if (port <= 0 || !client.connect("localhost", uint16_t(port)))
        return false;
    KDRequestChangeUserName request;
    request.setUserId(userId);
    request.setName(name);
    const char *bytes = request.toByteArray();
    const std::vector<char> message(bytes, bytes + request.getSize());
    std::vector<char> reply;
    int64_t sent = 0;
    return client.exchange(message, reply, sent) > 0;
}

// Clicks and returns how long the click held the program.
qint64 clickRow(QListWidget *list, int row)
{
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
    return timer.elapsed();
}

class ServiceHang : public ::testing::Test
{
protected:
    void SetUp() override
    {
        e2e::resetFamily();
        e2e::loadShippedTexts();
        // The service as a process of its own, so that it can be stopped.
        channelConnections = KDBroadcastReceiver::instance()->connections();
        e2e::simulator().stop();
        const QString root = qEnvironmentVariable("KD_PLATFORM_ROOT");
        service.start(KD_KDSIM_PATH, {"--root", root, "--fixture",
                                      QStringLiteral(KD_FIXTURES_DIR "/demo-family.json")});
        ASSERT_TRUE(service.waitForStarted(5000));
        ASSERT_TRUE(e2e::waitUntil([&] {
            return kdsim::ServiceSimulator::liveRecordedSimulator(root) == service.processId();
        }));
    }
    void TearDown() override
    {
        if (service.state() != QProcess::NotRunning) {
            ::kill(pid_t(service.processId()), SIGCONT);
            service.terminate();
            service.waitForFinished(5000);
        }
        e2e::simulator().start();
        e2e::resetFamily();
    }

    void signal(int number) { ASSERT_EQ(::kill(pid_t(service.processId()), number), 0); }

    QProcess service;
    uint64_t channelConnections = 0;
};

TEST_F(ServiceHang, ClicksAreAnsweredAndTheDataIsReadAgainWhenItRuns)
{
    KDMainParent controller;
    KDHome *home = controller.homeWindow();
    // Both channels reach this service before it stops.
    KDBroadcastReceiver *receiver = KDBroadcastReceiver::instance();
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            return receiver->isConnected() && receiver->connections() > channelConnections
                   && !trayInactive(controller) && !KDSocketClient::instanceServiceDown();
        },
        8000));
    // The data as this service holds it (a test before may have left another
    // service's in the cache).
    ASSERT_TRUE(KDDataManager::instance()->importData());
    QListWidget *list = e2e::showFamily(home);
    ASSERT_GT(list->count(), 0);
    const int32_t shown = 3;
    ASSERT_TRUE(renameBehindTheProgramsBack(shown, u"Camille-Rose"));
    const QByteArray before = e2e::logText();

    signal(SIGSTOP);
    const int timeoutMs = KDSocketClient::getInstance()->getTimeouts().receiveMs;
    // The first click meets the silence and waits its one time-out.
    const qint64 first = clickRow(list, 0);
    EXPECT_LT(first, timeoutMs + 1000 * KD_TIME_SCALE);
    ASSERT_TRUE(home->isSettingsOpen());
    EXPECT_TRUE(KDSocketClient::instanceServiceDown());
    ASSERT_TRUE(e2e::waitUntil([&] { return trayInactive(controller); }, 2000))
        << "the tray follows the service";
    EXPECT_FALSE(trayListsProfiles(controller));

    // Every later click is answered at once: opening a child again, and a
    // save, which fails as it fails without a service.
    for (int round = 0; round < 3; ++round) {
        home->childSettingsHost()->close();
        EXPECT_LT(clickRow(list, round % list->count()), 1000 * KD_TIME_SCALE);
        EXPECT_TRUE(home->isSettingsOpen());
    }
    QElapsedTimer save;
    save.start();
    EXPECT_FALSE(KDDataManager::instance()->enableUser(shown, true));
    EXPECT_LT(save.elapsed(), 1000 * KD_TIME_SCALE);
    const QByteArray during = e2e::logText().mid(before.size());
    EXPECT_EQ(during.count("Service does not answer"), 1);

    // The process runs again: the probe finds it, the program re-syncs.
    signal(SIGCONT);
    ASSERT_TRUE(e2e::waitUntil([&] { return !trayInactive(controller); }, 8000));
    ASSERT_TRUE(e2e::waitUntil(
        [] { return e2e::logText().contains("Service link restored: re-importing its data"); }));
    EXPECT_TRUE(trayListsProfiles(controller));
    KDUserInfo info;
    ASSERT_TRUE(KDDataManager::instance()->getUserInfo(shown, info));
    EXPECT_TRUE(info.getName() == u"Camille-Rose") << "read afresh after the hang";
    home->childSettingsHost()->close();
}

} // namespace
