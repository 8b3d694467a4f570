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
namespace KD {
class BroadcastReactions;
class LinkWatch;
} // namespace KD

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
    // Open child settings reload from the cache; a fresh import left defaults
    // in the shown child's entry, so it is read again first.
    void reloadChildSettings(bool rereadShownChild);

    KDLoginAdmin *adminLogin = nullptr;
    KDLoginParent *parentLogin = nullptr;
    KDLoginUser *userLogin = nullptr;
    KDLoginIntermediate *intermediate = nullptr;
    KDHome *home = nullptr;
    KDSystemTray *tray = nullptr;
    TipsDialog *tipsDialog = nullptr;
    KDNotificationPopUp *popUp = nullptr;
    KDReportAdd *reportAdd = nullptr;
    bool isOtherDialogShowing = false;
    bool isAboutShowing = false;
    bool isFirstHomeShow = false;
    QTimer *pollTimer = nullptr;
    // The link to the service, looked at on every tick, and what the
    // broadcasts change in the data.
    KD::LinkWatch *linkWatch;
    KD::BroadcastReactions *reactions;
    // Set while a tick runs: a data-manager call that waits runs the event
    // loop, whose next tick must not start a second dispatch.
    bool dispatching = false;
};
