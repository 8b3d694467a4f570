// The form that the two parent-password log-in dialogs share: a title bar,
// a welcome line, what the password is for, the password field with its eye
// button and error frame, the forgotten-password link and OK.
#pragma once

#include "KDStyle.h"

#include <QString>

class KDLineEdit;
class KDPushButton;
class KDTitleBar;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;

struct Ui_KDLoginForm
{
    KDTitleBar *frameTitle;
    QLabel *labelWelcome;
    QLabel *labelInfo;
    QLabel *labelPassword;
    QLabel *labelBorderPassword;
    KDLineEdit *lineEditPassword;
    QPushButton *pushButtonShowPassword;
    QLabel *labelError;
    QPushButton *pushButtonForgotPassword;
    KDPushButton *pushButtonOK;
    QFrame *frameBorderOutside;

    void setupUi(QDialog *dialog, const QString &objectName);
    // The field's own look: white, a 1-pixel grey border, room for the eye.
    void resetFieldStyle();
};

namespace KD {
// Applies the look both log-in dialogs share once the form is built: the
// buttons' images and colours, the error text and frame, the title bar.
void styleLoginForm(Ui_KDLoginForm *ui, QDialog *dialog);
// The OK button's enabled and disabled looks.
void setLoginOkEnabled(Ui_KDLoginForm *ui, bool enabled);
} // namespace KD
