#include "KDMainParent.h"

#include "KDAboutScreen.h"
#include "KDBroadcastReceiver.h"
#include "KDBroadcastTable.h"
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
#include "KDReportAdd.h"
#include "KDSocketClient.h"
#include "KDSocketStructure.h"
#include "KDSystemTray.h"
#include "KDWinProcess.h"
#include "KDWindowPlacement.h"
#include "KdLaunch.h"
#include "KdPlatform.h"
#include "KdProcess.h"
#include "TipsDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QSplashScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>

using KD::commonText;

namespace {
constexpr int kBroadcastPollMs = 500;
constexpr int kBroadcastPauseMs = 20;
constexpr uint16_t kOfflineProfileFlag = 0x04;
constexpr int kSessionLocked = 7;
constexpr int kSessionUnlocked = 8;
std::atomic<int> unlockRetryMs{5000};
std::atomic<int> pauseCount{0};

// A common text with every "__USER_NAME__" replaced by the name.
std::u16string userText(const char *key, const std::u16string &name)
{
    return commonText(key)
        .replace(QStringLiteral("__USER_NAME__"), QString::fromStdU16String(name))
        .toStdU16String();
}

// The cached profile, if there is one; nothing is read of a profile the
// look-up did not find.
std::optional<KDUserInfo> cachedUser(int userId)
{
    KDUserInfo info;
    if (!KDDataManager::instance()->getUserInfo(userId, info))
        return std::nullopt;
    return info;
}

// The Windows session change code a 507 carries: digits only.
int sessionEventCode(const std::u16string &text)
{
    const QString digits = QString::fromStdU16String(text);
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    return number.match(digits).hasMatch() ? digits.toInt() : -1;
}

// A window the parent asked for comes to the front with the keyboard: one
// only activated may stay under other windows, and typing would go into a
// window nobody sees.
void bringToFront(QWidget *window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

void centerShowActivate(QWidget *window)
{
    KD::centerOnScreen(window);
    window->show();
    bringToFront(window);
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
    , reportAdd(nullptr)
    , isOtherDialogShowing(false)
    , isAboutShowing(false)
    , isFirstHomeShow(false)
    , pollTimer(nullptr)
    , dispatching(false)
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
    channelConnections = KDBroadcastReceiver::instance()->connections();
    linkEpoch = channelConnections + KDSocketClient::instanceServiceReturns();

    KDLogLine::debug() << "Creating home screen...";
    home = new KDHome();
    home->buildParentSettingsHost();
    home->hide();
    KDLogLine::debug() << "Home screen created.";
    KDLogLine::debug() << "Creating system tray...";
    tray = new KDSystemTray();
    KDLogLine::debug() << "System tray created.";
    KDLogLine::debug() << "Creating notification pop-up...";
    popUp = new KDNotificationPopUp();
    KDLogLine::debug() << "Notification pop-up created.";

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
    KDLogLine::trace() << "KDMainParent::KDMainParent"
                       << " OUT";
}

KDLoginAdmin *KDMainParent::adminLoginScreen()
{
    if (adminLogin)
        return adminLogin;
    KDLogLine::debug() << "Creating admin-login screen...";
    adminLogin = new KDLoginAdmin();
    KDLogLine::debug() << "Admin-login screen created.";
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
    if (parentLogin)
        return parentLogin;
    KDLogLine::debug() << "Creating parent-login screen...";
    parentLogin = new KDLoginParent();
    KDLogLine::debug() << "Parent-login screen created.";
    connect(parentLogin, &KDLoginParent::otherDialogShown, this, &KDMainParent::otherDialogShowing);
    connect(parentLogin, &KDLoginParent::loggedIn, tray, &KDSystemTray::updateSystemTray);
    connect(parentLogin, &KDLoginParent::correctPasswordForUpdate, this,
            &KDMainParent::showCheckUpdateScreen);
    return parentLogin;
}

KDLoginUser *KDMainParent::userLoginScreen()
{
    if (userLogin)
        return userLogin;
    KDLogLine::debug() << "Creating user-login screen...";
    userLogin = new KDLoginUser();
    KDLogLine::debug() << "User-login screen created.";
    connect(userLogin, &KDLoginUser::loggedIn, tray, &KDSystemTray::updateSystemTray);
    connect(userLogin, &KDLoginUser::requestShowLoginAdminScreen, this,
            &KDMainParent::showLoginAdminScreen);
    return userLogin;
}

KDLoginIntermediate *KDMainParent::intermediateScreen()
{
    if (intermediate)
        return intermediate;
    KDLogLine::debug() << "Creating login-intermediate screen...";
    intermediate = new KDLoginIntermediate();
    KDLogLine::debug() << "Login-intermediate screen created.";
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
    KDLogLine::info() << "KDMainParent::hideAllDialog"
                      << " IN: " << home->isSettingsOpen();
    // A window not built yet is not shown either.
    if (adminLogin)
        adminLogin->hide();
    if (home->isSettingsOpen())
        home->closeChildSettings();
    home->closeTips();
    home->hide();
    for (QWidget *window :
         {static_cast<QWidget *>(userLogin), static_cast<QWidget *>(intermediate),
          static_cast<QWidget *>(parentLogin), static_cast<QWidget *>(reportAdd)}) {
        if (window)
            window->hide();
    }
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
        TipsDialog::showFresh(tipsDialog, TipsDialog::Home, home);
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
    adminLoginScreen();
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
    centerShowActivate(userLoginScreen());
}

void KDMainParent::showLoginParentScreen()
{
    KDLogLine::info() << "KDMainParent::showLoginParentScreen";
    hideAllDialog();
    centerShowActivate(parentLoginScreen());
}

void KDMainParent::showLoginIntermediate()
{
    if (home->isVisible()) {
        bringToFront(home);
        // The slideshow stays above the home screen it belongs to: it keeps
        // the keyboard while it is open.
        if (tipsDialog && tipsDialog->isVisible())
            bringToFront(tipsDialog);
    }
    if (adminLogin && adminLogin->isVisible()) {
        centerShowActivate(adminLogin);
        return;
    }
    if (home->isVisible())
        return;
    KDLogLine::info() << "KDMainParent::showLoginIntermediate";
    hideAllDialog();
    centerShowActivate(intermediateScreen());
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
    centerShowActivate(reportAddScreen());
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
    for (QWidget *window :
         {static_cast<QWidget *>(home), static_cast<QWidget *>(adminLogin),
          static_cast<QWidget *>(userLogin), static_cast<QWidget *>(parentLogin),
          static_cast<QWidget *>(intermediate), static_cast<QWidget *>(reportAdd)}) {
        if (window && window->isVisible()) {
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
    adminLoginScreen();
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
    // A tick that comes due while an exchange of this thread waits (the wait
    // runs the event loop) leaves its broadcast queued for the first tick
    // after it: acting on it there would nest a reload in the save or import
    // under way. An exchange of another thread only makes the dispatch's own
    // calls wait their turn.
    if (dispatching || KDSocketClient::isBusyOnThisThread())
        return;
    dispatching = true;
    watchServiceLink();
    KDBroadcastReceiver *receiver = KDBroadcastReceiver::instance();
    if (receiver->isEmpty()) {
        dispatching = false;
        return;
    }
    const KDBroadcastItem item = receiver->popBroadcast();
    KDLogLine::info() << "Got an broadcast item, number: " << item.type;

    KDDataManager *data = KDDataManager::instance();
    const KD::BroadcastRule &rule = KD::broadcastRule(item.type);
    std::u16string message;
    std::u16string message2;
    bool ends = rule.end == KD::BroadcastEnd::End;

    auto say = [&](const char *key) { message = commonText(key).toStdU16String(); };
    // The rule's text with the cached profile's name; a profile the cache
    // does not know ends the tick unsaid.
    auto sayOfCachedUser = [&] {
        if (const std::optional<KDUserInfo> user = cachedUser(item.userId()))
            message = userText(rule.textKey, user->getName());
        else
            ends = true;
    };
    // A profile the cache does not know gets no text: its name and flags are
    // unknown, and the tray still shows the new state.
    auto sayLogin = [&] {
        if (const std::optional<KDUserInfo> user = cachedUser(item.userId())) {
            message = userText(rule.textKey, user->getName());
            KDLogLine::trace() << "Login user: " << user->getName();
            if (user->flags & kOfflineProfileFlag)
                message = commonText("ids_user_disconnected").toStdU16String();
        }
        tray->updateSystemTray();
    };
    auto checkUpdateFound = [&] {
        home->showCheckUpdateStatus(0, item.text);
        home->showCheckUpdatePanel(true);
        tray->setUpdateAvailable(true);
    };

    using A = KD::BroadcastAction;
    if (!rule.logAfterAction)
        KD::logBroadcast(rule, item);
    // The actions that name a profile say the rule's text themselves.
    if (rule.textKey && rule.action != A::Login && rule.action != A::ChangeLoggedLogin
        && rule.action != A::NameCachedUser && rule.action != A::DeleteUser)
        say(rule.textKey);

    switch (rule.action) {
    case A::None:
        break;
    case A::ChangeLoggedLogin:
        data->changeLoggedUser(item.userId(), true);
        sayLogin();
        break;
    case A::Login:
        sayLogin();
        break;
    case A::NameCachedUser:
        sayOfCachedUser();
        break;
    case A::DeleteUser: {
        if (cachedUser(item.userId()))
            data->deleteUser(item.userId(), true);
        const std::u16string name = item.userName();
        if (name.empty())
            ends = true;
        else
            message = userText(rule.textKey, name);
        break;
    }
    case A::ReimportWhitelist: {
        // A profile that could not be read keeps its entry; the profiles
        // that were read are new and shown.
        KDDataManager::ImportReport report;
        const bool whole = data->importData(&report);
        if ((whole || !report.read.empty()) && home->isSettingsOpen()) {
            // The import left defaults in the shown child's entry: read it
            // again before its pages reload from the cache.
            home->reimportShownChild();
            home->resetChildSettings();
        }
        if (!report.unread.empty())
            readProfilesLater();
        break;
    }
    case A::AllowCategory:
        if (data->modifyCategory(item.userId(), {KD::CategoryID(item.categoryId())}, {true}, true)
            && home->isSettingsOpen())
            home->resetChildSettings();
        break;
    case A::AdminPassword:
        // The administrator's password changed. Whatever the name field
        // holds is not used: a password there would have crossed a channel
        // that any local account can read. The parent's record is read again
        // instead, which brings the new hash.
        if (item.userId() == 0) {
            const KDUserEntry admin = data->clientData().getAdminUser();
            if (admin.first != 0)
                data->importUserInfo(admin.first);
            else
                data->importUserIDList();
        }
        break;
    case A::ActivateTray:
        tray->activeTray(QSystemTrayIcon::DoubleClick);
        break;
    case A::DownloadStarted:
        home->showUpdateProgress(KDSocketStructure::BROADCAST_NOTIFY_DOWNLOAD_START,
                                 std::u16string());
        break;
    case A::DownloadFinished:
        // The updater checks the file itself before it starts it; here only
        // a path that leads nowhere counts as a failed download.
        if (!item.text.empty() && QFileInfo(kdwin::nativePath(item.text)).isFile()) {
            home->showUpdateProgress(KDSocketStructure::BROADCAST_NOTIFY_DOWNLOAD_FINISHED,
                                     item.text);
            say("ids_download_finish");
        } else {
            home->showUpdateProgress(KDSocketStructure::BROADCAST_NOTIFY_DOWNLOAD_ERROR, item.text);
            say("ids_download_error");
        }
        break;
    case A::DownloadFailed:
        home->showUpdateProgress(KDSocketStructure::BROADCAST_NOTIFY_DOWNLOAD_ERROR, item.text);
        break;
    case A::NewVersion:
        checkUpdateFound();
        break;
    case A::SilentInstallStopped:
        home->showUpdateProgress(KDSocketStructure::BROADCAST_NOTIFY_SILENT_INSTALL_STOP,
                                 std::u16string());
        break;
    case A::CheckUpdateResult:
        if (item.result() == 2) {
            checkUpdateFound();
        } else {
            if (item.result() == 3)
                home->showCheckUpdateStatus(3, item.text);
            else if (item.result() == 1)
                home->showCheckUpdateStatus(2, item.text);
            home->showCheckUpdatePanel(false);
            tray->setUpdateAvailable(false);
        }
        break;
    case A::UpdateTray:
        tray->updateSystemTray();
        break;
    case A::ParentModeInactive:
        if (item.userId() >= 3) {
            if (const std::optional<KDUserInfo> user = cachedUser(item.userId()))
                message2 = userText("ids_user_connected", user->getName());
        }
        break;
    case A::ParentModeLogin:
        data->changeLoggedUser(item.userId(), true);
        tray->updateSystemTray();
        break;
    case A::SessionEvent: {
        const int code = sessionEventCode(item.text);
        if (code == kSessionUnlocked)
            reimportAfterUnlock();
        else if (code == kSessionLocked)
            KDLogLine::trace() << "Session locked";
        break;
    }
    case A::Restart:
        restartApplication();
        break;
    }
    if (rule.logAfterAction)
        KD::logBroadcast(rule, item);

    if (!ends) {
        if (!message.empty()) {
            KDLogLine::trace() << "Show message in notification area : " << message;
            KDLogLine::trace() << "Show message2 in notification area : " << message2;
            popUp->showPopUp(message, false, message2);
            // Profile names come from the service: never markup.
            for (QLabel *label : popUp->findChildren<QLabel *>(QStringLiteral("labelText")))
                label->setTextFormat(Qt::PlainText);
        }
        QThread::msleep(kBroadcastPauseMs);
        ++pauseCount;
    }
    dispatching = false;
}

void KDMainParent::watchServiceLink()
{
    KDBroadcastReceiver *receiver = KDBroadcastReceiver::instance();
    KDDataManager *data = KDDataManager::instance();
    // The broadcast channel stays connected while the service runs and loses
    // its connection the moment the service's process ends.
    const bool channelUp = receiver->isConnected();
    const uint64_t connections = receiver->connections();
    if (channelUp && connections != channelConnections) {
        // The channel reached the service again: requests may try at once.
        channelConnections = connections;
        KDSocketClient::instanceServiceSeen();
    }
    const bool up = channelUp && !KDSocketClient::instanceServiceDown();
    if (up != (data->getServiceStatusValue() == 1)) {
        KDLogLine::info() << (up ? "Service answers again" : "Service does not answer");
        data->clientData().setServiceStatus(up ? 1 : 0);
        tray->updateSystemTray();
    }
    const uint64_t epoch = connections + KDSocketClient::instanceServiceReturns();
    if (!up || epoch == linkEpoch)
        return;
    linkEpoch = epoch;
    resyncWithService();
}

void KDMainParent::resyncWithService()
{
    KDLogLine::info() << "Service link restored: re-importing its data";
    KDDataManager *data = KDDataManager::instance();
    uint64_t listsBefore = 0;
    data->lastListedUserIds(&listsBefore);
    const bool imported = data->importData();
    data->getAllCategory();
    uint64_t listsAfter = 0;
    const std::vector<int32_t> listed = data->lastListedUserIds(&listsAfter);
    if (listsAfter != listsBefore) {
        // Profiles removed while the link was down: no broadcast said so.
        const std::set<int32_t> keep(listed.begin(), listed.end());
        for (const auto &entry : data->getUserInfoList()) {
            if (!keep.count(entry.first)) {
                KDLogLine::info() << "Profile " << entry.first << " is gone from the service";
                data->clientData().deleteUser(entry.first);
            }
        }
    }
    if (home->isSettingsOpen()) {
        home->reimportShownChild();
        home->resetChildSettings();
    }
    tray->updateSystemTray();
    if (!imported)
        KDLogLine::warn() << "Re-import after the service's return was not whole";
}

namespace {

// Whether a second import read what the first one missed: the configuration
// when it failed, and every profile that could not be read and is still
// listed. What the first one read stays in the cache either way.
bool readWhatWasMissed(const KDDataManager::ImportReport &first,
                       const KDDataManager::ImportReport &again)
{
    if ((!first.configRead && !again.configRead) || !again.listReceived)
        return false;
    for (int32_t id : first.unread) {
        if (std::find(again.unread.begin(), again.unread.end(), id) != again.unread.end())
            return false;
    }
    return true;
}

} // namespace

void KDMainParent::reimportAfterUnlock()
{
    KDLogLine::trace() << "Session unlocked: re-loading the profile data";
    KDDataManager::ImportReport first;
    if (KDDataManager::instance()->importData(&first)) {
        KDLogLine::trace() << "Import succeeded.";
        home->reimportShownChild();
        return;
    }
    // The profiles that were read are kept; the retry reads the rest.
    if (!first.read.empty())
        home->reimportShownChild();
    KDLogLine::trace() << "Import failed. Retry after 5s...";
    QTimer::singleShot(unlockRetryMs.load(), this, [this, first] {
        KDDataManager::ImportReport again;
        const bool whole = KDDataManager::instance()->importData(&again);
        if (whole || !again.read.empty())
            home->reimportShownChild();
        if (whole || readWhatWasMissed(first, again))
            KDLogLine::trace() << "Retry success.";
        else
            KDLogLine::trace() << "Retry failed again.";
    });
}

void KDMainParent::readProfilesLater()
{
    // The list is asked for again rather than the missed ids alone: a
    // profile removed meanwhile must not come back as an empty entry.
    QTimer::singleShot(unlockRetryMs.load(), this, [this] {
        KDDataManager::ImportReport again;
        KDDataManager::instance()->importUserIDList(&again);
        if (!again.read.empty())
            home->reimportShownChild();
    });
}

void KDMainParent::restartApplication()
{
    // The helper gets the program's path and this copy's id as arguments of
    // their own: no path ever becomes part of a script or a shell line.
    // After its second it ends this copy if it still runs (its worker can be
    // held in a long exchange) and waits until it is gone, as the new copy
    // refuses to run beside it.
    const QString program = QCoreApplication::applicationFilePath();
    const QString helper = QStringLiteral("/bin/sh");
    const QString line
        = KD::windowsCommandLine({helper, QStringLiteral("-c"), KD::restartScript(), program,
                                  QString::number(kdwin::GetCurrentProcessId())});
    std::u16string commandLine = line.toStdU16String();
    const std::u16string application = helper.toStdU16String();
    kdwin::STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = kdwin::STARTF_USESHOWWINDOW;
    startup.wShowWindow = kdwin::SW_HIDE;
    kdwin::PROCESS_INFORMATION process = {};
    if (!kdwin::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr,
                               kdwin::FALSE, kdwin::CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                               &process)) {
        // Quitting now would leave the machine without the interface.
        KDLogLine::fatal() << "Restart failed: the helper could not be started, error "
                           << kdwin::GetLastError() << "; this copy keeps running";
        return;
    }
    kdwin::CloseHandle(process.hProcess);
    kdwin::CloseHandle(process.hThread);
    KDLogLine::info() << "Restart: a new copy starts in one second";
    QCoreApplication::quit();
}

void KDMainParent::requestCheckUpdateScreen()
{
    KDLogLine::trace() << "KDMainParent::requestCheckUpdateScreen"
                       << " IN";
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
    KD::centerOnScreen(home);
    home->show();
    home->activateWindow();
    home->raise();
    home->setFocus();
    // The update asked for from the tray: its download starts and the
    // updater page opens.
    home->showUpdater();
}

namespace KD {

QString restartScript()
{
    return QStringLiteral("sleep 1; kill -KILL \"$1\" 2>/dev/null; n=0; "
                          "while [ $n -lt 50 ] && [ -e \"/proc/$1\" ] "
                          "&& ! grep -qs '^State:[[:space:]]*[ZX]' \"/proc/$1/status\"; "
                          "do sleep 0.1; n=$((n+1)); done; exec \"$0\"");
}

QString windowsCommandLine(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments) {
        // Backslashes count only before a quote: there they are doubled, and
        // the quote itself is escaped.
        QString item = QStringLiteral("\"");
        int backslashes = 0;
        for (const QChar c : argument) {
            if (c == QLatin1Char('\\')) {
                ++backslashes;
                continue;
            }
            if (c == QLatin1Char('"')) {
                item += QString(backslashes * 2 + 1, QLatin1Char('\\'));
                item += c;
            } else {
                item += QString(backslashes, QLatin1Char('\\'));
                item += c;
            }
            backslashes = 0;
        }
        item += QString(backslashes * 2, QLatin1Char('\\'));
        item += QLatin1Char('"');
        quoted << item;
    }
    return quoted.join(QLatin1Char(' '));
}

namespace testing {

void setUnlockRetryMs(int ms)
{
    unlockRetryMs.store(ms);
}

int broadcastPauseCount()
{
    return pauseCount.load();
}

} // namespace testing
} // namespace KD
