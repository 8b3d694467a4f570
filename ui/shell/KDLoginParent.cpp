#include "KDLoginParent.h"

#include "KDDataManager.h"
#include "KDLanguage.h"
#include "KDLineEdit.h"
#include "KDLogLine.h"
#include "KDLoginForm.h"
#include "KDPushButton.h"
#include "KDTitleBar.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

namespace {
// The parent's own profile.
constexpr int kParentUserId = 1;
} // namespace

KDLoginParent::KDLoginParent(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(new Ui_KDLoginForm)
{
    ui->setupUi(this, QStringLiteral("KDLoginParent"));
    activateWindow();
    raise();

    connect(this, &KDLoginParent::correctPassword, this,
            &KDLoginParent::on_pushButtonClose_clicked);
    connect(this, &KDLoginParent::correctPasswordForUpdate, this,
            &KDLoginParent::on_pushButtonClose_clicked);

    // This dialog shows its form's own texts.
    ui->labelWelcome->setText(QStringLiteral("BIENVENUE"));
    ui->labelInfo->setText(QStringLiteral(
        "Veuillez saisir le mot de passe Parent pour passer le Tutelio en mode Parent."));
    ui->labelPassword->setText(QStringLiteral("Mot de passe"));
    ui->lineEditPassword->setPlaceholderText(QStringLiteral("Entrez le mot de passe Parent"));
    ui->pushButtonForgotPassword->setText(QStringLiteral("mot de passe oublié ?"));
    ui->pushButtonOK->setText(QStringLiteral("OK"));
    ui->frameTitle->setTitle(QStringLiteral("Tutelio"));

    KD::styleLoginForm(ui, this);
    // Password recovery is a dialog of its own that this build does not have
    // yet; a link that opens nothing would mislead the parent.
    ui->pushButtonForgotPassword->hide();

    connect(ui->lineEditPassword, &QLineEdit::textChanged, this, &KDLoginParent::showPasswordEye);
    ui->lineEditPassword->setFocus();
    connect(ui->frameTitle, &KDTitleBar::closed, this, &KDLoginParent::on_pushButtonClose_clicked);
    setOkEnabled(false);
}

KDLoginParent::~KDLoginParent()
{
    delete ui;
}

void KDLoginParent::setOkEnabled(bool enabled)
{
    KD::setLoginOkEnabled(ui, enabled);
}

void KDLoginParent::showPasswordEye(const QString &text)
{
    ui->resetFieldStyle();
    if (text.isEmpty()) {
        ui->labelError->clear();
        ui->labelBorderPassword->hide();
        ui->pushButtonShowPassword->hide();
        setOkEnabled(false);
    } else {
        ui->pushButtonShowPassword->show();
        setOkEnabled(true);
    }
}

bool KDLoginParent::checkPassword()
{
    KDLogLine::trace() << "KDLoginParent::checkPassword"
                       << " IN";
    ui->lineEditPassword->setEnabled(false);
    ui->pushButtonOK->setEnabled(false);

    KDDataManager *data = KDDataManager::instance();
    if (data->checkUserPassword(kParentUserId, ui->lineEditPassword->text().toStdU16String())) {
        // A refusal by the service leaves the dialog as it is, silently.
        if (data->changeLoggedUser(kParentUserId, false)) {
            ui->lineEditPassword->clear();
            ui->labelError->clear();
            ui->labelBorderPassword->hide();
            hide();
            emit loggedIn();
        }
    } else {
        ui->labelError->setText(
            KDLanguage::getInstance()->getCommonText(QStringLiteral("ids_passwordLoginIncorrect")));
        ui->labelBorderPassword->show();
    }

    ui->lineEditPassword->setEnabled(true);
    // Disabling the field took its focus away; the parent types on.
    ui->lineEditPassword->setFocus(Qt::OtherFocusReason);
    setOkEnabled(!ui->lineEditPassword->text().isEmpty());
    KDLogLine::trace() << "KDLoginParent::checkPassword"
                       << " OUT";
    return true;
}

void KDLoginParent::on_pushButtonClose_clicked()
{
    hide();
    ui->lineEditPassword->clear();
}

void KDLoginParent::on_pushButtonOK_clicked()
{
    checkPassword();
}

void KDLoginParent::on_lineEditPassword_returnPressed()
{
    checkPassword();
}

void KDLoginParent::on_pushButtonShowPassword_pressed()
{
    ui->lineEditPassword->setEchoMode(QLineEdit::Normal);
}

void KDLoginParent::on_pushButtonShowPassword_released()
{
    ui->lineEditPassword->setEchoMode(QLineEdit::Password);
    ui->lineEditPassword->setFocus();
}

void KDLoginParent::showEvent(QShowEvent *event)
{
    emit otherDialogShown(false);
    ui->lineEditPassword->setFocus(Qt::ActiveWindowFocusReason);
    QDialog::showEvent(event);
}

void KDLoginParent::hideEvent(QHideEvent *event)
{
    ui->lineEditPassword->setEchoMode(QLineEdit::Password);
    ui->lineEditPassword->clear();
    QDialog::hideEvent(event);
}

void KDLoginParent::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        ui->lineEditPassword->clear();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KDLoginParent::closeEvent(QCloseEvent *event)
{
    // Only the title bar's close button or the controller hide this dialog.
    event->ignore();
}
