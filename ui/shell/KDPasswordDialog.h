// The base of the small frameless dialogs that ask for a password: the shared
// form (title bar, welcome line, what the password is for, the field with its
// eye button and error frame, the forgotten-password link and OK) and what the
// field does: OK and the eye follow the text, the eye shows the password only
// while pressed, Escape empties the field, every hide forgets the password.
// A subclass says what a password is checked against and what a correct one
// does (checkPassword).
//
// The form connects this class's slots by name while it is built, in this
// constructor; a subclass connects its own handlers explicitly and never
// runs the by-name connection again, which would bind every slot twice.
// A subclass with a form of its own (same object names for the shared
// widgets) builds it itself: its form's by-name connection is then the one
// that binds this class's slots, and it hands the shared widgets over with
// usePasswordWidgets.
#pragma once

#include "KDLanguageSetup.h"

#include <QDialog>

class KDLineEdit;
class KDTitleBar;
class QLabel;
class QPushButton;

namespace Ui {
class KDLoginForm;
}

class KDPasswordDialog : public QDialog, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    ~KDPasswordDialog() override;

    void setOkEnabled(bool enabled);

public slots:
    // Checks the typed password: OK pressed, or Return in the field.
    virtual bool checkPassword() = 0;
    // Every change of the field: the eye and OK follow the text.
    void showPasswordEye(const QString &text);

signals:
    // False whenever the dialog shows: no other dialog stands in front.
    void otherDialogShown(bool shown);

protected:
    // The widgets this class drives, whichever form holds them.
    struct PasswordWidgets
    {
        KDTitleBar *title;
        KDLineEdit *field;
        QPushButton *eye;
        QPushButton *ok;
        QLabel *error;
        QLabel *errorFrame;
    };

    // Builds the shared form under `name`, the dialog's language group.
    KDPasswordDialog(const QString &name, QWidget *parent);
    // Builds the dialog only, under `name`: the subclass sets up its own
    // form and then calls usePasswordWidgets.
    struct OwnForm
    {
    };
    KDPasswordDialog(const QString &name, QWidget *parent, OwnForm);
    void usePasswordWidgets(const PasswordWidgets &widgets);

    // Whether OK may be pressed now (a check is not running); by default
    // while the field holds text.
    virtual bool canLogIn() const;

    // The title bar's close button: hides the dialog and forgets the text.
    virtual void closeLogin();
    // Whether typing clears a shown error at once (otherwise it stays until
    // the field is empty or the password is accepted).
    void setErrorClearsOnTyping(bool value) { errorClearsOnTyping = value; }

    QString typedPassword() const;
    void clearPassword();
    // The field and OK stay disabled while a check runs, so that a check
    // cannot start twice.
    void beginCheck();
    // The field takes the keys again and OK follows its text.
    void endCheck();
    void showWrongPassword();
    void clearError();

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // The shared form; null for a subclass with a form of its own.
    Ui::KDLoginForm *ui = nullptr;

private slots:
    void on_pushButtonOK_clicked();
    void on_lineEditPassword_returnPressed();
    void on_pushButtonShowPassword_pressed();
    void on_pushButtonShowPassword_released();
    // Runs the password recovery for the parent account, this dialog hidden.
    void openPasswordRecovery();

private:
    void resetFieldStyle();

    PasswordWidgets w = {};

    bool errorClearsOnTyping = false;
};
