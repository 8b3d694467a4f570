/*
 * Keeps one settings dialog, built on demand, and passes the home screen's calls on to it. A
 * successful load must come before present, because load builds the dialog and present uses it
 * unchecked; the later calls do nothing while there is none. The dialog and the help are both
 * deleted here.
 */
#include "KDChildSettingsHost.h"

#include "KDChildSettings.h"
#include "KDCommonScreen.h"
#include "KDLogLine.h"
#include "KDWindowPlacement.h"
#include "TipsDialog.h"

#include <system_error>

KDChildSettingsHost::KDChildSettingsHost(QObject *parent) : QObject(parent) {}

KDChildSettingsHost::~KDChildSettingsHost()
{
    delete tipsDialog;
    delete dialog;
}

bool KDChildSettingsHost::load(int profileId)
{
    try {
        if (!dialog) {
            dialog = new KDCommonScreen();
            connect(dialog, &KDCommonScreen::commonScreenClose, this, &KDChildSettingsHost::closed);
            connect(dialog, &KDCommonScreen::needToUpdateSysTray, this,
                    &KDChildSettingsHost::needToUpdateSysTray);
        }
        dialog->setMode(1);
        dialog->loadChildData(profileId);
    } catch (const std::system_error &error) {
        // If building the dialog failed, the pointer is still null and the next load tries again;
        // if loading failed, the dialog already built is kept and reused.
        KDLogLine::fatal() << "itemUserClick failed";
        KDLogLine::fatal() << error;
        return false;
    }
    return true;
}

void KDChildSettingsHost::present()
{
    KD::centerOnScreen(dialog);
    dialog->activateWindow();
    dialog->show();
    if (tipsPending) {
        // Once a run, the first settings opened come with the activity's help.
        TipsDialog::showFresh(tipsDialog, TipsDialog::Activity, dialog);
        tipsPending = false;
    }
}

void KDChildSettingsHost::reset()
{
    if (dialog)
        dialog->resetChildData();
}

void KDChildSettingsHost::reimportShownChild()
{
    if (dialog)
        dialog->reimportShownChild();
}

void KDChildSettingsHost::close()
{
    if (dialog)
        dialog->close();
}

void KDChildSettingsHost::closeTips()
{
    if (tipsDialog)
        tipsDialog->close();
    if (dialog && dialog->childSettings())
        dialog->childSettings()->closeTips();
}

void KDChildSettingsHost::activate()
{
    if (dialog && dialog->isVisible())
        dialog->activateAllWindows();
}
