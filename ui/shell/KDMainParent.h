// The interface's invisible controller. It builds every top-level window
// once (the home screen, the tray and the notice at start-up, the others when
// they are first shown), keeps it for the whole run, decides which one is
// shown when, and polls the broadcast queue. The program has no main window: at rest only
// the notification area is used.
#pragma once

#include <cstdint>

#include <QSystemTrayIcon>
#include <QWidget>

class KDHome;
class KDLoginAdmin;
class KDLoginIntermediate;
class KDLoginParent;
class KDLoginUser;
class KDNotificationPopUp;
class KDReportAdd;
class KDSystemTray;
class QTimer;
class TipsDialog;

class KDMainParent : public QWidget
{
    Q_OBJECT

public:
    explicit KDMainParent(QWidget *parent = nullptr);
    ~KDMainParent() override;

    // Hides every window the controller owns (the home screen's own dialogs
    // first).
    void hideAllDialog();

    // The owned windows, for the program's own tests. The log-ins, the
    // choice after log-in and the site report dialog are built the first
    // time they are wanted; these accessors build them too.
    KDLoginAdmin *loginAdminWindow() { return adminLoginScreen(); }
    KDLoginParent *loginParentWindow() { return parentLoginScreen(); }
    KDHome *homeWindow() const { return home; }
    KDLoginIntermediate *loginIntermediateWindow() { return intermediateScreen(); }
    KDLoginUser *loginUserWindow() { return userLoginScreen(); }
    // Whether a window built on demand exists yet (null: the log-in of the
    // administrator, the parent mode, the child, the choice after log-in,
    // the site report dialog, in this order: 0 to 4).
    bool isWindowBuilt(int window) const;
    KDNotificationPopUp *notificationWindow() const { return popUp; }
    TipsDialog *tipsWindow() const { return tipsDialog; }
    bool otherDialogIsShowing() const { return isOtherDialogShowing; }
    bool aboutIsShowing() const { return isAboutShowing; }
    KDSystemTray *trayWindow() const { return tray; }
    KDReportAdd *reportAddWindow() { return reportAddScreen(); }

    // Starts a new copy of the program about one second from now, through a
    // detached helper, and ends this one's event loop; when the helper cannot
    // be started this copy stays.
    void restartApplication();

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);

public slots:
    void showHomeScreen();
    void showParentScreen();
    void showChildScreen(uint32_t userID);
    void showLoginAdminScreen();
    void showLoginUserScreen();
    void showLoginParentScreen();
    void showLoginIntermediate();
    // Runs the about box modally; a second request while it runs opens nothing.
    void showAboutScreen();
    void showHelpScreen();
    // The site report dialog; the tray's menu offers no entry that asks for it.
    void showReportAddScreen();
    void otherDialogShowing(bool shown);
    void setWindowIsActive();
    void doCallUninstall();
    void runUninstaller();
    void requestCheckUpdateScreen();
    void showCheckUpdateScreen();

protected slots:
    // Acts on the oldest queued broadcast of the service, at most one a tick.
    void checkBroadcast();

private:
    KDLoginAdmin *adminLoginScreen();
    KDLoginParent *parentLoginScreen();
    KDLoginUser *userLoginScreen();
    KDLoginIntermediate *intermediateScreen();
    KDReportAdd *reportAddScreen();

    // Re-imports the profile data after a session unlock, once more after a
    // pause when the service did not answer or a profile could not be read.
    void reimportAfterUnlock();
    // After the same pause, reads the user list and its profiles again: an
    // import that could not read some of them keeps the others.
    void readProfilesLater();
    // Follows the link to the service on every tick: the cached service
    // status (and with it the tray) says whether the service answers, and a
    // service seen again after an outage gets its data read afresh.
    void watchServiceLink();
    // Everything the interface holds of the service, read again: the
    // broadcasts of the outage were lost, so the cache may be wrong in any
    // way (names, passwords, profiles gone), and the open screens with it.
    void resyncWithService();

    KDLoginAdmin *adminLogin;
    KDLoginParent *parentLogin;
    KDLoginUser *userLogin;
    KDLoginIntermediate *intermediate;
    KDHome *home;
    KDSystemTray *tray;
    TipsDialog *tipsDialog;
    KDNotificationPopUp *popUp;
    KDReportAdd *reportAdd;
    bool isOtherDialogShowing;
    bool isAboutShowing;
    bool isFirstHomeShow;
    QTimer *pollTimer;
    // Set while a tick runs: a data-manager call that waits runs the event
    // loop, whose next tick must not start a second dispatch.
    bool dispatching;
    // The link's connect count when the data were last read whole, and the
    // broadcast channel's when it was last seen connected.
    uint64_t linkEpoch = 0;
    uint64_t channelConnections = 0;
};

namespace KD {
// The shell script of the restart helper: $0 is the program to start, $1 the
// id of the copy to end first.
QString restartScript();
// The command line whose Windows splitting gives back exactly these
// arguments (the first one is the program's name).
QString windowsCommandLine(const QStringList &arguments);

namespace testing {
// The pause before the second re-import after a session unlock, and before
// profiles an import could not read are read again; default 5000 ms.
void setUnlockRetryMs(int ms);
// How many ticks ended with the pause that follows a handled broadcast.
int broadcastPauseCount();
} // namespace testing
} // namespace KD
