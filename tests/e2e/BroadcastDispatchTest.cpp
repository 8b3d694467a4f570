// The controller's broadcast dispatch inside the whole program: broadcasts
// written by the simulator, read by the real receiver, one taken per tick.
#include "E2eSupport.h"
#include "KDBroadcastReactions.h"
#include "KDBroadcastReceiver.h"
#include "KDCommonScreen.h"
#include "KDHome.h"
#include "KDLanguage.h"
#include "KDLoginAdmin.h"
#include "KDLoginIntermediate.h"
#include "KDMainParent.h"
#include "KDMessageBox.h"
#include "KDNotificationPopUp.h"
#include "KDRequestUserInfo.h"
#include "KDRestart.h"
#include "KDSocketClient.h"
#include "KDSystemTray.h"
#include "KdLaunch.h"
#include "KdPlatform.h"
#include "KdTestSupport.h"
#include "SimBroadcastWriter.h"
#include <QPushButton>
#include <QTest>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kCamille = 3;
constexpr int kLucas = 4;
constexpr int kOffline = 2;
constexpr int kUnknown = 99;

QString commonText(const char *key, const QString &name = QString())
{
    QString text = KDLanguage::getInstance()->getCommonText(QLatin1String(key));
    EXPECT_FALSE(text.isEmpty()) << "no text for " << key;
    return text.replace(QStringLiteral("__USER_NAME__"), name);
}

// The notification's rows as widgets: a new show rebuilds them all.
QList<QWidget *> notificationRows(KDMainParent &controller)
{
    QList<QWidget *> rows;
    auto *list = kdtest::child<QListWidget>(controller.notificationWindow(), "listWidgetText");
    for (int i = 0; i < list->count(); ++i)
        rows << list->itemWidget(list->item(i));
    return rows;
}

// The texts the notification lists after the welcome notice the controller
// shows at start-up.
QStringList notified(KDMainParent &controller)
{
    QStringList texts;
    auto *list = kdtest::child<QListWidget>(controller.notificationWindow(), "listWidgetText");
    for (int i = 1; i < list->count(); ++i) {
        auto *label = kdtest::child<QLabel>(list->itemWidget(list->item(i)), "labelText");
        texts << label->text().trimmed();
    }
    return texts;
}

bool trayOffersUpdate(KDMainParent &controller)
{
    for (QAction *action : controller.trayWindow()->contextMenu()->actions()) {
        if (action->text() == QStringLiteral("Mettre à jour"))
            return true;
    }
    return false;
}

KDUserInfo cached(int id)
{
    KDUserInfo info;
    EXPECT_TRUE(KDDataManager::instance()->getUserInfo(id, info)) << id;
    return info;
}

bool isCached(int id)
{
    KDUserInfo info;
    return KDDataManager::instance()->getUserInfo(id, info);
}

void drainQueue()
{
    KDBroadcastReceiver *receiver = KDBroadcastReceiver::instance();
    while (!receiver->isEmpty())
        receiver->popBroadcast();
}

// Sends the broadcast and waits until the receiver queued it, without
// running the event loop: the controller's own timer must not take it.
void sendAndQueue(int type, const kdsim::BroadcastFields &fields)
{
    ASSERT_TRUE(e2e::simulator().waitForBroadcastClients(1, 5000));
    drainQueue();
    e2e::simulator().sendBroadcast(kdsim::broadcastMessage(type, fields));
    KDBroadcastReceiver *receiver = KDBroadcastReceiver::instance();
    for (int waited = 0; receiver->isEmpty() && waited < 5000; waited += 5)
        QThread::msleep(5);
    ASSERT_FALSE(receiver->isEmpty()) << "broadcast " << type << " never arrived";
}

void tick(KDMainParent &controller)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&controller, "checkBroadcast", Qt::DirectConnection));
}

class BroadcastDispatch : public e2e::FamilyTest
{
protected:
    // Nothing a test sent may reach the next test's controller (a 513 left
    // over would restart the test program for real).
    void TearDown() override { drainQueue(); }
};

struct Row
{
    const char *what;
    int type;
    kdsim::BroadcastFields fields;
    QStringList texts; // the notification's texts; empty: none
    bool pause;
    std::function<void(KDMainParent &)> check;
};

kdsim::BroadcastFields user(int id)
{
    kdsim::BroadcastFields fields;
    fields.intValue1 = id;
    return fields;
}

kdsim::BroadcastFields withText(const std::u16string &text, int result = 0)
{
    kdsim::BroadcastFields fields;
    fields.text = text;
    fields.intValue6 = result;
    return fields;
}

kdsim::BroadcastFields deleted(int id, const std::u16string &name)
{
    kdsim::BroadcastFields fields = user(id);
    kdsim::setUserName(fields, name);
    return fields;
}

kdsim::BroadcastFields password(int id, const std::u16string &text)
{
    kdsim::BroadcastFields fields = user(id);
    fields.headerName = text;
    return fields;
}

kdsim::BroadcastFields category(int id, int categoryId)
{
    kdsim::BroadcastFields fields = user(id);
    fields.intValue2 = categoryId;
    return fields;
}

std::function<void(KDMainParent &)> progress(int code, const std::u16string &text)
{
    return [code, text](KDMainParent &c) {
        EXPECT_EQ(c.homeWindow()->lastUpdateProgressCode(), code);
        EXPECT_EQ(c.homeWindow()->lastUpdateProgressText(), text);
    };
}

std::function<void(KDMainParent &)> updateOffered(bool offered, int status,
                                                  const std::u16string &version)
{
    return [=](KDMainParent &c) {
        EXPECT_EQ(kdtest::child<QWidget>(c.homeWindow(), "frPopup")->isVisibleTo(c.homeWindow()),
                  offered);
        EXPECT_EQ(trayOffersUpdate(c), offered);
        EXPECT_EQ(c.homeWindow()->lastCheckUpdateStatus(), status);
        EXPECT_EQ(c.homeWindow()->lastCheckUpdateVersion(), version);
    };
}

TEST_F(BroadcastDispatch, EveryTypeActsAsItsRowSays)
{
    const QString setupFile = kdwin::nativePath(QStringLiteral("C:\\Downloads\\setup.exe"));
    QDir().mkpath(QFileInfo(setupFile).path());
    QFile file(setupFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const std::u16string setupPath = u"C:\\Downloads\\setup.exe";
    const std::u16string missingPath = u"C:\\Downloads\\missing.exe";
    auto logged = [](int id) {
        return [id](KDMainParent &) { EXPECT_TRUE(cached(id).flags & KDUserInfo::FlagLogged); };
    };
    auto none = [](KDMainParent &) {};

    const std::vector<Row> rows = {
        {"400", 400, {}, {commonText("ids_service_enabled")}, true, none},
        {"401", 401, {}, {commonText("ids_service_disabled")}, true, none},
        {"402", 402, user(kCamille), {commonText("ids_user_connected", "Camille")}, true, none},
        {"402 offline profile",
         402,
         user(kOffline),
         {commonText("ids_user_disconnected")},
         true,
         none},
        {"402 unknown profile", 402, user(kUnknown), {}, true, none},
        {"403",
         403,
         user(kLucas),
         {commonText("ids_user_connected", "Lucas")},
         true,
         logged(kLucas)},
        {"403 unknown profile",
         403,
         user(kUnknown),
         {},
         true,
         [](KDMainParent &) { EXPECT_FALSE(isCached(kUnknown)); }},
        {"404", 404, user(kCamille), {}, false, none},
        {"405", 405, user(kCamille), {commonText("ids_active_user", "Camille")}, true, none},
        {"405 unknown profile", 405, user(kUnknown), {}, false, none},
        {"406", 406, user(kLucas), {commonText("ids_deactive_user", "Lucas")}, true, none},
        {"406 unknown profile", 406, user(kUnknown), {}, false, none},
        {"407", 407, user(kLucas), {commonText("ids_add_user", "Lucas")}, true, none},
        {"407 unknown profile", 407, user(kUnknown), {}, false, none},
        {"408",
         408,
         deleted(kLucas, u"Lucas"),
         {commonText("ids_delete_user", "Lucas")},
         true,
         [](KDMainParent &) { EXPECT_FALSE(isCached(kLucas)); }},
        {"408 without a name",
         408,
         deleted(kLucas, u""),
         {},
         false,
         [](KDMainParent &) { EXPECT_FALSE(isCached(kLucas)); }},
        {"409", 409, user(kCamille), {}, false, none},
        {"410",
         410,
         user(kCamille),
         {},
         false,
         [](KDMainParent &) { EXPECT_GE(e2e::model().count(121), 1); }},
        {"411",
         411,
         category(kCamille, 5),
         {},
         false,
         [](KDMainParent &) {
             EXPECT_EQ(KDDataManager::instance()
                           ->clientData()
                           .getCategoryList(kCamille)
                           .at(KD::CategoryID(5))
                           .isAllow,
                       1);
         }},
        {"412", 412, {}, {}, false, none},
        {"413", 413, {}, {}, true, none},
        {"414", 414, {}, {}, true, none},
        // The name field is never taken for the password: the parent's
        // record is read again, with or without one.
        {"415 administrator with a name",
         415,
         password(0, u"Nouveau1"),
         {},
         false,
         [](KDMainParent &) {
             EXPECT_EQ(cached(1).getPasswordHash(), e2e::model().user(1)->passwordHash);
             EXPECT_FALSE(KDDataManager::instance()->checkAdminPassword(u"Nouveau1"));
         }},
        {"415 administrator",
         415,
         user(0),
         {},
         false,
         [](KDMainParent &) {
             EXPECT_EQ(cached(1).getPasswordHash(), e2e::model().user(1)->passwordHash);
             EXPECT_EQ(e2e::model().count(KDRequestUserInfo::Code, 1), 1);
         }},
        {"415 other profile",
         415,
         password(kCamille, u"Nouveau1"),
         {},
         false,
         [](KDMainParent &) { EXPECT_EQ(cached(1).getPasswordHash(), u"unchanged"); }},
        {"416",
         416,
         {},
         {},
         false,
         [](KDMainParent &c) { EXPECT_TRUE(c.loginIntermediateWindow()->isVisible()); }},
        {"417", 417, {}, {commonText("ids_checkupdatenotif")}, true, none},
        {"418",
         418,
         withText(u"ignored"),
         {commonText("ids_download_start")},
         true,
         progress(418, u"")},
        {"419",
         419,
         withText(setupPath),
         {commonText("ids_download_finish")},
         true,
         progress(419, setupPath)},
        {"419 without the file",
         419,
         withText(missingPath),
         {commonText("ids_download_error")},
         true,
         progress(420, missingPath)},
        {"420",
         420,
         withText(u"réseau"),
         {commonText("ids_download_error")},
         true,
         progress(420, u"réseau")},
        {"421",
         421,
         withText(u"8.1.0"),
         {commonText("ids_have_new_version")},
         true,
         updateOffered(true, 0, u"8.1.0")},
        {"422",
         422,
         withText(u"ignored"),
         {commonText("ids_silent_install_stop")},
         true,
         progress(422, u"")},
        {"423 new version", 423, withText(u"8.1.0", 2), {}, true, updateOffered(true, 0, u"8.1.0")},
        {"423 result 3", 423, withText(u"8.0.0", 3), {}, true, updateOffered(false, 3, u"8.0.0")},
        {"423 result 1", 423, withText(u"8.0.0", 1), {}, true, updateOffered(false, 2, u"8.0.0")},
        {"423 new version again",
         423,
         withText(u"8.1.0", 2),
         {},
         true,
         updateOffered(true, 0, u"8.1.0")},
        {"423 result 0 after a new version",
         423,
         withText(u"8.0.1", 0),
         {},
         true,
         updateOffered(false, 0, u"8.1.0")},
        {"500", 500, {}, {commonText("ids_firefox_installed")}, true, none},
        {"501", 501, {}, {commonText("ids_remaining_quota_1h")}, true, none},
        {"502", 502, {}, {commonText("ids_remaining_quota_30m")}, true, none},
        {"503", 503, {}, {commonText("ids_parent_mode_active")}, true, none},
        {"504 below 3", 504, user(2), {commonText("ids_parent_mode_inactive")}, true, none},
        {"504 child",
         504,
         user(kCamille),
         {commonText("ids_parent_mode_inactive"), commonText("ids_user_connected", "Camille")},
         true,
         none},
        {"504 unknown profile",
         504,
         user(kUnknown),
         {commonText("ids_parent_mode_inactive")},
         true,
         none},
        {"505", 505, user(1), {commonText("ids_parent_mode_active")}, true, logged(1)},
        {"506", 506, {}, {commonText("ids_checkdrivernotif")}, true, none},
        {"507 locked", 507, withText(u"7"), {}, true, none},
        {"507 not a number",
         507,
         withText(u"8x"),
         {},
         true,
         [](KDMainParent &) { EXPECT_EQ(e2e::model().count(121), 0); }},
        {"508", 508, {}, {commonText("ids_download_driver_start")}, true, none},
        {"509", 509, {}, {commonText("ids_download_driver_finish")}, true, none},
        {"510", 510, {}, {commonText("ids_install_driver_error")}, true, none},
        {"511", 511, {}, {commonText("ids_install_driver_start")}, true, none},
        {"512", 512, {}, {commonText("ids_install_driver_finish")}, true, none},
        {"300", 300, {}, {}, true, none},
        {"600", 600, {}, {}, true, none},
    };

    // One controller for the whole table (building one costs a second);
    // each row starts from the demo family, re-imported.
    KDMainParent controller;
    KDDataManager *data = KDDataManager::instance();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        e2e::resetFamily();
        ASSERT_TRUE(data->importData());
        // A known hash, to see whether 415 replaced it.
        KDUserInfo parent = cached(1);
        parent.setPasswordHash(u"unchanged");
        data->clientData().setUserInfo(1, parent);
        data->clientData().addCategory(kCamille, KD::CategoryID(5), 0, 0);
        e2e::model().clearLog();
        const QList<QWidget *> rowsBefore = notificationRows(controller);
        const int pausesBefore = KD::testing::broadcastPauseCount();

        sendAndQueue(row.type, row.fields);
        tick(controller);

        EXPECT_TRUE(KDBroadcastReceiver::instance()->isEmpty());
        const QList<QWidget *> rowsAfter = notificationRows(controller);
        if (row.texts.isEmpty()) {
            EXPECT_EQ(rowsAfter, rowsBefore) << "no notification";
        } else {
            // Shown again: the list is rebuilt, the row's texts last.
            ASSERT_GE(rowsAfter.size(), row.texts.size());
            EXPECT_FALSE(rowsBefore.contains(rowsAfter.last()));
            QStringList last;
            for (QWidget *widget : rowsAfter.mid(rowsAfter.size() - row.texts.size()))
                last << kdtest::child<QLabel>(widget, "labelText")->text().trimmed();
            EXPECT_EQ(last, row.texts);
        }
        EXPECT_EQ(KD::testing::broadcastPauseCount() - pausesBefore, row.pause ? 1 : 0);
        row.check(controller);
    }
}

TEST_F(BroadcastDispatch, NamesFromTheServiceAreShownAsTheyAre)
{
    // A profile the family already has, renamed: later tests' imports give
    // it its own name back.
    kdsim::SimUser camille = *e2e::model().user(kCamille);
    camille.name = u"<b>Zoé</b>";
    e2e::model().setUser(camille);
    KDMainParent controller;
    sendAndQueue(405, user(kCamille));
    tick(controller);
    auto *list = kdtest::child<QListWidget>(controller.notificationWindow(), "listWidgetText");
    auto *label = kdtest::child<QLabel>(list->itemWidget(list->item(1)), "labelText");
    EXPECT_EQ(label->text().trimmed(), commonText("ids_active_user", "<b>Zoé</b>"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// The controller's own timer comes due while a request of the window's thread
// waits for its reply: the broadcast stays queued until the exchange ends,
// then one tick dispatches it once.
TEST_F(BroadcastDispatch, TickDuringAnExchangeWaitsForItsEnd)
{
    KDMainParent controller;
    kdsim::SimFaultRule late;
    late.code = 118;
    late.mode = kdsim::SimFault::Delay;
    late.delayMs = 1200; // the 500 ms poll comes due inside the wait
    e2e::model().addFault(late);
    sendAndQueue(400, {});
    const auto dispatched
        = [] { return e2e::logText().count("Got an broadcast item, number: 400"); };
    const int before = dispatched();

    KDDataManager::instance()->changeLoggedUser(kCamille, false);
    EXPECT_EQ(e2e::model().count(118), 1);
    EXPECT_EQ(dispatched(), before) << "dispatched inside the exchange";
    EXPECT_FALSE(KDBroadcastReceiver::instance()->isEmpty());

    tick(controller);
    EXPECT_EQ(dispatched(), before + 1);
    EXPECT_TRUE(KDBroadcastReceiver::instance()->isEmpty());
    EXPECT_EQ(notified(controller), QStringList{commonText("ids_service_enabled")});
}

TEST_F(BroadcastDispatch, NestedTickLeavesItsItemQueued)
{
    KDMainParent controller;
    // The service answers the re-import of 410 late; the wait runs the
    // event loop, where the next tick comes due.
    kdsim::SimFaultRule late;
    late.code = 121;
    late.mode = kdsim::SimFault::Delay;
    late.delayMs = 300;
    e2e::model().addFault(late);
    sendAndQueue(410, user(kCamille));
    int nestedTicks = 0;
    bool queuedDuringNestedTick = false;
    QTimer nested;
    QObject::connect(&nested, &QTimer::timeout, [&] {
        if (nestedTicks > 0)
            return;
        ++nestedTicks;
        e2e::simulator().sendBroadcast(kdsim::broadcastMessage(400));
        for (int waited = 0; KDBroadcastReceiver::instance()->isEmpty() && waited < 5000;
             waited += 5)
            QThread::msleep(5);
        tick(controller);
        queuedDuringNestedTick = !KDBroadcastReceiver::instance()->isEmpty();
    });
    nested.start(0);
    tick(controller);
    nested.stop();
    EXPECT_EQ(nestedTicks, 1);
    EXPECT_TRUE(queuedDuringNestedTick);
    EXPECT_TRUE(notified(controller).isEmpty());

    // The next tick takes it.
    tick(controller);
    EXPECT_EQ(notified(controller), QStringList{commonText("ids_service_enabled")});
}

} // namespace

namespace {

// Runs the application's event loop until the controller quits it or the
// time is up; true when it was quit. The application's own loop, since only
// its end clears a quit for the event loops that follow.
bool tickQuitsTheEventLoop(KDMainParent &controller)
{
    QTimer::singleShot(0, &controller, [&controller] { tick(controller); });
    QTimer timeUp;
    timeUp.setSingleShot(true);
    QObject::connect(&timeUp, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    timeUp.start(1000);
    return QCoreApplication::exec() == 0;
}

TEST_F(BroadcastDispatch, NewCategoryListRestartsThroughADetachedHelper)
{
    KDMainParent controller;
    kdwin::testing::LaunchRecorder launches;
    sendAndQueue(513, {});
    EXPECT_TRUE(tickQuitsTheEventLoop(controller));
    ASSERT_EQ(launches.requests.size(), 1u);
    const kdwin::testing::LaunchRequest &helper = launches.requests[0];
    EXPECT_EQ(helper.program, "/bin/sh");
    // The program's path and this copy's id travel as arguments of their
    // own, never inside the script.
    EXPECT_EQ(helper.arguments,
              (QStringList{"-c", KD::restartScript(), QCoreApplication::applicationFilePath(),
                           QString::number(QCoreApplication::applicationPid())}));

    // A helper that cannot be started leaves this copy running.
    launches.answer = 2;
    sendAndQueue(513, {});
    EXPECT_FALSE(tickQuitsTheEventLoop(controller));
    EXPECT_EQ(launches.requests.size(), 2u);
    EXPECT_TRUE(e2e::logText().contains("Restart failed: the helper could not be started"));
}

// The restart helper run for real: an old copy that does not end on its own
// is ended by its id after the pause, and only then is the new copy started;
// an old copy that is gone already changes nothing.
TEST(RestartHelper, EndsTheOldCopyAfterThePauseThenStartsTheNewOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The new copy notes whether the old one still ran when it started.
    const QString newCopy = dir.filePath("new-copy");
    const QString marker = dir.filePath("started");
    QFile script(newCopy);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\n"
        "if [ -e \"/proc/$OLD\" ] && ! grep -qs '^State:[[:space:]]*[ZX]' "
        "\"/proc/$OLD/status\"; then echo old-runs; else echo old-gone; fi > \"$MARKER\"\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner));

    for (const bool oldStillRuns : {true, false}) {
        SCOPED_TRACE(oldStillRuns ? "old copy still runs" : "old copy gone");
        QFile::remove(marker);
        QProcess old;
        // Deaf to a polite request to end.
        old.start("/bin/sh", {"-c", "trap '' TERM INT HUP; while :; do sleep 1; done"});
        ASSERT_TRUE(old.waitForStarted());
        const qint64 oldId = old.processId();
        if (!oldStillRuns) {
            old.kill();
            ASSERT_TRUE(old.waitForFinished());
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OLD", QString::number(oldId));
        env.insert("MARKER", marker);
        QProcess helper;
        helper.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        helper.start("/bin/sh", {"-c", KD::restartScript(), newCopy, QString::number(oldId)});
        ASSERT_TRUE(helper.waitForFinished(10000));
        EXPECT_GE(clock.elapsed(), 1000) << "the old copy gets its second";
        EXPECT_EQ(helper.exitCode(), 0);

        ASSERT_TRUE(QFile::exists(marker)) << "the new copy was started";
        QFile noted(marker);
        ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
        EXPECT_EQ(noted.readAll().trimmed(), QByteArray("old-gone"));
        if (oldStillRuns) {
            ASSERT_TRUE(old.waitForFinished(5000));
            EXPECT_EQ(old.exitStatus(), QProcess::CrashExit);
        }
    }
}

TEST(WindowsCommandLine, SplitsBackIntoTheSameArguments)
{
    const QStringList arguments = {"/bin/sh",
                                   "",
                                   "plain",
                                   "with space",
                                   "quote \" inside",
                                   "trailing backslash \\",
                                   "backslashes \\\\\" before a quote",
                                   "C:\\Program Files\\Tutelio\\tutelio.exe",
                                   "$0; rm -rf / `x`"};
    EXPECT_EQ(kdwin::detail::splitCommandLine(KD::windowsCommandLine(arguments), true), arguments);
}

TEST_F(BroadcastDispatch, UnlockReimportsOnceMoreAfterAPauseThenGivesUp)
{
    KD::testing::setUnlockRetryMs(300);
    KDSocket::Timeouts brief;
    brief.connectMs = 200;
    brief.receiveMs = 200;
    const KDSocket::Timeouts saved = KDSocketClient::getInstance()->getTimeouts();
    KDMainParent controller;
    KDSocketClient::getInstance()->setTimeouts(brief);
    e2e::model().clearLog();
    // A reply that does not read: the import fails at once each time (a
    // silent service would make the retry wait for it to answer again).
    e2e::model().addFault(121, kdsim::SimFault::BadCheck, 100);

    sendAndQueue(507, withText(u"8"));
    tick(controller);
    const int firstImport = e2e::model().count(121);
    EXPECT_GE(firstImport, 1);
    // The retry waits for its timer, then runs once.
    QApplication::processEvents();
    EXPECT_EQ(e2e::model().count(121), firstImport);
    EXPECT_TRUE(e2e::waitUntil([] { return e2e::logText().contains("Retry failed again."); }));
    EXPECT_EQ(e2e::model().count(121), 2 * firstImport);
    QElapsedTimer clock;
    clock.start();
    e2e::waitUntil([&] { return clock.elapsed() > 800; });
    EXPECT_EQ(e2e::model().count(121), 2 * firstImport) << "no third import";

    KDSocketClient::getInstance()->setTimeouts(saved);
    KD::testing::setUnlockRetryMs(5000);
}

// One profile the service cannot give back: the others are read and shown at
// once, the unreadable one keeps its entry and is read again after the pause.
TEST_F(BroadcastDispatch, AnUnreadableProfileIsReadLaterWithoutLosingTheOthers)
{
    KD::testing::setUnlockRetryMs(300);
    KDMainParent controller;
    KDHome *home = controller.homeWindow();
    ASSERT_NE(e2e::openChildSettings(home), nullptr);
    KDClientData &cache = KDDataManager::instance()->clientData();
    const struct
    {
        const char *what;
        int type;
        kdsim::BroadcastFields fields;
        int faultyReads; // of Lucas's record; two per import
        const char *retryLine;
        const char16_t *lucasAtLast;
    } cases[] = {
        {"410", 410, user(kCamille), 2, nullptr, u"Lucas"},
        {"unlock, the retry reads it", 507, withText(u"8"), 2, "Retry success.", u"Lucas"},
        {"unlock, the retry cannot read it either", 507, withText(u"8"), 4, "Retry failed again.",
         u"Ancien"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        cache.setUserName(kLucas, u"Ancien");
        cache.setUserName(kCamille, u"Ancienne");
        const int linesBefore = c.retryLine ? e2e::logText().count(c.retryLine) : 0;
        e2e::model().clearLog();
        e2e::model().addFault(127, kdsim::SimFault::WrongType, c.faultyReads, kLucas);
        sendAndQueue(c.type, c.fields);
        tick(controller);
        EXPECT_EQ(cached(kCamille).getName(), u"Camille") << "read at once";
        EXPECT_EQ(cached(kLucas).getName(), u"Ancien") << "kept as it was";
        EXPECT_GE(e2e::model().count(126), 1) << "the shown child was read again";
        EXPECT_GE(e2e::model().count(127, kCamille), 1);

        // The later read: the unlock's retry says how it went.
        EXPECT_TRUE(e2e::waitUntil([&] {
            return cached(kLucas).getName() == c.lucasAtLast
                   && (!c.retryLine || e2e::logText().count(c.retryLine) > linesBefore);
        }));
        EXPECT_EQ(cached(kCamille).getName(), u"Camille");
        e2e::model().clearFaults();
    }
    KD::testing::setUnlockRetryMs(5000);
}

} // namespace

namespace {

// A fresh import of every profile (507 "8") while a child's categories are
// shown leaves the cache with defaults for that child; the shown child is read
// again, so leaving asks nothing when the parent changed nothing.
TEST_F(BroadcastDispatch, FreshImportUnderOpenSettingsLeavesNothingToSave)
{
    KDMainParent controller;
    KDHome *home = controller.homeWindow();
    KDCommonScreen *host = e2e::openChildSettings(home);
    ASSERT_NE(host, nullptr);
    auto *categories = kdtest::child<QPushButton>(host, "btCategories");
    ASSERT_NE(categories, nullptr);
    QTest::mouseClick(categories, Qt::LeftButton);

    sendAndQueue(507, withText(u"8"));
    e2e::model().clearLog();
    tick(controller);
    EXPECT_GE(e2e::model().count(126), 1) << "the shown child was read again";

    // A question would be modal: a watcher counts and dismisses it.
    int questions = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&questions] {
        if (auto *box = qobject_cast<KDMessageBox *>(QApplication::activeModalWidget())) {
            ++questions;
            box->reject();
        }
    });
    watcher.start(20);
    host->close();
    watcher.stop();
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(host->isVisible());
    EXPECT_TRUE(home->isVisible());
}

} // namespace
