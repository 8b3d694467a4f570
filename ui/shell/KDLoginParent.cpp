#include "KDLoginParent.h"

#include "KDCursor.h"
#include "KDDataManager.h"
#include "KDLogLine.h"
#include "ui_KDLoginForm.h"

#include <QCloseEvent>

namespace {
// The parent's own profile.
constexpr int kParentUserId = 1;
} // namespace

KDLoginParent::KDLoginParent(QWidget *parent)
    : KDPasswordDialog(QStringLiteral("KDLoginParent"), parent)
{
    connect(this, &KDLoginParent::correctPassword, this, &KDLoginParent::closeLogin);
    connect(this, &KDLoginParent::correctPasswordForUpdate, this, &KDLoginParent::closeLogin);
    // This dialog has no language group: it shows its form's own texts.
    ui->frameTitle->setTitle(QStringLiteral("Tutelio"));
}

bool KDLoginParent::checkPassword()
{
    KDLogLine::trace() << "KDLoginParent::checkPassword"
                       << " IN";
    // The check and the change of profile may wait for the service.
    KD::WaitCursorGuard wait;
    beginCheck();

    KDDataManager *data = KDDataManager::instance();
    if (data->checkUserPassword(kParentUserId, typedPassword().toStdU16String())) {
        // A refusal by the service leaves the dialog as it is, silently.
        if (data->changeLoggedUser(kParentUserId, false)) {
            clearPassword();
            clearError();
            hide();
            wait.release();
            emit loggedIn();
        }
    } else {
        showWrongPassword();
    }

    endCheck();
    KDLogLine::trace() << "KDLoginParent::checkPassword"
                       << " OUT";
    return true;
}

void KDLoginParent::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
