// The controller window against the simulator: what start-up leaves on
// screen, the navigation rules, the help page, the uninstall road and the
// broadcast poll.
#include "E2eSupport.h"
#include "KDHome.h"
#include "KDLineEdit.h"
#include "KDLoginAdmin.h"
#include "KDLoginIntermediate.h"
#include "KDLoginParent.h"
#include "KDMainParent.h"
#include "KDNotificationPopUp.h"
#include "KdLaunch.h"
#include "KdTestSupport.h"
#include "SimBroadcastWriter.h"
#include "TipsDialog.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Records the order in which watched windows are hidden.
class HideRecorder : public QObject
{
public:
    void watch(QWidget *window, const char *name)
    {
        window->setProperty("recordedName", QLatin1String(name));
        window->installEventFilter(this);
    }
    QStringList hidden;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            hidden << object->property("recordedName").toString();
        return false;
    }
};

class Controller : public e2e::FamilyTest
{
};

TEST_F(Controller, StartsWithTheWelcomeNoticeWhoseLinkOpensTheLogIn)
{
    KDMainParent controller;
    EXPECT_FALSE(controller.isVisible());
    EXPECT_FALSE(controller.loginAdminWindow()->isVisible());
    EXPECT_FALSE(controller.loginParentWindow()->isVisible());
    EXPECT_FALSE(controller.homeWindow()->isVisible());
    ASSERT_TRUE(controller.notificationWindow()->isVisible());
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    // One category-list request at start-up, after the imports.
    EXPECT_EQ(e2e::model().count(143), 1);
    EXPECT_GE(e2e::model().count(125), 1);

    auto *link = kdtest::child<QPushButton>(controller.notificationWindow(), "pushButtonLink");
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_TRUE(controller.loginAdminWindow()->isVisible());
}

// Start-up builds the home screen, the tray and the notice; every other
// window, the settings hosts included, waits for its first showing.
TEST_F(Controller, WindowsAreBuiltWhenFirstShown)
{
    KDMainParent controller;
    for (int window = 0; window < 5; ++window)
        EXPECT_FALSE(controller.isWindowBuilt(window)) << window;
    EXPECT_EQ(controller.homeWindow()->childSettingsHost(), nullptr);
    EXPECT_EQ(controller.homeWindow()->parentSettingsHost(), nullptr);

    auto *link = kdtest::child<QPushButton>(controller.notificationWindow(), "pushButtonLink");
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_TRUE(controller.isWindowBuilt(0));
    for (int window = 1; window < 5; ++window)
        EXPECT_FALSE(controller.isWindowBuilt(window)) << window;
}

TEST_F(Controller, HidesEveryWindowInItsOrderAndShowsTheTipsOnce)
{
    KDMainParent controller;
    controller.showHomeScreen();
    TipsDialog *tips = controller.tipsWindow();
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->isVisible());
    controller.loginAdminWindow()->show();
    controller.loginParentWindow()->show();

    HideRecorder recorder;
    recorder.watch(controller.loginAdminWindow(), "admin");
    recorder.watch(controller.homeWindow(), "home");
    recorder.watch(controller.loginParentWindow(), "parent");
    recorder.watch(tips, "tips");
    controller.hideAllDialog();
    EXPECT_EQ(recorder.hidden, QStringList({"admin", "home", "parent", "tips"}));

    // A later home screen of the same run comes without the slideshow.
    controller.showHomeScreen();
    EXPECT_TRUE(controller.homeWindow()->isVisible());
    EXPECT_EQ(controller.tipsWindow(), tips);
    EXPECT_FALSE(tips->isVisible());
}

TEST_F(Controller, ChoiceAfterLogInRequestFollowsWhatIsShown)
{
    KDMainParent controller;
    KDLoginAdmin *admin = controller.loginAdminWindow();
    KDHome *home = controller.homeWindow();

    // The log-in is open: it comes back to the front and nothing else moves.
    admin->show();
    controller.showLoginIntermediate();
    EXPECT_TRUE(admin->isVisible());
    EXPECT_FALSE(home->isVisible());

    // The home screen is open: nothing changes.
    admin->hide();
    home->show();
    controller.showLoginIntermediate();
    EXPECT_TRUE(home->isVisible());
    EXPECT_FALSE(admin->isVisible());

    // Nothing open: every window is hidden and the choice comes up.
    home->hide();
    controller.loginParentWindow()->show();
    controller.showLoginIntermediate();
    EXPECT_FALSE(controller.loginParentWindow()->isVisible());
    EXPECT_FALSE(admin->isVisible());
    KDLoginIntermediate *choice = controller.loginIntermediateWindow();
    ASSERT_TRUE(choice->isVisible());

    // Its settings choice leads to the administrator log-in.
    QTest::mouseClick(kdtest::child<QPushButton>(choice, "pushButtonSettings"), Qt::LeftButton);
    EXPECT_FALSE(choice->isVisible());
    EXPECT_TRUE(admin->isVisible());

    // The choice is one of the windows that every navigation hides.
    admin->hide();
    controller.showLoginIntermediate();
    ASSERT_TRUE(choice->isVisible());
    controller.hideAllDialog();
    EXPECT_FALSE(choice->isVisible());
}

TEST_F(Controller, UninstallerStartsOnlyAfterTheParentPassword)
{
    kdwin::testing::LaunchRecorder launches;
    KDMainParent controller;
    controller.showHomeScreen();
    controller.doCallUninstall();
    EXPECT_FALSE(controller.homeWindow()->isVisible());
    ASSERT_TRUE(controller.loginAdminWindow()->isVisible());
    EXPECT_TRUE(launches.requests.empty());

    e2e::typePassword(controller.loginAdminWindow(), "wrong");
    EXPECT_TRUE(launches.requests.empty());
    e2e::typePassword(controller.loginAdminWindow(), "Parent1");
    ASSERT_EQ(launches.requests.size(), 1u);
    EXPECT_TRUE(launches.requests[0].file.find(u"KDUninstallerv7.exe") != std::u16string::npos);
    EXPECT_TRUE(launches.requests[0].elevated || launches.requests[0].verb == u"RUNAS");
    EXPECT_FALSE(controller.homeWindow()->isVisible());

    // An uninstall abandoned at the log-in does not ride on the next one.
    controller.doCallUninstall();
    controller.showLoginAdminScreen();
    e2e::typePassword(controller.loginAdminWindow(), "Parent1");
    EXPECT_EQ(launches.requests.size(), 1u);
    EXPECT_TRUE(controller.homeWindow()->isVisible());
}

TEST_F(Controller, HelpOpensTheHelpPageInTheBrowser)
{
    e2e::UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    {
        KDMainParent controller;
        controller.showHelpScreen();
    }
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(), "https://www.tutelio.fr/target/SARVOLT-FRA/aide.html");
}

TEST_F(Controller, BroadcastPollDrainsTheQueue)
{
    KDMainParent controller;
    ASSERT_TRUE(e2e::simulator().waitForBroadcastClients(1, 5000));
    e2e::simulator().sendBroadcast(kdsim::broadcastMessage(400));
    e2e::simulator().sendBroadcast(kdsim::broadcastMessage(404));
    EXPECT_TRUE(e2e::waitUntil([] {
        const QByteArray log = e2e::logText();
        return log.contains("Got an broadcast item, number: 400")
               && log.contains("Got an broadcast item, number: 404");
    }));
}

} // namespace
