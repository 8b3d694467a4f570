// The icon in the notification area and its context menu: the one part of
// the interface that is always there. The icon tells which kind of profile is
// logged in and whether an update waits, the tooltip whether the protection
// runs, and the menu offers what the present situation allows. The tray opens
// no window itself: it emits signals that the controller turns into
// navigation. Only the log-out entries and the update entry ask first.
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

class KDSystemTray : public QObject
{
    Q_OBJECT

public:
    // Icon codes beyond the profile levels 0 to 7.
    enum IconCode : int { IconUnlock = 100, IconNoUser = 101 };

    KDSystemTray();
    ~KDSystemTray() override;

    void setUpdateAvailable(bool available);
    void updateMenuItem();
    void updateIcon();
    // False, with the icon unchanged, for a code outside the icon table.
    bool setTrayIcon(int code);
    void updateToolTip();
    bool hasActiveUser();
    // Asks whether to log the current profile out and, on yes, logs the
    // offline profile in through the service.
    void confirmDisconnect();

    // For the program's own tests: the menu as it stands and the resource
    // the icon was last set from.
    QMenu *contextMenu() { return &menu; }
    QSystemTrayIcon *icon() { return &trayIcon; }
    QString iconPath() const { return currentIconPath; }

signals:
    void helpRequested();
    void aboutRequested();
    void loginAdminRequested();
    void loginUserRequested();
    void loginIntermediateRequested();
    void disconnectRequested();
    void loginParentRequested();
    void hideContextMenu();
    void changeProfile();
    void mettreAJourRequested();
    void doReportAddress();
    void doUninstall();

public slots:
    bool updateSystemTray();
    void doMenuAction(QAction *action);
    void activeTray(QSystemTrayIcon::ActivationReason reason);
    void notifyShowing();
    void notifyHiding();

private:
    QAction *makeAction(const char *key);

    QSystemTrayIcon trayIcon;
    QMenu menu;
    QAction *actionHelp;
    QAction *actionAbout;
    QAction *actionLoginAdmin;
    QAction *actionLoginUser;
    QAction *actionDisconnect;
    QAction *actionLoginParent;
    QAction *actionLogoutParent;
    QAction *actionChangeProfile;
    QAction *actionUpdate;
    QAction *actionReportAdd;
    QAction *actionUninstall;
    bool isUpdateAvailable;
    QString currentIconPath;
};
