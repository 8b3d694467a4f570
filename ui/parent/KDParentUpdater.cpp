/*
 * Shows the program's version and the last check, and takes the parent from a check for updates to
 * a started setup program. checkUpdateModeValue is 0 when idle, 1 during a check and 2 when an
 * update is offered, and it decides what the check button does. Requests go out through the data
 * manager; the answers arrive in showCheckUpdateStatus and showUpdateProgress, which move the page
 * to its next state. The last status and the manual-install flag are shared by all updater pages
 * of the process, while the mode belongs to one page.
 */
#include "KDParentUpdater.h"

#include "CUBuffer.h"
#include "CXRHttp.h"
#include "KDBackground.h"
#include "KDConfirmationPopUp.h"
#include "KDDataManager.h"
#include "KDInstallMode.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDNotificationPopUp.h"
#include "KDStyle.h"
#include "KDTraceScope.h"
#include "KDWebService.h"
#include "KDWebServiceClient.h"
#include "KDWinProcess.h"
#include "KDWinRegistry.h"
#include "jsonxx.h"
#include "ui_KDParentUpdater.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include <QFontMetrics>
#include <algorithm>
#include <system_error>

using KD::commonText;

namespace {

// The program's version as the web service knows it; the page shows it
// without its last part.
const char16_t *const kVersion = u"8.0.0.8";
const char *const kBrand = "SARVOLT-FRA";
const char *const kLastCheckPrefix = "Dernière mise à jour/vérification : ";
const char *const kCheckText = "Vérifier la mise à jour";
const char *const kInstallText = "Installer la mise à jour";
const char *const kDateFormat = "yyyy-MM-dd hh:mm:ss";
// Shown in place of the time until a first check was made.
const char *const kNoCheckYet = "aucune";
// Room left and right of the check button's text.
constexpr int kButtonMargin = 12;
const char16_t *const kAppKey = u"Software\\rador";

const char *const kPlainLook = "QPushButton#btChangeLogLink{text-decoration:none;color:black;"
                               "border:none;text-align:left}";

// Process-wide: one updater serves the whole program, whichever page shows it.
bool g_manualInstall = false;
// -1 until a status has been recorded.
int g_lastStatus = -1;

QString utf8(const char *text)
{
    // The literals hold accented letters as UTF-8 bytes; read as Latin-1, "é" would become two
    // characters.
    return QString::fromUtf8(text);
}

// A JSON string's content: quotes, backslashes and control characters
// escaped, and everything beyond ASCII as \u escapes, so that the body stays
// one line and survives any code page.
std::u16string jsonEscaped(const std::u16string &text)
{
    static const char16_t hex[] = u"0123456789abcdef";
    std::u16string out;
    for (const char16_t c : text) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c < 0x20 || c > 0x7e) {
            out += u"\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

KDParentUpdater::KDParentUpdater(QWidget *parent)
    : QWidget(parent)
    , newVersionPopUp(nullptr)
    , ui(new Ui::KDParentUpdater)
    , checkUpdateModeValue(0)
{
    KDTraceScope trace("KDParentUpdater::KDParentUpdater");
    ui->setupUi(this);
    setupLanguage(this, children());
    const QString version = QString::fromStdU16String(kVersion);
    ui->labelVersion->setText(version.left(version.lastIndexOf(QLatin1Char('.'))));
    ui->btCheckUpdate->setCursor(Qt::PointingHandCursor);
    ui->btUninstall->setCursor(Qt::PointingHandCursor);

    const QString lastCheck = readLastCheckTime();
    // Kept in a member because status 4 writes the same line again.
    lastCheckText = utf8(kLastCheckPrefix) + (lastCheck.isEmpty() ? utf8(kNoCheckYet) : lastCheck);
    ui->labelDateTimeUpdate->setText(lastCheckText);

    // Wide enough for either of its texts with a margin on each side.
    const QFontMetrics metrics = ui->btCheckUpdate->fontMetrics();
    const int textWidth = std::max(metrics.horizontalAdvance(utf8(kCheckText)),
                                   metrics.horizontalAdvance(utf8(kInstallText)));
    ui->btCheckUpdate->resize(std::max(ui->btCheckUpdate->width(), textWidth + 2 * kButtonMargin),
                              ui->btCheckUpdate->height());
    // The check's state follows the button on its row, its right edge kept.
    QRect link = ui->btChangeLogLink->geometry();
    // QRect::right() is the last pixel inside the button, hence the 1. A button at x 20 with width
    // 200 has right() 219, so the text starts at 232 or further right.
    link.setLeft(std::max(link.left(), ui->btCheckUpdate->geometry().right() + 1 + kButtonMargin));
    ui->btChangeLogLink->setGeometry(link);
    ui->btCheckUpdate->setText(utf8(kCheckText));
    ui->btCheckUpdate->show();
    // Every settings host builds an updater page: a new one starts idle but
    // leaves a page at work (its watchdog, the last status) undisturbed.
    keepSharedState = KDUpdateWatchdog::anyRunning();
    // Goes through the ordinary status code so that a new page and one put back to idle are set up
    // alike.
    showCheckUpdateStatus(4, std::u16string());
    keepSharedState = false;
    // The watchdog runs only after a confirmed installation. When it expires, status 2 ends the
    // wait: the buttons work again and the page says that there is no update.
    connect(&watchdog, &KDUpdateWatchdog::expired, this,
            [this] { showCheckUpdateStatus(2, std::u16string()); });
}

KDParentUpdater::~KDParentUpdater()
{
    delete ui;
}

// Returns the stored text unchanged, or the program file's own date when the stored text is empty.
// A failed read gives an empty string, for which the constructor shows kNoCheckYet.
QString KDParentUpdater::readLastCheckTime()
{
    kdwin::HKEY key = nullptr;
    if (!KD::WinHelper::createRegistryKey(HKEY_CURRENT_USER, kAppKey, key)) {
        KDLogLine::fatal() << "Could not open app key to get time of last check update!";
        return QString();
    }
    std::u16string value;
    const bool read = KD::WinHelper::readRegistryString(key, u"LastTimeCheckUpdate", value);
    // Closed before the result is looked at, so none of the returns below leaves the key open.
    kdwin::RegCloseKey(key);
    if (!read) {
        KDLogLine::fatal() << "Could not get value of last check update!";
        return QString();
    }
    if (!value.empty())
        return QString::fromStdU16String(value);
    QString own;
    try {
        own = KD::WinHelper::nativePath(KD::WinHelper::getExecutablePath());
    } catch (const std::system_error &) {
        return QString();
    }
    const QFileInfo info(own);
    // Some file systems record no creation time; the last change then stands in for it.
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    return created.toString(QLatin1String(kDateFormat));
}

// A failure is only logged. The caller puts the new time on the page itself, so the page can show
// a time that the next start does not find.
void KDParentUpdater::writeLastCheckTime(const QString &time)
{
    kdwin::HKEY key = nullptr;
    if (!KD::WinHelper::createRegistryKey(HKEY_CURRENT_USER, kAppKey, key)) {
        KDLogLine::fatal() << "Could not open app key to set time of last check update!";
        return;
    }
    if (!KD::WinHelper::writeRegistryString(key, u"LastTimeCheckUpdate", time.toStdU16String()))
        KDLogLine::info() << "Could not set last time check update !!!";
    kdwin::RegCloseKey(key);
}

void KDParentUpdater::setInstallationMode(int mode)
{
    KD::InstallMode::write(mode);
}

// Changes the look alone; whether the button reacts to a click is set separately with setEnabled.
void KDParentUpdater::setLinkLook(bool link)
{
    if (!link) {
        ui->btChangeLogLink->setStyleSheet(QLatin1String(kPlainLook));
        return;
    }
    // The program's link colour, as on the new-version notice; not the
    // browser's blue.
    const QString button = QStringLiteral("QPushButton#btChangeLogLink");
    ui->btChangeLogLink->setStyleSheet(KD::linkStyle(button, KD::paletteText(14)) + button
                                       + QStringLiteral("{border:none;text-align:left}"));
}

void KDParentUpdater::setLinkText(const char *key)
{
    ui->btChangeLogLink->setText(commonText(key));
}

// The button's text must agree with checkUpdateModeValue, which is not touched here: callers set
// it to 0 first, so that the check text never stands on a button that would install.
void KDParentUpdater::resetCheckButton()
{
    ui->btCheckUpdate->setText(utf8(kCheckText));
    ui->btCheckUpdate->show();
    ui->btCheckUpdate->setEnabled(true);
}

void KDParentUpdater::on_btCheckUpdate_clicked()
{
    KDTraceScope trace("KDParentUpdater::on_btCheckUpdate_clicked");
    KDLogLine::info() << "KDParentUpdater::on_btCheckUpdate_clicked"
                      << "In: - with CheckUpdateMode: " << checkUpdateModeValue;
    // Both buttons go off before any request. After a check or a confirmed installation this
    // method does not turn them on again; a later status does.
    ui->btCheckUpdate->setEnabled(false);
    ui->btUninstall->setEnabled(false);
    if (checkUpdateModeValue == 0) {
        const QString now = QDateTime::currentDateTime().toString(QLatin1String(kDateFormat));
        // The time is that of the click, stored before the request goes out, so it counts as a
        // check whatever the answer is.
        writeLastCheckTime(now);
        lastCheckText = utf8(kLastCheckPrefix) + now;
        // The check's state shows beside the button, not after the time: no
        // separator follows the time.
        ui->labelDateTimeUpdate->setText(lastCheckText);
        KDDataManager::instance()->requestCheckUpdate();
        // In mode 1 neither branch of this method applies, so a click would send nothing until a
        // status sets the mode again.
        checkUpdateModeValue = 1;
        setLinkLook(false);
        ui->btChangeLogLink->setText(utf8("Vérification en cours..."));
        ui->btChangeLogLink->show();
    } else if (checkUpdateModeValue == 2) {
        const KDMessageBox::Result answer
            = showConfirmationPopUp(QString(), commonText("ids_confirm_install"),
                                    commonText("ids_YES"), commonText("ids_NO"));
        if (answer == KDMessageBox::Yes) {
            showCheckUpdateStatus(1, std::u16string());
            requestDownloadUpdate();
            // Started after status 1, because every status set here stops a running watchdog. It
            // covers the wait until the next status, whatever that is.
            watchdog.start();
        } else {
            ui->btCheckUpdate->setEnabled(true);
            ui->btUninstall->setEnabled(true);
        }
    }
}

KDMessageBox::Result KDParentUpdater::showConfirmationPopUp(QString title, QString mainText,
                                                            QString yesText, QString noText)
{
    KDTraceScope trace("KDParentUpdater::showConfirmationPopUp");
    // No host window is passed, unlike the settings page, which hands over its common screen.
    return KD::showConfirmationPopUp(nullptr, title, mainText, yesText, noText);
}

void KDParentUpdater::on_btUninstall_clicked()
{
    KDTraceScope trace("KDParentUpdater::on_btUninstall_clicked");
    // Both buttons are off while the uninstaller call lasts, so a second click cannot start it
    // again. They come back once the call returns.
    ui->btCheckUpdate->setEnabled(false);
    ui->btUninstall->setEnabled(false);
    KD::WinHelper::CallUninstaller();
    ui->btCheckUpdate->setEnabled(true);
    ui->btUninstall->setEnabled(true);
}

void KDParentUpdater::on_btChangeLogLink_clicked()
{
    KDTraceScope trace("KDParentUpdater::on_btChangeLogLink_clicked");
    // The address is the one changeLogRequest built for the version offered last.
    QDesktopServices::openUrl(QUrl(changeLogLinkText));
}

bool KDParentUpdater::requestDownloadUpdate()
{
    KDTraceScope trace("KDParentUpdater::requestDownloadUpdate");
    const bool accepted = KDDataManager::instance()->requestDownloadUpdate();
    // Set only when the request was accepted, and from then on kept for the life of the process.
    // It makes handleWithInstallDownloadedFile start the setup program when the file arrives.
    if (accepted)
        g_manualInstall = true;
    return accepted;
}

void KDParentUpdater::showCheckUpdateStatus(int status, const std::u16string &text)
{
    KDTraceScope trace("KDParentUpdater::showCheckUpdateStatus");
    KDLogLine::info() << "[KDW-5597] showCheckUpdateStatus IN: new: " << status
                      << " current: " << g_lastStatus << " version: " << text;
    // A status shows that the service has answered or the page has moved on, so the wait ends
    // whatever its number, even one the switch does not know.
    if (!keepSharedState) {
        g_lastStatus = status;
        KDUpdateWatchdog::stopRunning();
    }

    switch (status) {
    case 0: {
        // From here the next click on the check button asks to install instead of checking.
        checkUpdateModeValue = 2;
        ui->btCheckUpdate->setText(utf8(kInstallText));
        ui->btCheckUpdate->setEnabled(true);
        ui->btUninstall->setEnabled(true);
        ui->btChangeLogLink->setText(utf8("Mise à jour disponible"));
        ui->btChangeLogLink->show();
        // Plain until the web service says there is a change log to open.
        setLinkLook(false);
        ui->btChangeLogLink->setEnabled(false);
        ui->btChangeLogLink->setCursor(Qt::ArrowCursor);
        // Each offer gets its own number, so a slow answer cannot touch a later offer. If offer 1
        // is answered after offer 2 arrived, 1 differs from 2 and the answer is dropped. The mode
        // test drops answers to an offer that has ended meanwhile.
        const int ticket = ++changeLogTicket;
        // The request body is built here, while the lambda is created, because changeLogRequest
        // also writes changeLogLinkText. The background work holds only its own copy of the body
        // and does not touch the page.
        KD::runInBackground(
            this,
            [body = changeLogRequest(text)] { return KDWebServiceClient().hasChangeLog(body); },
            [this, ticket](bool hasChangeLog) {
                if (ticket == changeLogTicket && checkUpdateModeValue == 2)
                    showChangeLogAnswer(hasChangeLog);
            });
        break;
    }
    // Work is under way: mode, buttons and text stay as the caller left them.
    case 1:
        break;
    case 2:
    case 3:
        // No update: the next click checks again.
        checkUpdateModeValue = 0;
        resetCheckButton();
        ui->btUninstall->setEnabled(true);
        setLinkLook(false);
        ui->btChangeLogLink->setText(utf8("Pas de mise à jour disponible"));
        ui->btChangeLogLink->setEnabled(false);
        ui->btChangeLogLink->show();
        break;
    case 4:
        checkUpdateModeValue = 0;
        ui->btCheckUpdate->setEnabled(true);
        ui->btUninstall->setEnabled(true);
        // Idle has no state to tell, so the text beside the button is hidden and only the time of
        // the last check remains.
        ui->btChangeLogLink->hide();
        ui->labelDateTimeUpdate->setText(lastCheckText);
        break;
    case 5:
        checkUpdateModeValue = 0;
        resetCheckButton();
        ui->btUninstall->setEnabled(true);
        setLinkLook(false);
        // Unlike 6 and 7, this status brings its own text and replaces the one the caller had set.
        setLinkText("ids_silent_install_stop");
        ui->btChangeLogLink->setEnabled(false);
        ui->btChangeLogLink->show();
        break;
    // These set no text of their own. The caller must set the reason first, as showUpdateProgress
    // does with the download error or the stopped installation.
    case 6:
    case 7:
        checkUpdateModeValue = 0;
        resetCheckButton();
        ui->btUninstall->setEnabled(true);
        setLinkLook(false);
        ui->btChangeLogLink->setEnabled(false);
        ui->btChangeLogLink->show();
        break;
    default:
        break;
    }
    KDLogLine::info() << "[KDW-5597] showCheckUpdateStatus OUT";
}

// Does two jobs with the same three values: it stores the address the link opens and returns the
// JSON body that asks whether a change log exists.
std::u16string KDParentUpdater::changeLogRequest(const std::u16string &version)
{
    // The offered version comes from outside: encoded, it cannot add
    // parameters or end the address.
    QUrlQuery query;
    // A version such as "8.1&x" becomes "8.1%26x" and stays one value of dest.
    query.setQuery(
        QStringLiteral("src=")
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdU16String(kVersion)))
        + QStringLiteral("&dest=")
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdU16String(version)))
        + QStringLiteral("&brand=") + QLatin1String(kBrand));
    QUrl link(KD::webServiceUrl(QStringLiteral("/changelog")));
    link.setQuery(query);
    changeLogLinkText = QString::fromUtf8(link.toEncoded());

    // Only the version needs escaping; the other two values are constants without quotes,
    // backslashes or accents.
    const std::u16string body = u"{\"src\": \"" + std::u16string(kVersion) + u"\", \"dest\": \""
                                + jsonEscaped(version) + u"\", \"brand\": \""
                                + QString::fromLatin1(kBrand).toStdU16String() + u"\"}";
    return body;
}

void KDParentUpdater::showChangeLogAnswer(bool hasChangeLog)
{
    setLinkLook(hasChangeLog);
    ui->btChangeLogLink->setEnabled(hasChangeLog);
    ui->btChangeLogLink->setCursor(hasChangeLog ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // At most one notice exists for the page. Before the first answer the pointer is null, and
    // deleting null does nothing.
    delete newVersionPopUp;
    newVersionPopUp = new KDNotificationPopUp(this);
    newVersionPopUp->showPopUpNewVersion(hasChangeLog, changeLogLinkText.toStdU16String());
    // Emitted last, so that receivers find the link and the notice already updated.
    emit changeLogChecked(hasChangeLog);
}

// Turns the download's progress codes into a text and a page status. The text is set before the
// status, since statuses 1, 6 and 7 keep what is there. An unknown code only gives the text its
// plain look.
void KDParentUpdater::showUpdateProgress(int code, const std::u16string &text)
{
    KDTraceScope trace("KDParentUpdater::showUpdateProgress");
    setLinkLook(false);
    switch (code) {
    case 418:
        setLinkText("ids_download_start");
        showCheckUpdateStatus(1, std::u16string());
        break;
    case 419:
        // A finished download counts only if it names a file that is there; an empty path or a
        // missing file is shown as a download error.
        if (!text.empty() && QFileInfo::exists(KD::WinHelper::nativePath(text))) {
            KDLogLine::info() << "[KDW-5570]  file exists, start install! File: " << text;
            setLinkText("ids_download_finish");
            handleWithInstallDownloadedFile(text);
        } else {
            KDLogLine::info() << "[KDW-5570]  file setup is not exist! File: " << text;
            setLinkText("ids_download_error");
            showCheckUpdateStatus(6, std::u16string());
        }
        break;
    case 420:
        setLinkText("ids_download_error");
        showCheckUpdateStatus(6, std::u16string());
        break;
    case 422:
        setLinkText("ids_silent_install_stop");
        showCheckUpdateStatus(7, std::u16string());
        break;
    default:
        break;
    }
}

void KDParentUpdater::handleWithInstallDownloadedFile(const std::u16string &path)
{
    // The result is not needed here, because StartInstallUpdate shows a failed start itself.
    // Without a manual request this page starts nothing and only reports that work is under way.
    if (g_manualInstall) {
        StartInstallUpdate(path);
        return;
    }
    KDLogLine::info() << "[KDW-5570] handleWithInstallDownloadedFile:  show process for silent "
                         "install";
    showCheckUpdateStatus(1, std::u16string());
}

KDParentUpdater::SetupCheck KDParentUpdater::verifySetupFile(const std::u16string &path)
{
    // Only checks: the verifier lives for this one call and nothing is started.
    return KDSetupVerifier(path).verify();
}

bool KDParentUpdater::StartInstallUpdate(const std::u16string &path)
{
    KDLogLine::info() << "[KDW-5570] StartInstallUpdate:  " << path;
    setLinkLook(false);
    setLinkText("ids_install_start");
    showCheckUpdateStatus(1, std::u16string());

    // Started with administrator rights: only a verified private copy of the
    // file runs, never the download folder's file itself.
    KDSetupVerifier setup(path);
    const SetupCheck check = setup.verify();
    if (check != SetupCheck::Ok)
        KDLogLine::warn() << "[KDW-5570] The setup program is refused: "
                          << KDSetupVerifier::checkName(check);
    if (!setup.startElevated()) {
        // Fetched for the log only; the page shows the same status whatever the error was.
        const kdwin::DWORD error = setup.startError();
        KDLogLine::info() << "[KDW-5570] Cancel the install update, error code:  " << error;
        // Replaces the "ids_install_start" text set above, returns the page to mode 0 and enables
        // both buttons, so the parent can begin again with a new check.
        showCheckUpdateStatus(5, std::u16string());
        return false;
    }
    KDLogLine::info() << "[KDW-5570] Start install manual update...";
    // Written only once the setup program has started; a failed start leaves the stored mode as it
    // was. No further status follows, so the page keeps the installation text.
    setInstallationMode(0);
    return true;
}

// Static, like the two methods below: the answer holds for the whole process, not for one page.
bool KDParentUpdater::manualInstall()
{
    return g_manualInstall;
}

bool KDParentUpdater::watchdogRunning()
{
    return KDUpdateWatchdog::anyRunning();
}

int KDParentUpdater::lastStatus()
{
    return g_lastStatus;
}

namespace KD {
namespace testing {

void setUpdaterWatchdogTimeout(int ms)
{
    KDUpdateWatchdog::setTimeout(ms);
}

// Puts back the two shared values only. Existing pages keep their mode, and a running watchdog
// goes on.
void resetUpdaterState()
{
    g_manualInstall = false;
    g_lastStatus = -1;
}

} // namespace testing
} // namespace KD
