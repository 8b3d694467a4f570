// The parent's account page: a new parent password typed twice, a new
// recovery e-mail address confirmed by a code the web service mails to it,
// and a new secret question with its answer. Nothing leaves while the parent
// types; the parent settings page asks whether the input changed, is
// complete and valid, then saves it with submitData or drops it.
//
// A timer counts down the seconds during which the same address is not sent
// a new code. Its tick is a setting of the editor so that tests do not wait
// real seconds.
#pragma once

#include "KDLanguageSetup.h"
#include "KDSettingsPage.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>

namespace Ui {
class KDParentEditor;
}
class QLabel;

class KDParentEditor : public QWidget, public KDLanguageSetup, public KDSettingsPage
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    // Seconds during which the same address is not sent a second code.
    static constexpr int CountDownStart = 10;
    static constexpr std::chrono::milliseconds DefaultTick{1000};

    explicit KDParentEditor(QWidget *parent = nullptr);
    ~KDParentEditor() override;

    // The settings-page protocol; the parent account has no user id.
    QWidget *pageWidget() override { return this; }
    bool loadData(uint32_t userID) override;
    bool isDataChanged() override;
    bool isDataComplete() override;
    bool isDataValid() override;
    // Sends what changed; a refused change shows one technical-problem box.
    void submitData() override;
    void checkAndFocusIncorrectFields() override;

    // Reads the stored e-mail and whether a question exists.
    void loadData();
    // Empties every typed field and held value; the count-down keeps running.
    void resetUI();
    void resetData();

    bool verifyEmail();
    bool checkValidationCode();

    // The count-down's period for editors built from now on, and for this one
    // (a running count-down takes the new period at once).
    static void setDefaultCountDownTick(std::chrono::milliseconds tick);
    void setCountDownTick(std::chrono::milliseconds tick);
    int countDownValue() const { return countDown; }

private slots:
    void on_pushButtonShowPassword_pressed();
    void on_pushButtonShowPassword_released();
    void on_pushButtonShowPasswordCfm_pressed();
    void on_pushButtonShowPasswordCfm_released();
    void on_pushButtonSendEmail_clicked();
    void checkEmailAddress(const QString &text);
    void showPasswordEye(const QString &text);
    void checkConfirmationPassword(const QString &text);
    void questionTextChanged(const QString &text);
    void answerChanged(const QString &text);
    void lineEditEmailFocus(bool hasFocus);
    void lineEditPasswordFocus(bool hasFocus);
    void textEditQuestionFocus(bool hasFocus);
    void lineEditAnswerFocus(bool hasFocus);

private:
    bool checkPasswordLevel();
    bool checkMatchPassword();
    bool checkQuestion(const QString &text);
    bool checkAnswer(const QString &text);
    bool checkNotEmpty(const QString &text, QLabel *verdict, QLabel *border);
    void setSendButtonEnabledLook(bool enabled);
    void showTechnicalProblem();
    void countDownTick();

    Ui::KDParentEditor *ui;

    QString typedEmail;
    QString password;
    QString confirmation;
    QString question;
    QString answer;
    QString storedEmail;
    QString verifiedEmail;
    QString validationCode;
    QString checkText;
    QString enabledColour;
    QString disabledColour;
    bool passwordValid = false;
    bool passwordMatches = false;
    bool sendingEmail = false;

    int countDown = 0;
    QTimer countDownTimer;

    static std::chrono::milliseconds defaultTick;
};
