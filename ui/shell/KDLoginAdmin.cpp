/*
 * Checks the typed administrator password and reports the outcome by one of four signals. Two
 * flags, set by the caller beforehand, choose which signal a correct password emits; a wrong one
 * leaves them as they are for the next try.
 */
#include "KDLoginAdmin.h"

#include "KDCursor.h"
#include "KDDataManager.h"
#include "KDLogLine.h"

#include <QCloseEvent>

KDLoginAdmin::KDLoginAdmin(QWidget *parent)
    : KDPasswordDialog(QStringLiteral("KDLoginAdmin"), parent)
    , forUpdate(false)
    , forUninstaller(false)
{
    // A correct password always hides the dialog and forgets the password.
    connect(this, &KDLoginAdmin::correctPassword, this, &KDLoginAdmin::closeLogin);
    // Made in the constructor, these connections come before those of outside receivers, and
    // direct slots run in the order of connection, so the dialog is closed before such receivers
    // act.
    connect(this, &KDLoginAdmin::correctPasswordForUpdate, this, &KDLoginAdmin::closeLogin);
    connect(this, &KDLoginAdmin::correctPasswordForUninstaller, this, &KDLoginAdmin::closeLogin);

    setErrorClearsOnTyping(true);
    setupLanguage(this, children());
}

void KDLoginAdmin::setForUpdate(bool value)
{
    forUpdate = value;
}

void KDLoginAdmin::setForUninstaller(bool value)
{
    forUninstaller = value;
}

bool KDLoginAdmin::checkPassword()
{
    KDLogLine::trace() << "KDLoginAdmin::checkPassword"
                       << " IN";
    // The check may wait for the service.
    KD::WaitCursorGuard wait;
    beginCheck();

    const bool correct
        = KDDataManager::instance()->checkAdminPassword(typedPassword().toStdU16String());
    if (correct) {
        clearError();
        // The page the password opens takes over: no wait cursor over it.
        wait.release();
        // The update goes first if both flags are set, and the other flag then waits for the next
        // correct password. Each flag is cleared before its signal, so one request is served once
        // even if a receiver opens the dialog again.
        if (forUpdate) {
            forUpdate = false;
            emit correctPasswordForUpdate();
        } else if (forUninstaller) {
            forUninstaller = false;
            emit correctPasswordForUninstaller();
        } else {
            emit correctPassword();
        }
    } else {
        showWrongPassword();
        wait.release();
        emit wrongPassword();
    }

    endCheck();
    KDLogLine::trace() << "KDLoginAdmin::checkPassword"
                       << " OUT";
    return correct;
}

void KDLoginAdmin::closeEvent(QCloseEvent *event)
{
    // Ignoring the event stops Qt from carrying out the close; the dialog is hidden instead and
    // can be shown again.
    event->ignore();
    hide();
}
