// The "Application" page of the parent settings: the program's version and
// the time of the last update check, the check itself, the offer of a new
// version with its changelog, the download and installation that the service
// reports, and the uninstaller. The service checks and downloads; the page
// asks through the data manager and follows the events that reach it.
#pragma once

#include "KDLanguageSetup.h"
#include "KDMessageBox.h"
#include "KDSetupVerifier.h"
#include "KDUpdateWatchdog.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

class KDNotificationPopUp;
namespace Ui {
class KDParentUpdater;
}

class KDParentUpdater : public QWidget, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    // Why a downloaded setup program was not started.
    using SetupCheck = KDSetupVerifier::Check;
    static constexpr kdwin::DWORD ErrorSetupRefused = KDSetupVerifier::ErrorSetupRefused;

    explicit KDParentUpdater(QWidget *parent = nullptr);
    // Ends this page's watchdog with the page; the watchdog of another page
    // is left alone.
    ~KDParentUpdater() override;

    // A progress code of the service: 418 download started, 419 download
    // finished (text: the setup file's path), 420 download failed, 422
    // silent installation stopped.
    void showUpdateProgress(int code, const std::u16string &text);
    // A check status, 0 to 7 (text: the offered version for 0).
    void showCheckUpdateStatus(int status, const std::u16string &text);
    // Asks the service to download the update; on true a finished download
    // is installed by this program.
    bool requestDownloadUpdate();

    // 0 a check may start, 1 a check runs, 2 a new version is offered.
    int checkUpdateMode() const { return checkUpdateModeValue; }
    const QString &changeLogLink() const { return changeLogLinkText; }

    // The checks of KDSetupVerifier::verify, without a start.
    static SetupCheck verifySetupFile(const std::u16string &path);

    // Process-wide state shared by every page.
    static bool manualInstall();
    static bool watchdogRunning();
    static int lastStatus();

signals:
    // The web service answered whether the offered version has a change log
    // (false as well when it could not be asked); the offer's link and
    // pop-up show it from then on.
    void changeLogChecked(bool hasChangeLog);

public slots:
    void on_btCheckUpdate_clicked();
    KDMessageBox::Result showConfirmationPopUp(QString title, QString mainText, QString yesText,
                                               QString noText);
    void on_btUninstall_clicked();
    void on_btChangeLogLink_clicked();

private:
    // Set while a new page takes the idle look beside a page at work.
    bool keepSharedState = false;
    static QString readLastCheckTime();
    static void writeLastCheckTime(const QString &time);
    static void setInstallationMode(int mode);
    // The change-log question for an offered version: sets the link the
    // page opens and returns the request body. The question itself waits on
    // the network (retries and time-outs from the settings), so it is asked
    // off the screen's thread.
    std::u16string changeLogRequest(const std::u16string &version);
    void showChangeLogAnswer(bool hasChangeLog);
    // Counts the offers, so that the answer to an older offer is dropped.
    int changeLogTicket = 0;
    void handleWithInstallDownloadedFile(const std::u16string &path);
    bool StartInstallUpdate(const std::u16string &path);
    void setLinkLook(bool link);
    void setLinkText(const char *key);
    void resetCheckButton();

    KDNotificationPopUp *newVersionPopUp;
    Ui::KDParentUpdater *ui;
    QString changeLogLinkText;
    QString lastCheckText;
    int checkUpdateModeValue;
    KDUpdateWatchdog watchdog;
};

namespace KD {
namespace testing {
// How long the watchdog waits for news after a confirmed installation, in ms
// (default 180000), for watchdogs started afterwards.
void setUpdaterWatchdogTimeout(int ms);
// Clears the process-wide manual-install flag and last status between tests.
void resetUpdaterState();
} // namespace testing
} // namespace KD
