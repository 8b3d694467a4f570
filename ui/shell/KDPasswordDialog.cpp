#include "KDPasswordDialog.h"

#include "KDHelper.h"
#include "KDLanguage.h"
#include "KDStyle.h"
#include "ui_KDLoginForm.h"

#include <QIcon>
#include <QKeyEvent>

KDPasswordDialog::KDPasswordDialog(const QString &name, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(new Ui::KDLoginForm)
{
    setObjectName(name);
    ui->setupUi(this);
    ui->lineEditPassword->setTextMargins(6, 0, 30, 0);
    activateWindow();
    raise();

    const QString tips = KDHelper::instance()->getToolTipStyleSheet();
    ui->pushButtonForgotPassword->setStyleSheet(
        QStringLiteral("QPushButton#pushButtonForgotPassword{background-color: transparent;"
                       " text-align: right; border: none; outline: none; color:")
        + KD::paletteText(14) + QStringLiteral(";}") + tips);
    ui->pushButtonShowPassword->hide();

    ui->frameTitle->setParentWindow(this);
    ui->frameTitle->setMovable(true);
    ui->frameTitle->setWidth(width() - 2);
    // The one binding of the title bar's close button; the dialog has no slot
    // named after the button, so the form's by-name connection adds none.
    connect(ui->frameTitle, &KDTitleBar::closed, this, &KDPasswordDialog::closeLogin);

    ui->labelError->clear();
    ui->labelError->setStyleSheet(
        QStringLiteral("QLabel#labelError{background-color:transparent; color:")
        + KD::paletteText(3) + QStringLiteral(";}"));
    ui->labelBorderPassword->setStyleSheet(
        QStringLiteral("QLabel#labelBorderPassword{background-color:") + KD::paletteText(3)
        + QStringLiteral(";}"));
    ui->labelBorderPassword->hide();

    setWindowTitle(QStringLiteral("Tutelio"));
    setWindowIcon(QIcon(QStringLiteral(":/images/app.ico")));

    // Password recovery is a dialog of its own that this build does not have
    // yet; a link that opens nothing would mislead the parent.
    ui->pushButtonForgotPassword->hide();

    connect(ui->lineEditPassword, &QLineEdit::textChanged, this,
            &KDPasswordDialog::showPasswordEye);
    ui->lineEditPassword->setFocus();
    setOkEnabled(false);
}

KDPasswordDialog::~KDPasswordDialog()
{
    delete ui;
}

void KDPasswordDialog::setOkEnabled(bool enabled)
{
    ui->pushButtonOK->setEnabled(enabled);
    const QString tips = KDHelper::instance()->getToolTipStyleSheet();
    if (enabled) {
        ui->pushButtonOK->setStyleSheet(
            QStringLiteral("QPushButton#pushButtonOK{border: none; outline: none; color: "
                           "rgb(255, 255, 255);"
                           " background-image: url(:/images/Button_OK_Static.png);}"
                           "QPushButton#pushButtonOK:pressed{"
                           " background-image: url(:/images/Button_OK_Click.png);}")
            + tips);
    } else {
        ui->pushButtonOK->setStyleSheet(
            QStringLiteral("QPushButton#pushButtonOK{border: none; outline: none; color:")
            + KD::paletteText(11)
            + QStringLiteral(";"
                             " background-image: url(:/ZODiruzavade7/images/Cancel_Disable.png);}"
                             "QPushButton#pushButtonOK:pressed{"
                             " background-image: url(:/ZODiruzavade7/images/Cancel_Disable.png);}")
            + tips);
    }
}

void KDPasswordDialog::resetFieldStyle()
{
    ui->lineEditPassword->setStyleSheet(
        QStringLiteral("QLineEdit#lineEditPassword{border: 1px solid rgb(180, 180, 180);"
                       " background-color: rgb(255, 255, 255); color: rgb(0, 0, 0);}"));
}

void KDPasswordDialog::showPasswordEye(const QString &text)
{
    resetFieldStyle();
    if (text.isEmpty()) {
        clearError();
        ui->pushButtonShowPassword->hide();
        setOkEnabled(false);
    } else {
        if (errorClearsOnTyping)
            clearError();
        ui->pushButtonShowPassword->show();
        setOkEnabled(true);
    }
}

void KDPasswordDialog::closeLogin()
{
    hide();
    clearPassword();
}

QString KDPasswordDialog::typedPassword() const
{
    return ui->lineEditPassword->text();
}

void KDPasswordDialog::clearPassword()
{
    ui->lineEditPassword->clear();
}

void KDPasswordDialog::beginCheck()
{
    ui->lineEditPassword->setEnabled(false);
    ui->pushButtonOK->setEnabled(false);
}

void KDPasswordDialog::endCheck()
{
    ui->lineEditPassword->setEnabled(true);
    // Disabling the field took its focus away; the parent types on.
    ui->lineEditPassword->setFocus(Qt::OtherFocusReason);
    // The field may have been emptied by a correct password: OK follows it.
    setOkEnabled(!ui->lineEditPassword->text().isEmpty());
}

void KDPasswordDialog::showWrongPassword()
{
    ui->labelError->setText(
        KDLanguage::getInstance()->getCommonText(QStringLiteral("ids_passwordLoginIncorrect")));
    ui->labelBorderPassword->show();
}

void KDPasswordDialog::clearError()
{
    ui->labelError->clear();
    ui->labelBorderPassword->hide();
}

void KDPasswordDialog::on_pushButtonOK_clicked()
{
    checkPassword();
}

void KDPasswordDialog::on_lineEditPassword_returnPressed()
{
    checkPassword();
}

void KDPasswordDialog::on_pushButtonShowPassword_pressed()
{
    ui->lineEditPassword->setEchoMode(QLineEdit::Normal);
}

void KDPasswordDialog::on_pushButtonShowPassword_released()
{
    ui->lineEditPassword->setEchoMode(QLineEdit::Password);
    ui->lineEditPassword->setFocus();
}

void KDPasswordDialog::showEvent(QShowEvent *event)
{
    emit otherDialogShown(false);
    ui->lineEditPassword->setFocus(Qt::ActiveWindowFocusReason);
    QDialog::showEvent(event);
}

void KDPasswordDialog::hideEvent(QHideEvent *event)
{
    // However the dialog goes away (its close button, a correct password,
    // the controller hiding every window), the password goes with it.
    ui->lineEditPassword->setEchoMode(QLineEdit::Password);
    ui->lineEditPassword->clear();
    QDialog::hideEvent(event);
}

void KDPasswordDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape empties the field and must not reject (close) the dialog.
    if (event->key() == Qt::Key_Escape) {
        ui->lineEditPassword->clear();
        return;
    }
    QWidget::keyPressEvent(event);
}
