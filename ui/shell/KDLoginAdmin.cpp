#include "KDLoginAdmin.h"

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

KDLoginAdmin::KDLoginAdmin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(new Ui_KDLoginForm)
    , forUpdate(false)
    , forUninstaller(false)
{
    ui->setupUi(this, QStringLiteral("KDLoginAdmin"));
    activateWindow();
    raise();

    // A correct password always hides the dialog and forgets the password.
    connect(this, &KDLoginAdmin::correctPassword, this, &KDLoginAdmin::on_pushButtonClose_clicked);
    connect(this, &KDLoginAdmin::correctPasswordForUpdate, this,
            &KDLoginAdmin::on_pushButtonClose_clicked);
    connect(this, &KDLoginAdmin::correctPasswordForUninstaller, this,
            &KDLoginAdmin::on_pushButtonClose_clicked);

    setupLanguage(this, children());
    KD::styleLoginForm(ui, this);
    // Password recovery is a dialog of its own that this build does not have
    // yet; a link that opens nothing would mislead the parent.
    ui->pushButtonForgotPassword->hide();

    connect(ui->lineEditPassword, &QLineEdit::textChanged, this, &KDLoginAdmin::showPasswordEye);
    ui->lineEditPassword->setFocus();
    connect(ui->frameTitle, &KDTitleBar::closed, this, &KDLoginAdmin::on_pushButtonClose_clicked);
    setOkEnabled(false);
}

KDLoginAdmin::~KDLoginAdmin()
{
    delete ui;
}

void KDLoginAdmin::setForUpdate(bool value)
{
    forUpdate = value;
}

void KDLoginAdmin::setForUninstaller(bool value)
{
    forUninstaller = value;
}

void KDLoginAdmin::setOkEnabled(bool enabled)
{
    KD::setLoginOkEnabled(ui, enabled);
}

void KDLoginAdmin::showPasswordEye(const QString &text)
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

void KDLoginAdmin::on_lineEditPassword_textChanged(const QString & /*text*/)
{
    ui->labelError->clear();
    ui->labelBorderPassword->hide();
}

bool KDLoginAdmin::checkPassword()
{
    KDLogLine::trace() << "KDLoginAdmin::checkPassword"
                       << " IN";
    ui->lineEditPassword->setEnabled(false);
    ui->pushButtonOK->setEnabled(false);

    const bool correct = KDDataManager::instance()->checkAdminPassword(
        ui->lineEditPassword->text().toStdU16String());
    if (correct) {
        ui->labelError->clear();
        ui->labelBorderPassword->hide();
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
        ui->labelError->setText(
            KDLanguage::getInstance()->getCommonText(QStringLiteral("ids_passwordLoginIncorrect")));
        ui->labelBorderPassword->show();
        emit wrongPassword();
    }

    ui->lineEditPassword->setEnabled(true);
    // Disabling the field took its focus away; the parent types on.
    ui->lineEditPassword->setFocus(Qt::OtherFocusReason);
    // The field may have been emptied by a correct password: OK follows it.
    setOkEnabled(!ui->lineEditPassword->text().isEmpty());
    KDLogLine::trace() << "KDLoginAdmin::checkPassword"
                       << " OUT";
    return correct;
}

void KDLoginAdmin::on_pushButtonClose_clicked()
{
    hide();
    ui->lineEditPassword->clear();
}

void KDLoginAdmin::on_pushButtonOK_clicked()
{
    checkPassword();
}

void KDLoginAdmin::on_lineEditPassword_returnPressed()
{
    checkPassword();
}

void KDLoginAdmin::on_pushButtonShowPassword_pressed()
{
    ui->lineEditPassword->setEchoMode(QLineEdit::Normal);
}

void KDLoginAdmin::on_pushButtonShowPassword_released()
{
    ui->lineEditPassword->setEchoMode(QLineEdit::Password);
    ui->lineEditPassword->setFocus();
}

void KDLoginAdmin::showEvent(QShowEvent *event)
{
    emit otherDialogShown(false);
    ui->lineEditPassword->setFocus(Qt::ActiveWindowFocusReason);
    QDialog::showEvent(event);
}

void KDLoginAdmin::hideEvent(QHideEvent *event)
{
    // However the dialog goes away (its close button, a correct password,
    // the controller hiding every window), the password goes with it.
    ui->lineEditPassword->setEchoMode(QLineEdit::Password);
    ui->lineEditPassword->clear();
    QDialog::hideEvent(event);
}

void KDLoginAdmin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        ui->lineEditPassword->clear();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KDLoginAdmin::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
