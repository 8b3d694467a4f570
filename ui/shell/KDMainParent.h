// The interface's invisible controller. It builds every top-level window
// once, keeps it for the whole run, decides which one is shown when, and
// polls the broadcast queue. The program has no main window: at rest only
// the notification area is used.
#pragma once

#include <QSystemTrayIcon>
#include <QWidget>

class KDHome;
class KDLoginAdmin;
class KDLoginIntermediate;
class KDLoginParent;
class KDLoginUser;
class KDNotificationPopUp;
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

    // The owned windows, for the program's own tests.
    KDLoginAdmin *loginAdminWindow() const { return adminLogin; }
    KDLoginParent *loginParentWindow() const { return parentLogin; }
    KDHome *homeWindow() const { return home; }
    KDLoginIntermediate *loginIntermediateWindow() const { return intermediate; }
    KDLoginUser *loginUserWindow() const { return userLogin; }
    KDNotificationPopUp *notificationWindow() const { return popUp; }
    TipsDialog *tipsWindow() const { return tipsDialog; }
    bool otherDialogIsShowing() const { return isOtherDialogShowing; }
    bool aboutIsShowing() const { return isAboutShowing; }
    KDSystemTray *trayWindow() const { return tray; }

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
    void otherDialogShowing(bool shown);
    void setWindowIsActive();
    void doCallUninstall();
    void runUninstaller();
    void requestCheckUpdateScreen();
    void showCheckUpdateScreen();

protected slots:
    void checkBroadcast();

private:
    KDLoginAdmin *adminLogin;
    KDLoginParent *parentLogin;
    KDLoginUser *userLogin;
    KDLoginIntermediate *intermediate;
    KDHome *home;
    KDSystemTray *tray;
    TipsDialog *tipsDialog;
    KDNotificationPopUp *popUp;
    bool isOtherDialogShowing;
    bool isAboutShowing;
    bool isFirstHomeShow;
    QTimer *pollTimer;
};
