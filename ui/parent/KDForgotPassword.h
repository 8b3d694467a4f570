// The forgotten-password dialog: the user proves to be the parent, by a code
// e-mailed to the parent's address or by the answer to the secret question,
// then types a new password, which the service sets for the account the
// dialog was opened for. One page shows at a time; Next and Cancel move
// between them. Built on its caller's stack and run with exec.
#pragma once

#include "KDFPMailCode.h"
#include "KDFPSecretQuestion.h"
#include "KDFPSecuritySelection.h"
#include "KDLanguageSetup.h"
#include "KDNewPassword.h"

#include <QDialog>

namespace Ui {
class KDForgotPassword;
}

class KDForgotPassword : public QDialog, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    // The page on view.
    enum State {
        NoMethod = 0, // neither an address nor a question: only the error text
        MailCodePage = 1,
        QuestionPage = 2,
        MethodChoice = 3,
        NewPasswordPage = 4,
    };

    explicit KDForgotPassword(QWidget *parent = nullptr);
    ~KDForgotPassword() override;

    // The profile whose password is reset; 0, the parent account, by default.
    void setUserID(int id);
    int currentState() const { return state; }

signals:
    // Every accepted close: the caller shows itself again.
    void dialogClosed();

public slots:
    // The pages' verdicts: Next follows the page on view.
    void userSelectedMethod(bool chosen);
    void userEnterCode(bool hasText);
    void userEnterAnswer(bool hasText);
    void isValidPassword(bool valid);

private slots:
    void on_pushButtonNext_clicked();
    void on_pushButtonCancel_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setNextEnabled(bool enabled);
    void showCurrentPage();
    void updateNavigationButtons();
    void changePassword();

    Ui::KDForgotPassword *ui;
    KDNewPassword newPassword;
    KD::FP::MailCode mailCode;
    KD::FP::SecretQuestion secretQuestion;
    KD::FP::SecuritySelection securitySelection;
    int state = NoMethod;
    int previousState = NoMethod;
    bool closeAllowed = false;
    QString buttonTextColor;
    QString nextEnabledColor;
    QString toolTipBackgroundColor;
    QString nextDisabledColor;
    int userId = 0;
    bool nextRunning = false;
    bool cancelRunning = false;
};
