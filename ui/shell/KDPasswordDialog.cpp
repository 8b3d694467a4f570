/*
 * Drives a password field, its eye button, OK and the error line for dialogs that supply their own
 * check. The text is what moves the state: a change of the field runs showPasswordEye(), and so
 * does the emptying done by Escape, closing or hiding, which therefore takes the error, the eye
 * and OK away too. A check is framed by beginCheck() and endCheck(), with showWrongPassword() for
 * a refusal.
 */
#include "KDPasswordDialog.h"

#include "KDForgotPassword.h"
#include "KDFramelessWindow.h"
#include "KDHelper.h"
#include "KDLanguage.h"
#include "KDLineEdit.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDStyle.h"
#include "KDTitleBar.h"
#include "KDWindowPlacement.h"
#include "ui_KDLoginForm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

KDPasswordDialog::KDPasswordDialog(const QString &name, QWidget *parent)
    : KDPasswordDialog(name, parent, OwnForm())
{
    ui = new Ui::KDLoginForm;
    // The delegated constructor has already set the object name; setupUi() gives the form's own
    // name only to a dialog without one, so the name passed in stays.
    ui->setupUi(this);
    const QString tips = KDHelper::instance()->getToolTipStyleSheet();
    ui->pushButtonForgotPassword->setStyleSheet(
        QStringLiteral("QPushButton#pushButtonForgotPassword{background-color: transparent;"
                       " text-align: right; border: none; outline: none; color:")
        + KD::paletteText(14) + QStringLiteral(";}")
        + KD::focusFrame(QStringLiteral("QPushButton#pushButtonForgotPassword"),
                         KD::paletteText(14))
        + tips);
    // Connected here rather than by name: the dialogs with a form of their
    // own offer no recovery.
    connect(ui->pushButtonForgotPassword, &QPushButton::clicked, this,
            &KDPasswordDialog::openPasswordRecovery);
    // The order must match the members of PasswordWidgets. Eye and OK share one type, as do the
    // error text and its frame, so the compiler would accept a swap.
    usePasswordWidgets({ui->frameTitle, ui->lineEditPassword, ui->pushButtonShowPassword,
                        ui->pushButtonOK, ui->labelError, ui->labelBorderPassword});
}

// Until usePasswordWidgets() runs, w holds null pointers; a subclass must call it before the
// dialog is shown or one of the field and button methods is used.
KDPasswordDialog::KDPasswordDialog(const QString &name, QWidget *parent, OwnForm)
    : QDialog(parent, KD::FramelessDialog)
{
    setObjectName(name);
}

void KDPasswordDialog::usePasswordWidgets(const PasswordWidgets &widgets)
{
    w = widgets;
    w.field->setTextMargins(6, 0, 30, 0);
    activateWindow();
    raise();

    w.eye->hide();

    w.title->setParentWindow(this);
    w.title->setMovable(true);
    // The width is read once, so the form must already have its size: a dialog 400 pixels wide
    // gives a title bar of 398.
    w.title->setWidth(width() - 2);
    // The one binding of the title bar's close button; the dialog has no slot
    // named after the button, so the form's by-name connection adds none.
    connect(w.title, &KDTitleBar::closed, this, &KDPasswordDialog::closeLogin);

    w.error->clear();
    w.error->setStyleSheet(
        KD::transparentText(QStringLiteral("QLabel#labelError"), KD::paletteText(3)));
    w.errorFrame->setStyleSheet(
        KD::backgroundColour(QStringLiteral("QLabel#labelBorderPassword"), KD::paletteText(3)));
    w.errorFrame->hide();

    KD::setUpFramelessWindow(this, nullptr);

    connect(w.field, &QLineEdit::textChanged, this, &KDPasswordDialog::showPasswordEye);
    w.field->setFocus();
    // The field is empty and has sent no textChanged yet, so the disabled state and look of OK are
    // set by hand.
    setOkEnabled(false);
}

KDPasswordDialog::~KDPasswordDialog()
{
    // Null when a subclass has its own form, and deleting null does nothing. The widgets
    // themselves are children of the dialog and are freed with it.
    delete ui;
}

void KDPasswordDialog::setOkEnabled(bool enabled)
{
    w.ok->setEnabled(enabled);
    // Both branches replace the whole style sheet of the button, so the tooltip style has to be
    // added again each time or it would be lost.
    const QString tips = KDHelper::instance()->getToolTipStyleSheet();
    if (enabled) {
        w.ok->setStyleSheet(
            QStringLiteral("QPushButton#pushButtonOK{border: none; outline: none; color: "
                           "rgb(255, 255, 255);"
                           " background-image: url(:/images/Button_OK_Static.png);}"
                           "QPushButton#pushButtonOK:pressed{"
                           " background-image: url(:/images/Button_OK_Click.png);}")
            + KD::focusFrame(QStringLiteral("QPushButton#pushButtonOK"), KD::paletteText(13))
            + tips);
    } else {
        w.ok->setStyleSheet(
            QStringLiteral("QPushButton#pushButtonOK{border: none; outline: none; color:")
            + KD::paletteText(11)
            + QStringLiteral(";"
                             " background-image: url(:/ZODiruzavade7/images/Cancel_Disable.png);}"
                             "QPushButton#pushButtonOK:pressed{"
                             " background-image: url(:/ZODiruzavade7/images/Cancel_Disable.png);}")
            + tips);
    }
}

// Asked by endCheck(); showPasswordEye() goes by the text alone, so an override does not affect OK
// while the user types.
bool KDPasswordDialog::canLogIn() const
{
    return !w.field->text().isEmpty();
}

void KDPasswordDialog::resetFieldStyle()
{
    w.field->setStyleSheet(
        QStringLiteral("QLineEdit#lineEditPassword{border: 1px solid rgb(180, 180, 180);"
                       " background-color: rgb(255, 255, 255); color: rgb(0, 0, 0);}"));
}

// Typing "a" into an empty field shows the eye and enables OK; deleting it hides the eye, disables
// OK and clears the error, whatever errorClearsOnTyping says.
void KDPasswordDialog::showPasswordEye(const QString &text)
{
    resetFieldStyle();
    if (text.isEmpty()) {
        clearError();
        w.eye->hide();
        setOkEnabled(false);
    } else {
        if (errorClearsOnTyping)
            clearError();
        w.eye->show();
        setOkEnabled(true);
    }
}

void KDPasswordDialog::closeLogin()
{
    hide();
    // Hiding a visible dialog already empties the field in hideEvent(); this covers a dialog that
    // was not visible and so gets no hide event.
    clearPassword();
}

QString KDPasswordDialog::typedPassword() const
{
    return w.field->text();
}

void KDPasswordDialog::clearPassword()
{
    w.field->clear();
}

// Needs a matching endCheck() on failure as well as success, because the field is enabled again
// only there. OK keeps its enabled look meanwhile, as only its state changes.
void KDPasswordDialog::beginCheck()
{
    w.field->setEnabled(false);
    w.ok->setEnabled(false);
}

void KDPasswordDialog::endCheck()
{
    w.field->setEnabled(true);
    // Disabling the field took its focus away; the parent types on.
    w.field->setFocus(Qt::OtherFocusReason);
    // The field may have been emptied by a correct password: OK follows it.
    setOkEnabled(canLogIn());
}

// A caller that wants the field emptied must do it before this call: clearing text afterwards runs
// showPasswordEye(), which removes the error again.
void KDPasswordDialog::showWrongPassword()
{
    w.error->setText(
        KDLanguage::getInstance()->getCommonText(QStringLiteral("ids_passwordLoginIncorrect")));
    w.errorFrame->show();
}

void KDPasswordDialog::clearError()
{
    w.error->clear();
    w.errorFrame->hide();
}

void KDPasswordDialog::on_pushButtonOK_clicked()
{
    checkPassword();
}

// Return gets here even while OK is disabled, so checkPassword() must cope with an empty field.
void KDPasswordDialog::on_lineEditPassword_returnPressed()
{
    checkPassword();
}

void KDPasswordDialog::on_pushButtonShowPassword_pressed()
{
    w.field->setEchoMode(QLineEdit::Normal);
}

void KDPasswordDialog::on_pushButtonShowPassword_released()
{
    w.field->setEchoMode(QLineEdit::Password);
    // The press may have moved the focus to the eye button; typing goes on in the field.
    w.field->setFocus();
}

void KDPasswordDialog::showEvent(QShowEvent *event)
{
    emit otherDialogShown(false);
    w.field->setFocus(Qt::ActiveWindowFocusReason);
    QDialog::showEvent(event);
}

// The echo mode is reset too, so a dialog hidden while the eye is held down comes back with its
// text masked.
void KDPasswordDialog::hideEvent(QHideEvent *event)
{
    // However the dialog goes away (its close button, a correct password,
    // the controller hiding every window), the password goes with it.
    w.field->setEchoMode(QLineEdit::Password);
    w.field->clear();
    QDialog::hideEvent(event);
}

void KDPasswordDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape empties the field and must not reject (close) the dialog.
    if (event->key() == Qt::Key_Escape) {
        w.field->clear();
        return;
    }
    // QWidget's handler is called rather than QDialog's, which would click the default button on
    // Return and could run the check a second time after the field's own returnPressed.
    QWidget::keyPressEvent(event);
}

void KDPasswordDialog::openPasswordRecovery()
{
    KDLogLine::trace() << "KDPasswordDialog::openPasswordRecovery IN";
    closeLogin();
    // This true is taken back by showEvent(), which emits false when dialogClosed brings this
    // dialog back.
    emit otherDialogShown(true);
    // The recovery resets the parent account's password, whichever log-in
    // asked; this dialog comes back when the recovery closes.
    KDForgotPassword recovery;
    recovery.setUserID(0);
    connect(&recovery, &KDForgotPassword::dialogClosed, this, &QWidget::show);
    KD::centerOnScreen(&recovery);
    recovery.exec();
    KDLogLine::trace() << "KDPasswordDialog::openPasswordRecovery OUT";
}
