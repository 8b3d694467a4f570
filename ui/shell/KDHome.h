// The parent's main window: the family's child profiles as a list of rows,
// the parents' panel and the add-a-user tile. A user watcher (KDUserWatcher)
// follows the data manager's user list on its own thread and hands each
// changed list over; the window then rebuilds its rows. The update banner
// (KDUpdateBanner) and the two settings dialogs it opens
// (KDParentSettingsHost, KDChildSettingsHost) keep their state apart; the
// operations the controller calls on them pass through here.
#pragma once

#include "KDLanguageSetup.h"
#include "KDUserInfo.h"
#include "KDUserWatcher.h"

#include <QDialog>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class KDChildSettingsHost;
class KDCommonScreen;
class KDLazyRows;
class KDListWidgetItem;
class KDParentSettingsHost;
class KDParentUpdater;
class KDUpdateBanner;
class QListWidgetItem;
namespace Ui {
class KDHome;
}

class KDHome : public QDialog, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDHome(QWidget *parent = nullptr);
    ~KDHome() override;

    // Replaces the cached user list and the protection copy the rows read,
    // then announces it: what the watcher's report of a change leads to.
    void takeUserList(const std::map<int, KDUserInfo> &users, uint8_t protection);
    // Shows or hides the update panel.
    void showCheckUpdatePanel(bool show);
    // True while the child settings opened from a row are shown.
    bool isSettingsOpen() const { return settingsOpen; }
    // Reloads the shown child's settings; nothing to reload while none is
    // shown.
    void resetChildSettings();
    // After a fresh import of every profile, the shown child's record is read
    // again, so that its pages compare with the service's state and not with
    // the defaults the import left in the cache. Safe from any thread.
    void reimportShownChild();
    // Closes the child settings, with their usual save question.
    void closeChildSettings();
    // Closes the help slideshow the child settings show, if one is open.
    void closeTips();
    KDCommonScreen *childSettingsHost() const;
    // Update events from the service, kept for the parent's updater: the
    // last download progress (418 started, 419 finished with the setup
    // file's path, 420 failed, 422 silent installation stopped) and the last
    // check status with its version.
    void showUpdateProgress(int code, const std::u16string &text);
    void showCheckUpdateStatus(int status, const std::u16string &version);
    int lastUpdateProgressCode() const;
    const std::u16string &lastUpdateProgressText() const;
    int lastCheckUpdateStatus() const;
    const std::u16string &lastCheckUpdateVersion() const;
    // Brings the home window and the settings it opened to the front.
    void activateSettingsScreen();
    // Asks the service for the update and opens the parent settings, without
    // a question.
    void showUpdater();
    // "InstallMode" of the service's uninstall key: 0 (also when the key
    // cannot be opened, or the value is missing, which then is written as
    // "0") means that an update needs the parent's confirmation.
    static int getInstallationMode();
    // The parent settings dialog, run modally by the parent settings button;
    // null while the program has none (the button then stays disabled).
    // Not owned. A settings host (KDCommonScreen) is put in its parent mode
    // and loaded before each run, and takes the update events and the
    // download request.
    void setParentSettingsHost(QDialog *host);
    // From now on the parent settings dialog is the home screen's own
    // settings host, built in its parent mode when it is first needed (the
    // button, an update request or an update event): building it reads the
    // service's category list, which start-up should not ask twice.
    void buildParentSettingsHost();
    QDialog *parentSettingsHost() const;
    // Without a settings host: the updater page that the update events and
    // the download request go to, besides being kept here; null: none. Not
    // owned; forgotten when it goes away.
    void setUpdaterPage(KDParentUpdater *page);
    int rowCount() const { return numberOfRows; }

    void updateScrollButtons();
    void setUpButtonEnabled(bool enabled);
    void setDownButtonEnabled(bool enabled);

signals:
    void userListUpdated();
    void updateSystemTray();
    void otherDialogShown(bool shown);

public slots:
    void updateHomeScreen();
    void itemUserClick(QListWidgetItem *item);
    void currentItemUserChanged(QListWidgetItem *current, QListWidgetItem *previous);
    void showUpDownButton();
    void scrollListUsers(int value);
    // Escape is swallowed before it gets here; other rejects hide the window
    // like its close button.
    void reject() override;
    // The child settings were closed: the home screen shows again.
    void commonScreenClosed();
    // Runs the profile creation wizard; the add-user tile and its label.
    void addUserClicked();

private slots:
    void on_pushButtonUp_clicked();
    void on_pushButtonDown_clicked();
    void on_btShow_clicked();
    void on_btCheckUpdate_clicked();
    void on_pushButtonParentSettings_clicked();
    void on_pushButtonAddUser_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Hides the window and tells the controller that nothing stands in
    // front of it any more.
    void closeHome();
    void setupPopupUI();
    // The widget of a listed profile, built when its row is first seen.
    KDListWidgetItem *buildRow(int index);

    Ui::KDHome *ui;
    std::map<int, KDUserInfo> userList;
    uint8_t protectionActive;
    bool settingsOpen;
    KDChildSettingsHost *childSettings;
    KDParentSettingsHost *parentSettings;
    KDUpdateBanner *banner = nullptr;
    uint8_t protection;
    int numberOfRows;
    // What each row shows, in the list's order.
    struct RowLook
    {
        int id;
        QString name;
        QString avatar;
        QString profileText;
        QString status;
        bool disabled;
        bool operator==(const RowLook &other) const
        {
            return id == other.id && name == other.name && avatar == other.avatar
                   && profileText == other.profileText && status == other.status
                   && disabled == other.disabled;
        }
    };
    std::vector<RowLook> rowLooks;
    KDLazyRows *lazyRows;
    KDUserWatcher *watcher;
};

namespace KD {
namespace testing {
// The user watcher's first wait and the pause between its looks, in ms, for
// home screens built afterwards; a first wait below 0 keeps the watcher idle.
// Defaults 1500 and 100.
void setHomeWorkerTimings(int firstDelayMs, int stepMs);
} // namespace testing
} // namespace KD
