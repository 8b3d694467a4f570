// The tray inside the whole program, against the simulator with the demo
// family: its entries lead to the controller's windows, a log-in changes it,
// and the administrator password asked for one purpose serves only that one.
#include "E2eSupport.h"
#include "KDCommonScreen.h"
#include "KDHome.h"
#include "KDLineEdit.h"
#include "KDLoginAdmin.h"
#include "KDLoginIntermediate.h"
#include "KDLoginParent.h"
#include "KDMainParent.h"
#include "KDMessageBox.h"
#include "KDSystemTray.h"
#include "KdLaunch.h"
#include "KdTestSupport.h"
#include "SimBroadcastWriter.h"
#include "TipsDialog.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

QStringList entries(KDSystemTray *tray)
{
    QStringList texts;
    for (QAction *action : tray->contextMenu()->actions())
        texts << action->text();
    return texts;
}

void clickEntry(KDSystemTray *tray, const QString &text)
{
    QMenu *menu = tray->contextMenu();
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            menu->popup(QPoint(10, 10));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    FAIL() << "no entry " << text.toStdString();
}

// Clicks Yes on the next message box as soon as it is shown.
// Closes the parent settings each time they run modally (the update road
// opens them on their updater page) and counts them.
struct ParentSettingsCloser
{
    ParentSettingsCloser()
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto *host = qobject_cast<KDCommonScreen *>(QApplication::activeModalWidget());
            if (host && host->mode() == 2) {
                ++closed;
                host->close();
            }
        });
        poll.start(0);
    }
    int closed = 0;
    QTimer poll;
};

void answerYesToNextBox()
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll] {
        if (auto *box = qobject_cast<KDMessageBox *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            QTest::mouseClick(kdtest::child<QPushButton>(box, "pushButtonYes"), Qt::LeftButton);
        }
    });
    poll->start(0);
}

class TrayController : public e2e::FamilyTest
{
};

TEST_F(TrayController, ParentModeFromTheTrayLogsTheParentInAndBackOut)
{
    KDMainParent controller;
    KDSystemTray *tray = controller.trayWindow();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->iconPath(), ":/images/lock.ico");

    clickEntry(tray, "Mode Parent");
    ASSERT_TRUE(controller.loginParentWindow()->isVisible());
    e2e::typePassword(controller.loginParentWindow(), "Parent1");
    EXPECT_FALSE(controller.loginParentWindow()->isVisible());
    EXPECT_EQ(e2e::model().count(118, 1), 1);
    EXPECT_TRUE(entries(tray).contains("Déconnecter Mode Parent"));
    EXPECT_EQ(tray->iconPath(), ":/images/Parent.ico");
    EXPECT_EQ(tray->icon()->toolTip(), "Tutelio Sarvolt - Parent");

    answerYesToNextBox();
    clickEntry(tray, "Déconnecter Mode Parent");
    EXPECT_EQ(e2e::model().count(118, 2), 1);
    EXPECT_TRUE(entries(tray).contains("Mode Parent"));
    EXPECT_EQ(tray->iconPath(), ":/images/lock.ico");
}

TEST_F(TrayController, EntriesOpenTheirWindows)
{
    kdwin::testing::LaunchRecorder launches;
    KDMainParent controller;
    KDSystemTray *tray = controller.trayWindow();

    clickEntry(tray, "Ouvrir le Tutelio");
    EXPECT_TRUE(controller.loginAdminWindow()->isVisible());

    // Uninstalling hides every window and asks the parent's password first.
    controller.showHomeScreen();
    clickEntry(tray, "Désinstaller");
    EXPECT_FALSE(controller.homeWindow()->isVisible());
    EXPECT_TRUE(controller.loginAdminWindow()->isVisible());
    EXPECT_TRUE(launches.requests.empty());

    // A double click with a child free to log in opens the choice after
    // log-in.
    controller.hideAllDialog();
    emit controller.activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(controller.loginIntermediateWindow()->isVisible());
    EXPECT_FALSE(controller.loginAdminWindow()->isVisible());
}

TEST_F(TrayController, UpdatePasswordLeadsToTheHomeScreenAndServesNothingElse)
{
    kdwin::testing::LaunchRecorder launches;
    KDMainParent controller;
    controller.trayWindow()->setUpdateAvailable(true);

    answerYesToNextBox();
    clickEntry(controller.trayWindow(), "Mettre à jour");
    ASSERT_TRUE(controller.loginAdminWindow()->isVisible());
    // The password opens the parent settings on their updater page; closing
    // them brings the home screen back.
    ParentSettingsCloser closer;
    e2e::typePassword(controller.loginAdminWindow(), "Parent1");
    EXPECT_EQ(closer.closed, 1);
    EXPECT_TRUE(controller.homeWindow()->isVisible());

    // An update abandoned at the log-in does not take the uninstall's
    // password, nor the other way round.
    controller.hideAllDialog();
    controller.requestCheckUpdateScreen();
    controller.doCallUninstall();
    e2e::typePassword(controller.loginAdminWindow(), "Parent1");
    EXPECT_EQ(launches.requests.size(), 1u);
    EXPECT_FALSE(controller.homeWindow()->isVisible());

    controller.doCallUninstall();
    controller.requestCheckUpdateScreen();
    e2e::typePassword(controller.loginAdminWindow(), "Parent1");
    EXPECT_EQ(launches.requests.size(), 1u);
    EXPECT_EQ(closer.closed, 2);
    EXPECT_TRUE(controller.homeWindow()->isVisible());
}

// With the home screen shown the parent is in already: the update entry asks
// for no password, starts the download and opens the updater page.
TEST_F(TrayController, UpdateEntryOnTheHomeScreenOpensTheUpdater)
{
    kdwin::testing::LaunchRecorder launches;
    KDMainParent controller;
    controller.trayWindow()->setUpdateAvailable(true);
    controller.showHomeScreen();
    if (controller.tipsWindow())
        controller.tipsWindow()->close();
    ASSERT_TRUE(e2e::waitUntil([&] { return controller.homeWindow()->isVisible(); }));

    e2e::model().clearLog();
    ParentSettingsCloser closer;
    controller.requestCheckUpdateScreen();
    EXPECT_EQ(closer.closed, 1);
    EXPECT_EQ(e2e::model().count(140), 1);
    EXPECT_FALSE(controller.loginAdminWindow()->isVisible());
    EXPECT_TRUE(controller.homeWindow()->isVisible());
    EXPECT_TRUE(launches.requests.empty());
}

// The tray's double click over an open home screen brings it to the front
// with the keyboard, and its slideshow above it while that is open; the
// home screen keeps its one size.
TEST_F(TrayController, DoubleClickBringsTheOpenHomeScreenToTheFront)
{
    KDMainParent controller;
    controller.showHomeScreen();
    KDHome *home = controller.homeWindow();
    TipsDialog *tips = controller.tipsWindow();
    ASSERT_TRUE(home->isVisible());
    ASSERT_TRUE(tips && tips->isVisible());
    EXPECT_EQ(tips->windowHandle()->transientParent(), home->windowHandle());
    EXPECT_EQ(home->minimumSize(), home->maximumSize());

    QWidget other;
    other.setObjectName("otherWindow");
    for (QWidget *expected : {static_cast<QWidget *>(tips), static_cast<QWidget *>(home)}) {
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        emit controller.activated(QSystemTrayIcon::DoubleClick);
        EXPECT_TRUE(e2e::waitUntil([&] { return QApplication::activeWindow() == expected; }))
            << expected->metaObject()->className();
        EXPECT_TRUE(home->isVisible());
        EXPECT_FALSE(controller.loginIntermediateWindow()->isVisible());
        tips->close();
    }
}

// While a child's settings are open, the update entry asks for no password:
// it brings the open settings back to the front of another window.
TEST_F(TrayController, UpdateEntryBringsOpenSettingsToTheFront)
{
    kdwin::testing::LaunchRecorder launches;
    KDMainParent controller;
    controller.trayWindow()->setUpdateAvailable(true);
    KDCommonScreen *host = e2e::openChildSettings(controller.homeWindow());
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(host));

    QWidget other;
    other.setObjectName("otherWindow");
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    answerYesToNextBox();
    clickEntry(controller.trayWindow(), "Mettre à jour");
    EXPECT_TRUE(e2e::waitUntil([&] { return QApplication::activeWindow() == host; }))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                         : std::string("no active window"));
    EXPECT_TRUE(host->isVisible());
    EXPECT_FALSE(controller.loginAdminWindow()->isVisible());
    EXPECT_FALSE(controller.homeWindow()->isVisible());
    EXPECT_TRUE(launches.requests.empty());
}

} // namespace

namespace {

TEST_F(TrayController, AnnouncedVersionLeadsThroughTheTrayToTheUpdateLogIn)
{
    kdwin::testing::LaunchRecorder launches;
    KDMainParent controller;
    KDSystemTray *tray = controller.trayWindow();
    EXPECT_FALSE(entries(tray).contains("Mettre à jour"));

    ASSERT_TRUE(e2e::simulator().waitForBroadcastClients(1, 5000));
    kdsim::BroadcastFields fields;
    fields.text = u"8.1.0";
    e2e::simulator().sendBroadcast(kdsim::broadcastMessage(421, fields));
    ASSERT_TRUE(e2e::waitUntil([&] { return entries(tray).contains("Mettre à jour"); }));
    EXPECT_TRUE(kdtest::child<QWidget>(controller.homeWindow(), "frPopup")
                    ->isVisibleTo(controller.homeWindow()));

    answerYesToNextBox();
    clickEntry(tray, "Mettre à jour");
    ASSERT_TRUE(controller.loginAdminWindow()->isVisible());
    e2e::model().clearLog();
    ParentSettingsCloser closer;
    e2e::typePassword(controller.loginAdminWindow(), "Parent1");
    // The parent settings ran with the download asked for.
    EXPECT_EQ(closer.closed, 1);
    EXPECT_EQ(e2e::model().count(140), 1);
    EXPECT_TRUE(controller.homeWindow()->isVisible());
    // The password served the update: the plain log-in's first home screen
    // would have brought the tips along.
    EXPECT_EQ(controller.tipsWindow(), nullptr);
    EXPECT_TRUE(launches.requests.empty());
}

} // namespace
