// The home screen's parent settings: the dialog the parent settings button
// runs modally, and where the service's update events and the download
// request go. The dialog is either one handed in (not owned) or the home
// screen's own settings host, built in its parent mode when first needed.
// Without a settings host, an updater page may stand in for the updates.
#pragma once

#include <QObject>
#include <QPointer>

#include <string>

class KDCommonScreen;
class KDParentUpdater;
class QDialog;

class KDParentSettingsHost : public QObject
{
    Q_OBJECT

public:
    explicit KDParentSettingsHost(QObject *parent = nullptr);
    ~KDParentSettingsHost() override;

    void setHost(QDialog *host);
    // The own settings host is built when it is first needed (a run, an
    // update request or an update event): building it reads the service's
    // category list, which start-up should not ask twice.
    void buildOwnHost();
    QDialog *host() const { return dialog; }
    // A dialog is there to run, or will be built when wanted.
    bool isAvailable() const { return dialog != nullptr || ownWanted; }
    void setUpdaterPage(KDParentUpdater *page);

    // The dialog when it is a settings host, else null; builds the own host
    // when it is wanted and not yet built.
    KDCommonScreen *settings();

    // False while the dialog runs (an update announced meanwhile must not
    // run it inside itself) or when there is none.
    bool canRun();
    // Puts a settings host in its parent mode, loads it and runs the dialog
    // modally; opening() comes before it is shown, closed() after it
    // returned.
    void run();
    // Brings a shown dialog to the front with every window it opened.
    void activate();

    // The service downloads the update; its progress comes back as
    // broadcasts.
    void startUpdateDownload();
    // Update events are kept, and passed on to the settings host or the
    // updater page.
    void showUpdateProgress(int code, const std::u16string &text);
    void showCheckUpdateStatus(int status, const std::u16string &version);
    int lastUpdateProgressCode() const { return progressCode; }
    const std::u16string &lastUpdateProgressText() const { return progressText; }
    int lastCheckUpdateStatus() const { return checkStatus; }
    const std::u16string &lastCheckUpdateVersion() const { return checkVersion; }

signals:
    void opening();
    void closed();
    // A tab change in the settings may change what the tray shows.
    void needToUpdateSysTray();

private:
    QDialog *dialog = nullptr;
    KDCommonScreen *ownHost = nullptr;
    bool ownWanted = false;
    QPointer<KDParentUpdater> updaterPage;
    bool running = false;
    int progressCode = 0;
    std::u16string progressText;
    int checkStatus = -1;
    std::u16string checkVersion;
};
