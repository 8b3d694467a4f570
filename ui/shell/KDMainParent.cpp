#include "KDMainParent.h"

#include "KDAboutScreen.h"
#include "KDBroadcastReceiver.h"
#include "KDDataManager.h"
#include "KDHome.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDLoginAdmin.h"
#include "KDLoginIntermediate.h"
#include "KDLoginParent.h"
#include "KDLoginUser.h"
#include "KDMonitoring.h"
#include "KDNotificationPopUp.h"
#include "KDSystemTray.h"
#include "KDWinProcess.h"
#include "KDWindowPlacement.h"
#include "TipsDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int kBroadcastPollMs = 500;

void centerShowActivate(QWidget *window)
{
    KD::centerOnScreen(window);
    window->show();
    window->activateWindow();
}
} // namespace

KDMainParent::KDMainParent(QWidget *parent)
    : QWidget(parent)
    , adminLogin(nullptr)
    , parentLogin(nullptr)
    , userLogin(nullptr)
    , intermediate(nullptr)
    , home(nullptr)
    , tray(nullptr)
    , tipsDialog(nullptr)
    , popUp(nullptr)
    , isOtherDialogShowing(false)
    , isAboutShowing(false)
    , isFirstHomeShow(false)
    , pollTimer(nullptr)
{
    KDLogLine::trace() << "KDMainParent::KDMainParent"
                       << " IN";
    QGuiApplication::setQuitOnLastWindowClosed(false);

    QSplashScreen splash(QPixmap(QStringLiteral(":/images/KDSarvolt.png")));
    splash.show();
    QCoreApplication::processEvents();

    KDDataManager *data = KDDataManager::instance();
    KD::Monitoring *monitoring = data->getMonitoring();
    monitoring->save();
    KDLogLine::info() << "Log data is imported from " << monitoring->getFileName();

    KDLogLine::debug() << "Loading all text...";
    KDLanguage *texts = KDLanguage::getInstance();
    texts->language = QStringLiteral("French");
    texts->loadAllText();
    KDLogLine::info() << "All text loaded.";

    if (KDBroadcastReceiver::instance()->isConnected())
        KDLogLine::info() << "Broadcast channel connected.";
    else
        KDLogLine::info() << "Broadcast channel is not connected";

    KDLogLine::debug() << "Importing data from service...";
    data->importData();
    KDLogLine::info() << "Data imported successfully from service";
    data->getServiceStatus();
    // The service expects one category-list request at start-up; the list
    // itself is asked for again by the screens that show it.
    data->getAllCategory();

    KDLogLine::debug() << "Creating admin-login screen...";
    adminLogin = new KDLoginAdmin();
    KDLogLine::debug() << "Admin-login screen created.";
    KDLogLine::debug() << "Creating parent-login screen...";
    parentLogin = new KDLoginParent();
    KDLogLine::debug() << "Parent-login screen created.";
    KDLogLine::debug() << "Creating home screen...";
    home = new KDHome();
    home->hide();
    KDLogLine::debug() << "Home screen created.";
    KDLogLine::debug() << "Creating system tray...";
    tray = new KDSystemTray();
    KDLogLine::debug() << "System tray created.";
    KDLogLine::debug() << "Creating user-login screen...";
    userLogin = new KDLoginUser();
    KDLogLine::debug() << "User-login screen created.";
    KDLogLine::debug() << "Creating login-intermediate screen...";
    intermediate = new KDLoginIntermediate();
    KDLogLine::debug() << "Login-intermediate screen created.";
    KDLogLine::debug() << "Creating notification pop-up...";
    popUp = new KDNotificationPopUp();
    KDLogLine::debug() << "Notification pop-up created.";

    pollTimer = new QTimer(this);
    connect(pollTimer, &QTimer::timeout, this, &KDMainParent::checkBroadcast);
    pollTimer->start(kBroadcastPollMs);

    connect(adminLogin, &KDLoginAdmin::correctPassword, this, &KDMainParent::showHomeScreen);
    connect(adminLogin, &KDLoginAdmin::otherDialogShown, this, &KDMainParent::otherDialogShowing);
    connect(adminLogin, &KDLoginAdmin::correctPasswordForUninstaller, this,
            &KDMainParent::runUninstaller);
    connect(parentLogin, &KDLoginParent::otherDialogShown, this, &KDMainParent::otherDialogShowing);
    connect(home, &KDHome::otherDialogShown, this, &KDMainParent::otherDialogShowing);
    connect(adminLogin, &KDLoginAdmin::correctPasswordForUpdate, this,
            &KDMainParent::showCheckUpdateScreen);
    connect(parentLogin, &KDLoginParent::loggedIn, tray, &KDSystemTray::updateSystemTray);
    connect(userLogin, &KDLoginUser::loggedIn, tray, &KDSystemTray::updateSystemTray);
    connect(parentLogin, &KDLoginParent::correctPasswordForUpdate, this,
            &KDMainParent::showCheckUpdateScreen);
    connect(home, &KDHome::userListUpdated, tray, &KDSystemTray::updateSystemTray);
    connect(home, &KDHome::updateSystemTray, tray, &KDSystemTray::updateSystemTray);
    connect(this, &KDMainParent::activated, tray, &KDSystemTray::activeTray);
    connect(tray, &KDSystemTray::loginAdminRequested, this, &KDMainParent::showLoginAdminScreen);
    connect(tray, &KDSystemTray::loginParentRequested, this, &KDMainParent::showLoginParentScreen);
    connect(tray, &KDSystemTray::loginUserRequested, this, &KDMainParent::showLoginUserScreen);
    connect(tray, &KDSystemTray::loginIntermediateRequested, this,
            &KDMainParent::showLoginIntermediate);
    connect(tray, &KDSystemTray::aboutRequested, this, &KDMainParent::showAboutScreen);
    connect(tray, &KDSystemTray::helpRequested, this, &KDMainParent::showHelpScreen);
    connect(tray, &KDSystemTray::hideContextMenu, this, &KDMainParent::setWindowIsActive);
    connect(tray, &KDSystemTray::changeProfile, this, &KDMainParent::showLoginUserScreen);
    connect(tray, &KDSystemTray::mettreAJourRequested, this,
            &KDMainParent::requestCheckUpdateScreen);
    connect(tray, &KDSystemTray::doUninstall, this, &KDMainParent::doCallUninstall);
    connect(userLogin, &KDLoginUser::requestShowLoginAdminScreen, this,
            &KDMainParent::showLoginAdminScreen);
    connect(intermediate, &KDLoginIntermediate::requestToShowLoginAdmin, this,
            &KDMainParent::showLoginAdminScreen);
    connect(intermediate, &KDLoginIntermediate::requestToShowLoginUser, this,
            &KDMainParent::showLoginUserScreen);

    QCoreApplication::processEvents();
    KD::centerOnScreen(adminLogin);
    adminLogin->activateWindow();
    adminLogin->hide();
    adminLogin->raise();
    splash.finish(adminLogin);
    splash.close();

    connect(popUp, &KDNotificationPopUp::showWelcomeScreen, this,
            &KDMainParent::showLoginAdminScreen);
    popUp->showPopUp(std::u16string(), true, std::u16string());

    isFirstHomeShow = true;
    KDLogLine::trace() << "KDMainParent::KDMainParent"
                       << " OUT";
}

KDMainParent::~KDMainParent()
{
    delete popUp;
    delete tipsDialog;
    delete tray;
    delete home;
    delete intermediate;
    delete userLogin;
    delete parentLogin;
    delete adminLogin;
}

void KDMainParent::hideAllDialog()
{
    KDLogLine::info() << "KDMainParent::hideAllDialog"
                      << " IN: " << home->isSettingsOpen();
    adminLogin->hide();
    home->hide();
    userLogin->hide();
    intermediate->hide();
    parentLogin->hide();
    if (tipsDialog) {
        KDLogLine::info() << " Close tip dialog";
        tipsDialog->close();
    }
    KDLogLine::info() << "KDMainParent::hideAllDialog"
                      << " OUT";
}

void KDMainParent::showHomeScreen()
{
    KD::centerOnScreen(home);
    home->show();
    home->activateWindow();
    home->raise();
    home->setFocus();
    if (isFirstHomeShow) {
        delete tipsDialog;
        tipsDialog = new TipsDialog();
        tipsDialog->setScreenType(TipsDialog::Home);
        tipsDialog->showPage(1);
        tipsDialog->show();
        isFirstHomeShow = false;
    }
}

void KDMainParent::showParentScreen()
{
    KDLogLine::trace() << "KDMainParent::showParentScreen"
                       << " IN";
    KDLogLine::trace() << "KDMainParent::showParentScreen"
                       << " OUT";
}

void KDMainParent::showChildScreen(uint32_t /*userID*/)
{
    KDLogLine::trace() << "KDMainParent::showChildScreen"
                       << " IN";
    KDLogLine::trace() << "KDMainParent::showChildScreen"
                       << " OUT";
}

void KDMainParent::showLoginAdminScreen()
{
    hideAllDialog();
    // The plain road to the home screen: an uninstall asked for earlier and
    // abandoned must not ride on this password.
    adminLogin->setForUninstaller(false);
    adminLogin->setForUpdate(false);
    centerShowActivate(adminLogin);
}

void KDMainParent::showLoginUserScreen()
{
    KDLogLine::info() << "KDMainParent::showLoginUserScreen";
    hideAllDialog();
    centerShowActivate(userLogin);
}

void KDMainParent::showLoginParentScreen()
{
    KDLogLine::info() << "KDMainParent::showLoginParentScreen";
    hideAllDialog();
    centerShowActivate(parentLogin);
}

void KDMainParent::showLoginIntermediate()
{
    home->activateWindow();
    if (adminLogin->isVisible()) {
        centerShowActivate(adminLogin);
        return;
    }
    if (home->isVisible())
        return;
    KDLogLine::info() << "KDMainParent::showLoginIntermediate";
    hideAllDialog();
    centerShowActivate(intermediate);
}

void KDMainParent::showAboutScreen()
{
    if (isAboutShowing)
        return;
    KDAboutScreen about;
    isAboutShowing = true;
    KD::centerOnScreen(&about);
    about.exec();
    isAboutShowing = false;
}

void KDMainParent::showHelpScreen()
{
    const QString link
        = KDLanguage::getInstance()->getCommonText(QStringLiteral("ids_help_link_sarvolt"));
    KDLogLine::info() << "showHelpScreen link: " << link.toStdU16String();
    QDesktopServices::openUrl(QUrl(link));
}

void KDMainParent::otherDialogShowing(bool shown)
{
    isOtherDialogShowing = shown;
}

void KDMainParent::setWindowIsActive()
{
    for (QWidget *window : {static_cast<QWidget *>(home), static_cast<QWidget *>(adminLogin),
                            static_cast<QWidget *>(userLogin), static_cast<QWidget *>(parentLogin),
                            static_cast<QWidget *>(intermediate)}) {
        if (window->isVisible()) {
            window->raise();
            window->activateWindow();
            window->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
}

void KDMainParent::doCallUninstall()
{
    KDLogLine::info() << "KDMainParent::doCallUninstall"
                      << " - IN";
    // Removing the protection is the parent's decision: the uninstaller
    // starts only after the administrator password (runUninstaller).
    hideAllDialog();
    // An update asked for earlier and abandoned must not take this password.
    adminLogin->setForUpdate(false);
    adminLogin->setForUninstaller(true);
    centerShowActivate(adminLogin);
    KDLogLine::info() << "KDMainParent::doCallUninstall"
                      << " - OUT";
}

void KDMainParent::runUninstaller()
{
    KD::WinHelper::CallUninstaller();
}

void KDMainParent::checkBroadcast()
{
    KDBroadcastReceiver *receiver = KDBroadcastReceiver::instance();
    if (receiver->isEmpty())
        return;
    const KDBroadcastItem item = receiver->popBroadcast();
    KDLogLine::info() << "Got an broadcast item, number: " << item.type;
}

void KDMainParent::requestCheckUpdateScreen()
{
    KDLogLine::trace() << "KDMainParent::requestCheckUpdateScreen"
                       << " IN";
    if (isOtherDialogShowing) {
        // A screen's own dialog stays in front: the update waits for it.
        KDLogLine::debug() << "Request show login admin";
        setWindowIsActive();
        return;
    }
    if (home->isVisible()) {
        // The parent is in already: no password, the home screen takes it.
        home->raise();
    } else {
        hideAllDialog();
        KD::centerOnScreen(adminLogin);
        // The next correct password leads to showCheckUpdateScreen.
        adminLogin->setForUninstaller(false);
        adminLogin->setForUpdate(true);
        adminLogin->show();
    }
    adminLogin->activateWindow();
    home->activateWindow();
}

void KDMainParent::showCheckUpdateScreen()
{
    KD::centerOnScreen(home);
    home->show();
    home->activateWindow();
    home->raise();
    home->setFocus();
}
