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
#pragma once

#include "KDLanguageSetup.h"

#include <QDialog>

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
    // Builds the form under `name`, the dialog's language group.
    KDPasswordDialog(const QString &name, QWidget *parent);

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

    Ui::KDLoginForm *ui;

private slots:
    void on_pushButtonOK_clicked();
    void on_lineEditPassword_returnPressed();
    void on_pushButtonShowPassword_pressed();
    void on_pushButtonShowPassword_released();

private:
    void resetFieldStyle();

    bool errorClearsOnTyping = false;
};
