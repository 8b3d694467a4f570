#include "KDMainParent.h"

#include "KDAboutScreen.h"
#include "KDBroadcastItem.h"
#include "KDBroadcastReactions.h"
#include "KDHome.h"
#include "KDLanguage.h"
#include "KDLinkWatch.h"
#include "KDLogLine.h"
#include "KDLoginAdmin.h"
#include "KDLoginIntermediate.h"
#include "KDLoginParent.h"
#include "KDLoginUser.h"
#include "KDNotificationPopUp.h"
#include "KDReportAdd.h"
#include "KDRestart.h"
#include "KDSocketClient.h"
#include "KDSystemTray.h"
#include "KDWinProcess.h"
#include "KDWindowPlacement.h"
#include "TipsDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPixmap>
#include <QScopeGuard>
#include <QSplashScreen>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int kBroadcastPollMs = 500;

// A common text, with every "__USER_NAME__" replaced by the name when it
// names a profile.
std::u16string textOf(const KD::BroadcastText &said)
{
    if (!said.key)
        return std::u16string();
    QString text = KD::commonText(said.key);
    if (said.name)
        text.replace(QStringLiteral("__USER_NAME__"), QString::fromStdU16String(*said.name));
    return text.toStdU16String();
}

// Builds the window once, between its pair of log lines; true when it was
// built by this call.
template<class T>
bool buildOnce(T *&window, const char *creating, const char *created)
{
    if (window)
        return false;
    KDLogLine::debug() << creating;
    window = new T();
    KDLogLine::debug() << created;
    return true;
}
} // namespace

KDMainParent::KDMainParent(QWidget *parent)
    : QWidget(parent)
    , linkWatch(new KD::LinkWatch(this))
    , reactions(new KD::BroadcastReactions(this))
{
    KDLogLine::trace() << "KDMainParent::KDMainParent IN";
    QGuiApplication::setQuitOnLastWindowClosed(false);

    QSplashScreen splash(QPixmap(QStringLiteral(":/images/KDSarvolt.png")));
    splash.show();
    QCoreApplication::processEvents();

    KD::LinkWatch::keepTrafficRecord();

    KDLogLine::debug() << "Loading all text...";
    KDLanguage::getInstance()->language = QStringLiteral("French");
    KDLanguage::getInstance()->loadAllText();
    KDLogLine::info() << "All text loaded.";

    linkWatch->open();

    KDLogLine::debug() << "Creating home screen...";
    home = new KDHome();
    home->buildParentSettingsHost();
    home->hide();
    KDLogLine::debug() << "Home screen created.";
    buildOnce(tray, "Creating system tray...", "System tray created.");
    buildOnce(popUp, "Creating notification pop-up...", "Notification pop-up created.");

    pollTimer = new QTimer(this);
    connect(pollTimer, &QTimer::timeout, this, &KDMainParent::checkBroadcast);

    connect(home, &KDHome::otherDialogShown, this, &KDMainParent::otherDialogShowing);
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
    connect(tray, &KDSystemTray::doReportAddress, this, &KDMainParent::showReportAddScreen);
    connect(linkWatch, &KD::LinkWatch::serviceStatusChanged, tray, &KDSystemTray::updateSystemTray);
    connect(linkWatch, &KD::LinkWatch::resynced, this, [this] { reloadChildSettings(true); });
    connect(linkWatch, &KD::LinkWatch::resynced, tray, &KDSystemTray::updateSystemTray);
    connect(reactions, &KD::BroadcastReactions::profilesRead, home, &KDHome::reimportShownChild);
    QCoreApplication::processEvents();
    // The log-in is built when it is first shown, and finishing the splash
    // on a hidden window would only hold the start-up for the second Qt
    // waits for it to appear.
    splash.close();

    connect(popUp, &KDNotificationPopUp::showWelcomeScreen, this,
            &KDMainParent::showLoginAdminScreen);
    popUp->showPopUp(std::u16string(), true, std::u16string());

    isFirstHomeShow = true;
    // Broadcasts wait until the controller is whole: the construction runs
    // the event loop here and there, and a restart asked for before the
    // program's own event loop runs could not end it.
    pollTimer->start(kBroadcastPollMs);
    KDLogLine::trace() << "KDMainParent::KDMainParent OUT";
}

KDLoginAdmin *KDMainParent::adminLoginScreen()
{
    if (!buildOnce(adminLogin, "Creating admin-login screen...", "Admin-login screen created."))
        return adminLogin;
    connect(adminLogin, &KDLoginAdmin::correctPassword, this, &KDMainParent::showHomeScreen);
    connect(adminLogin, &KDLoginAdmin::otherDialogShown, this, &KDMainParent::otherDialogShowing);
    connect(adminLogin, &KDLoginAdmin::correctPasswordForUninstaller, this,
            &KDMainParent::runUninstaller);
    connect(adminLogin, &KDLoginAdmin::correctPasswordForUpdate, this,
            &KDMainParent::showCheckUpdateScreen);
    return adminLogin;
}

KDLoginParent *KDMainParent::parentLoginScreen()
{
    if (!buildOnce(parentLogin, "Creating parent-login screen...", "Parent-login screen created."))
        return parentLogin;
    connect(parentLogin, &KDLoginParent::otherDialogShown, this, &KDMainParent::otherDialogShowing);
    connect(parentLogin, &KDLoginParent::loggedIn, tray, &KDSystemTray::updateSystemTray);
    connect(parentLogin, &KDLoginParent::correctPasswordForUpdate, this,
            &KDMainParent::showCheckUpdateScreen);
    return parentLogin;
}

KDLoginUser *KDMainParent::userLoginScreen()
{
    if (!buildOnce(userLogin, "Creating user-login screen...", "User-login screen created."))
        return userLogin;
    connect(userLogin, &KDLoginUser::loggedIn, tray, &KDSystemTray::updateSystemTray);
    connect(userLogin, &KDLoginUser::requestShowLoginAdminScreen, this,
            &KDMainParent::showLoginAdminScreen);
    return userLogin;
}

KDLoginIntermediate *KDMainParent::intermediateScreen()
{
    if (!buildOnce(intermediate, "Creating login-intermediate screen...",
                   "Login-intermediate screen created."))
        return intermediate;
    connect(intermediate, &KDLoginIntermediate::requestToShowLoginAdmin, this,
            &KDMainParent::showLoginAdminScreen);
    connect(intermediate, &KDLoginIntermediate::requestToShowLoginUser, this,
            &KDMainParent::showLoginUserScreen);
    return intermediate;
}

KDReportAdd *KDMainParent::reportAddScreen()
{
    if (!reportAdd)
        reportAdd = new KDReportAdd();
    return reportAdd;
}

bool KDMainParent::isWindowBuilt(int window) const
{
    const QWidget *const windows[] = {adminLogin, parentLogin, userLogin, intermediate, reportAdd};
    return window >= 0 && window < 5 && windows[window] != nullptr;
}

KDMainParent::~KDMainParent()
{
    delete reportAdd;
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
    KDLogLine::info() << "KDMainParent::hideAllDialog IN: " << home->isSettingsOpen();
    // A window not built yet is not shown either.
    if (adminLogin)
        adminLogin->hide();
    if (home->isSettingsOpen())
        home->closeChildSettings();
    home->closeTips();
    home->hide();
    for (QWidget *window :
         std::initializer_list<QWidget *>{userLogin, intermediate, parentLogin, reportAdd}) {
        if (window)
            window->hide();
    }
    if (tipsDialog) {
        KDLogLine::info() << " Close tip dialog";
        tipsDialog->close();
    }
    KDLogLine::info() << "KDMainParent::hideAllDialog OUT";
}

void KDMainParent::showHomeScreen()
{
    KD::showWithFocus(home);
    if (isFirstHomeShow) {
        TipsDialog::showFresh(tipsDialog, TipsDialog::Home, home);
        isFirstHomeShow = false;
    }
}

void KDMainParent::showParentScreen()
{
    KDLogLine::trace() << "KDMainParent::showParentScreen IN";
    KDLogLine::trace() << "KDMainParent::showParentScreen OUT";
}

void KDMainParent::showChildScreen(uint32_t /*userID*/)
{
    KDLogLine::trace() << "KDMainParent::showChildScreen IN";
    KDLogLine::trace() << "KDMainParent::showChildScreen OUT";
}

void KDMainParent::showLoginAdminScreen()
{
    hideAllDialog();
    adminLoginScreen();
    // The plain road to the home screen: an uninstall asked for earlier and
    // abandoned must not ride on this password.
    adminLogin->setForUninstaller(false);
    adminLogin->setForUpdate(false);
    KD::centerShowActivate(adminLogin);
}

void KDMainParent::showLoginUserScreen()
{
    KDLogLine::info() << "KDMainParent::showLoginUserScreen";
    hideAllDialog();
    KD::centerShowActivate(userLoginScreen());
}

void KDMainParent::showLoginParentScreen()
{
    KDLogLine::info() << "KDMainParent::showLoginParentScreen";
    hideAllDialog();
    KD::centerShowActivate(parentLoginScreen());
}

void KDMainParent::showLoginIntermediate()
{
    if (home->isVisible()) {
        KD::bringToFront(home);
        // The slideshow stays above the home screen it belongs to: it keeps
        // the keyboard while it is open.
        if (tipsDialog && tipsDialog->isVisible())
            KD::bringToFront(tipsDialog);
    }
    if (adminLogin && adminLogin->isVisible()) {
        KD::centerShowActivate(adminLogin);
        return;
    }
    if (home->isVisible())
        return;
    KDLogLine::info() << "KDMainParent::showLoginIntermediate";
    hideAllDialog();
    KD::centerShowActivate(intermediateScreen());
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

void KDMainParent::showReportAddScreen()
{
    KDLogLine::info() << "KDMainParent::showReportAddScreen";
    hideAllDialog();
    KD::centerShowActivate(reportAddScreen());
}

void KDMainParent::showHelpScreen()
{
    const QString link = KD::commonText("ids_help_link_sarvolt");
    KDLogLine::info() << "showHelpScreen link: " << link.toStdU16String();
    QDesktopServices::openUrl(QUrl(link));
}

void KDMainParent::otherDialogShowing(bool shown)
{
    isOtherDialogShowing = shown;
}

void KDMainParent::setWindowIsActive()
{
    for (QWidget *window : std::initializer_list<QWidget *>{home, adminLogin, userLogin,
                                                            parentLogin, intermediate, reportAdd}) {
        if (window && window->isVisible()) {
            window->raise();
            window->activateWindow();
            window->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
}

void KDMainParent::doCallUninstall()
{
    KDLogLine::info() << "KDMainParent::doCallUninstall - IN";
    // Removing the protection is the parent's decision: the uninstaller
    // starts only after the administrator password (runUninstaller).
    hideAllDialog();
    adminLoginScreen();
    // An update asked for earlier and abandoned must not take this password.
    adminLogin->setForUpdate(false);
    adminLogin->setForUninstaller(true);
    KD::centerShowActivate(adminLogin);
    KDLogLine::info() << "KDMainParent::doCallUninstall - OUT";
}

void KDMainParent::runUninstaller()
{
    KD::WinHelper::CallUninstaller();
}

void KDMainParent::checkBroadcast()
{
    // A tick that comes due while an exchange of this thread waits (the wait
    // runs the event loop) leaves its broadcast queued for the first tick
    // after it: acting on it there would nest a reload in the save or import
    // under way. An exchange of another thread only makes the dispatch's own
    // calls wait their turn.
    if (dispatching || KDSocketClient::isBusyOnThisThread())
        return;
    dispatching = true;
    const auto idle = qScopeGuard([this] { dispatching = false; });
    linkWatch->watch();
    KDBroadcastItem item;
    if (!KD::BroadcastReactions::takeNext(item))
        return;
    const KD::BroadcastOutcome out = reactions->react(item);
    if (out.updateTray)
        tray->updateSystemTray();
    if (out.reloadChildSettings)
        reloadChildSettings(out.rereadShownChild);
    if (out.activateTray)
        tray->activeTray(QSystemTrayIcon::DoubleClick);
    if (out.progressCode >= 0)
        home->showUpdateProgress(out.progressCode, out.text);
    if (out.updateOffered) {
        if (out.updateStatus >= 0)
            home->showCheckUpdateStatus(out.updateStatus, out.text);
        home->showCheckUpdatePanel(*out.updateOffered);
        tray->setUpdateAvailable(*out.updateOffered);
    }
    if (out.restart)
        restartApplication();
    if (out.rule->logAfterAction)
        KD::logBroadcast(*out.rule, item);
    if (out.ends)
        return;
    const std::u16string message = textOf(out.message);
    if (!message.empty()) {
        const std::u16string message2 = textOf(out.message2);
        KDLogLine::trace() << "Show message in notification area : " << message;
        KDLogLine::trace() << "Show message2 in notification area : " << message2;
        popUp->showPopUp(message, false, message2);
        // Profile names come from the service: never markup.
        for (QLabel *label : popUp->findChildren<QLabel *>(QStringLiteral("labelText")))
            label->setTextFormat(Qt::PlainText);
    }
    KD::BroadcastReactions::pause();
}

void KDMainParent::reloadChildSettings(bool rereadShownChild)
{
    if (!home->isSettingsOpen())
        return;
    if (rereadShownChild)
        home->reimportShownChild();
    home->resetChildSettings();
}

void KDMainParent::restartApplication()
{
    if (KD::startRestartHelper())
        QCoreApplication::quit();
}

void KDMainParent::requestCheckUpdateScreen()
{
    KDLogLine::trace() << "KDMainParent::requestCheckUpdateScreen IN";
    if (isOtherDialogShowing) {
        // A screen's own dialog stays in front: the update waits for it, and
        // the open settings come back to the front with it.
        KDLogLine::debug() << "Request show login admin";
        home->activateSettingsScreen();
        return;
    }
    if (home->isVisible()) {
        // The parent is in already: no password; the download starts and the
        // updater page opens from the home screen.
        home->showUpdater();
    } else {
        hideAllDialog();
        KD::centerOnScreen(adminLoginScreen());
        // The next correct password leads to showCheckUpdateScreen.
        adminLogin->setForUninstaller(false);
        adminLogin->setForUpdate(true);
        adminLogin->show();
    }
    if (adminLogin)
        adminLogin->activateWindow();
    home->activateWindow();
}

void KDMainParent::showCheckUpdateScreen()
{
    KD::showWithFocus(home);
    // The update asked for from the tray: its download starts and the
    // updater page opens.
    home->showUpdater();
}
