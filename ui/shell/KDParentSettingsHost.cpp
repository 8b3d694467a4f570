/*
 * Runs one modal settings dialog and passes update events on to whatever can show them. The update
 * calls and the run both go through settings(), which builds the own dialog on first need and
 * answers null for a dialog of another class; updates then fall back to the updater page. A caller
 * asks canRun() first and calls run() only on true, since run() relies on a dialog being there.
 */
#include "KDParentSettingsHost.h"

#include "KDCommonScreen.h"
#include "KDCursor.h"
#include "KDDataManager.h"
#include "KDLogLine.h"
#include "KDParentUpdater.h"
#include "KDWindowPlacement.h"

#include <QtDebug>

KDParentSettingsHost::KDParentSettingsHost(QObject *parent) : QObject(parent) {}

KDParentSettingsHost::~KDParentSettingsHost()
{
    // The own host is created without a parent widget, so it is freed here; a dialog handed in
    // through setHost() is left to its owner.
    delete ownHost;
}

void KDParentSettingsHost::setHost(QDialog *host)
{
    dialog = host;
    // A plain QDialog has no such signal and is only run. The unique connection keeps a host that
    // is set twice from relaying the signal twice.
    if (auto *screen = qobject_cast<KDCommonScreen *>(host))
        connect(screen, &KDCommonScreen::needToUpdateSysTray, this,
                &KDParentSettingsHost::needToUpdateSysTray, Qt::UniqueConnection);
}

void KDParentSettingsHost::buildOwnHost()
{
    ownWanted = true;
}

void KDParentSettingsHost::setUpdaterPage(KDParentUpdater *page)
{
    updaterPage = page;
}

KDCommonScreen *KDParentSettingsHost::settings()
{
    // A dialog handed in earlier wins: the own host is then not built.
    if (!dialog && ownWanted && !ownHost) {
        ownHost = new KDCommonScreen();
        ownHost->setMode(2);
        setHost(ownHost);
    }
    return qobject_cast<KDCommonScreen *>(dialog);
}

bool KDParentSettingsHost::canRun()
{
    if (running)
        return false;
    // Called for its side effect: it may build the own host, which sets the dialog tested next.
    settings();
    return dialog != nullptr;
}

void KDParentSettingsHost::run()
{
    KDCommonScreen *host = settings();
    running = true;
    {
        // The guard's block ends before exec(), so the wait cursor covers the loading only, not
        // the time the dialog is open.
        KD::WaitCursorGuard wait;
        KDLogLine::trace() << "Start showing screen parent settings ...";
        qDebug() << "Start showing screen parent settings ...";
        if (host) {
            host->setMode(2);
            host->loadParentData();
            KD::centerOnScreen(host);
        }
        emit opening();
    }
    dialog->activateWindow();
    dialog->exec();
    KDLogLine::trace() << "Closed screen parent settings";
    qDebug() << "Closed screen parent settings";
    emit closed();
    // Cleared after closed() is emitted, so a slot that the signal calls directly still gets false
    // from canRun().
    running = false;
}

void KDParentSettingsHost::activate()
{
    if (dialog && dialog->isVisible()) {
        dialog->activateWindow();
        if (auto *host = qobject_cast<KDCommonScreen *>(dialog))
            host->activateAllWindows();
    }
}

void KDParentSettingsHost::startUpdateDownload()
{
    if (KDCommonScreen *host = settings()) {
        // The host's updater asks, so that it installs what it asked for.
        host->startUpdateDownload();
        return;
    }
    if (updaterPage) {
        // Through the page, so that it installs the download it asked for.
        if (!updaterPage->requestDownloadUpdate())
            KDLogLine::warn() << "KDHome::startUpdateDownload: the service was not asked";
        updaterPage->showCheckUpdateStatus(1, std::u16string());
        return;
    }
    if (!KDDataManager::instance()->requestDownloadUpdate())
        KDLogLine::warn() << "KDHome::startUpdateDownload: the service was not asked";
}

void KDParentSettingsHost::showUpdateProgress(int code, const std::u16string &text)
{
    // Stored before the event is passed on, so the last values can be read even when neither a
    // host nor a page takes them.
    progressCode = code;
    progressText = text;
    if (KDCommonScreen *host = settings())
        host->showUpdateProgress(code, text);
    else if (updaterPage)
        updaterPage->showUpdateProgress(code, text);
}

void KDParentSettingsHost::showCheckUpdateStatus(int status, const std::u16string &version)
{
    checkStatus = status;
    checkVersion = version;
    if (KDCommonScreen *host = settings())
        host->showCheckUpdateStatus(status, version);
    else if (updaterPage)
        updaterPage->showCheckUpdateStatus(status, version);
}
