/*
 * Lets the parent change the mail address, the password and the secret question with its answer on
 * one page, and hands the changes to the data manager in submitData(). The text slots copy each
 * field into a member and paint a verdict beside it; the isData...() methods and submitData() work
 * mostly from those copies. A new address also needs a code: the send button has one mailed,
 * verifiedEmail remembers where it went, and the shared MailedCodeCheck::addressChange() judges
 * what is typed. Several checks repaint the page as they answer, so asking them is not free of
 * effects.
 */
#include "KDParentEditor.h"

#include "KDCursor.h"
#include "KDDataManager.h"
#include "KDHelper.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDMailedCodeCheck.h"
#include "KDMessageBox.h"
#include "KDPasswordRules.h"
#include "KDStyle.h"
#include "KDUserInfo.h"
#include "KDVerdictLooks.h"
#include "KDWebService.h"
#include "ui_KDParentEditor.h"

#include <QPointer>

#include <algorithm>
#include <limits>

using KD::commonText;

namespace {

void showVerdict(QLabel *verdict, QLabel *border, const QString &text, int colour)
{
    verdict->setText(text);
    KDVerdictLooks::setTextColour(verdict, colour);
    verdict->show();
    KDVerdictLooks::setFrameColour(border, colour);
    border->show();
}

// The label is emptied but stays visible, while the border is hidden; code that writes a new
// verdict has to show the border again.
void clearVerdict(QLabel *verdict, QLabel *border)
{
    verdict->clear();
    border->hide();
}

} // namespace

// Read once by each constructor: a change reaches editors made later, not those that already
// exist.
std::chrono::milliseconds KDParentEditor::defaultTick = DefaultTick;

KDParentEditor::KDParentEditor(QWidget *parent) : QWidget(parent), ui(new Ui::KDParentEditor)
{
    KDLogLine::trace() << "KDParentEditor::KDParentEditor IN";
    ui->setupUi(this);
    setupLanguage(this, children());
    ui->pushButtonShowPassword->setStyleSheet(
        KD::revealButtonStyle(QStringLiteral("QPushButton#pushButtonShowPassword")));
    ui->pushButtonShowPasswordCfm->setStyleSheet(
        KD::revealButtonStyle(QStringLiteral("KDPushButton#pushButtonShowPasswordCfm")));

    for (QLabel *verdict : {ui->labelLevel, ui->labelCheckPassword, ui->labelCheckEmail,
                            ui->labelVerifyCode, ui->labelCheckQuestion, ui->labelCheckAnswer})
        verdict->clear();
    for (QLabel *border :
         {ui->labelPasswordBorder, ui->labelConfirmPasswordBorder, ui->labelEmailAddressBorder,
          ui->labelCodeBorder, ui->labelSecretQuestionBorder, ui->labelResponseBorder})
        border->hide();
    // Stays disabled until showPasswordEye() sees a password, so there is no confirmation without
    // something to confirm.
    ui->lineEditConfirmPassword->setEnabled(false);

    // Both colours must be set before the first setSendButtonEnabledLook(), which writes them into
    // the style sheet.
    enabledColour = KD::paletteText(13);
    disabledColour = KD::paletteText(9);
    setSendButtonEnabledLook(false);
    ui->pushButtonSendEmail->setEnabled(false);
    ui->lineEditCode->setEnabled(false);
    ui->pushButtonShowPassword->hide();
    ui->pushButtonShowPasswordCfm->hide();

    connect(ui->lineEditEmailAddress, &KDLineEdit::focussed, this,
            &KDParentEditor::lineEditEmailFocus);
    connect(ui->lineEditEmailAddress, &QLineEdit::textChanged, this,
            &KDParentEditor::checkEmailAddress);
    connect(ui->lineEditPassword, &KDLineEdit::focussed, this,
            &KDParentEditor::lineEditPasswordFocus);
    connect(ui->lineEditPassword, &QLineEdit::textChanged, this, &KDParentEditor::showPasswordEye);
    connect(ui->lineEditConfirmPassword, &QLineEdit::textChanged, this,
            &KDParentEditor::checkConfirmationPassword);
    connect(ui->lineEditSecretQuestion, &QLineEdit::textChanged, this,
            &KDParentEditor::questionTextChanged);
    connect(ui->lineEditResponse, &QLineEdit::textChanged, this, &KDParentEditor::answerChanged);
    // The fields cut longer input themselves, so the slots see at most 50 characters of question
    // and 20 of answer.
    ui->lineEditSecretQuestion->setMaxLength(50);
    ui->lineEditResponse->setMaxLength(20);

    setCountDownTick(defaultTick);
    connect(&countDownTimer, &QTimer::timeout, this, &KDParentEditor::countDownTick);

    // This order matters: resetUI() empties storedEmail and loadData() fills it. The reset also
    // forgets the shared address code, so a code mailed from an earlier editor no longer counts
    // once a new one is built.
    resetUI();
    loadData();
    KDLogLine::trace() << "KDParentEditor::KDParentEditor OUT";
}

KDParentEditor::~KDParentEditor()
{
    // QWidget's destructor still moves the focus out of a field, whose signal
    // would reach this object after its members are gone.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    delete ui;
}

void KDParentEditor::setDefaultCountDownTick(std::chrono::milliseconds tick)
{
    defaultTick = tick;
}

void KDParentEditor::setCountDownTick(std::chrono::milliseconds tick)
{
    countDownTimer.setInterval(int(
        std::min<std::chrono::milliseconds::rep>(tick.count(), std::numeric_limits<int>::max())));
}

// Takes one off per tick and stops the timer on the tick that reaches 0: a count of 1 becomes 0
// and the timer ends in the same call. At 0 a code may be mailed again to the same address.
void KDParentEditor::countDownTick()
{
    if (countDown > 0)
        --countDown;
    if (countDown == 0)
        countDownTimer.stop();
}

// The user is ignored, as the page shows the one parent account; the result is always true.
bool KDParentEditor::loadData(uint32_t /*userID*/)
{
    loadData();
    return true;
}

// Reads what is stored but writes none of it into the fields: the address goes to storedEmail for
// the comparison in submitData(), and the pictures show whether an address and a question exist.
void KDParentEditor::loadData()
{
    KDLogLine::trace() << "KDParentEditor::loadData IN";
    KDDataManager *manager = KDDataManager::instance();
    storedEmail = QString::fromStdU16String(manager->getEmail());
    ui->labelImageEnvelop->setStyleSheet(
        storedEmail.isEmpty()
            ? QStringLiteral(
                "QLabel#labelImageEnvelop{background-image:url(:/images/Envelop_Unset.png);}")
            : QStringLiteral(
                "QLabel#labelImageEnvelop{background-image:url(:/images/Envelop_Set.png);}"));

    // A question can only be changed here once one exists.
    const bool hasQuestion = !manager->getQuestion().empty();
    if (hasQuestion) {
        ui->labelImageQuestion->setStyleSheet(
            QStringLiteral("QLabel#labelImageQuestion{background-image:url(:/images/"
                           "Question_Set.png);}"));
        ui->labelImageQuestion->show();
        ui->lineEditSecretQuestion->show();
        ui->lineEditResponse->show();
    } else {
        // The verdicts and borders go too, since an earlier check may have left them visible
        // beside fields that now disappear.
        for (QWidget *widget : std::initializer_list<QWidget *>{
                 ui->labelImageQuestion, ui->lineEditSecretQuestion, ui->lineEditResponse,
                 ui->labelCheckQuestion, ui->labelCheckAnswer, ui->labelSecretQuestionBorder,
                 ui->labelResponseBorder})
            widget->hide();
    }
    KDLogLine::trace() << "KDParentEditor::loadData OUT";
}

void KDParentEditor::resetUI()
{
    // The fields come first because clearing one that holds text runs its slot, which may repaint
    // labels. Emptying the password also empties the confirmation and hides its verdict and
    // border, which is why confirmation, labelCheckPassword and labelConfirmPasswordBorder are
    // missing from the steps below.
    for (QLineEdit *field :
         {ui->lineEditEmailAddress, ui->lineEditPassword, ui->lineEditResponse,
          ui->lineEditSecretQuestion, ui->lineEditCode, ui->lineEditConfirmPassword})
        field->clear();
    typedEmail.clear();
    password.clear();
    answer.clear();
    question.clear();
    validationCode.clear();
    // Goes together with validationCode: that member tells this page a code is out, while the
    // shared check holds what a typed code is compared with.
    KD::MailedCodeCheck::addressChange().forget();
    verifiedEmail.clear();
    // Stays empty until loadData() runs again; resetData() does both.
    storedEmail.clear();
    checkText.clear();
    for (QLabel *verdict : {ui->labelCheckAnswer, ui->labelCheckEmail, ui->labelCheckQuestion,
                            ui->labelLevel, ui->labelVerifyCode})
        verdict->clear();
    for (QLabel *label :
         {ui->labelEmailAddressBorder, ui->labelPasswordBorder, ui->labelResponseBorder,
          ui->labelSecretQuestionBorder, ui->labelCodeBorder, ui->labelInformation})
        label->hide();
}

void KDParentEditor::resetData()
{
    resetUI();
    loadData();
}

// A typed address is no change by itself: it counts from the moment a code was mailed to it, when
// verifiedEmail is set.
bool KDParentEditor::isDataChanged()
{
    return !verifiedEmail.isEmpty() || !validationCode.isEmpty() || !password.isEmpty()
           || !question.isEmpty() || !answer.isEmpty();
}

bool KDParentEditor::isDataComplete()
{
    if (!password.isEmpty() && confirmation.isEmpty())
        return false;
    if (!verifiedEmail.isEmpty() && ui->lineEditCode->text().trimmed().isEmpty())
        return false;
    // Question and answer go together: both filled or both empty passes, while a question without
    // an answer gives false == true and so false.
    return question.isEmpty() == answer.isEmpty();
}

// Paints verdicts while it judges, and a wrong code can use up one of the limited tries through
// checkValidationCode(). Empty parts pass, so an untouched page is valid.
bool KDParentEditor::isDataValid()
{
    if (!password.isEmpty() && !(passwordValid && passwordMatches))
        return false;
    if (!verifyEmail())
        return false;
    if (!validationCode.isEmpty() && !checkValidationCode())
        return false;
    if (!question.isEmpty())
        return checkQuestion(question) && checkAnswer(answer);
    // Reached only with an empty question, so the result is false; the calls are there to mark the
    // question as missing.
    if (!answer.isEmpty())
        return checkAnswer(answer) && checkQuestion(question);
    return true;
}

void KDParentEditor::checkAndFocusIncorrectFields()
{
    if (!password.isEmpty()) {
        checkPasswordLevel();
        checkMatchPassword();
    }
    // checkAnswer() colours the border but does not show it, so that is done here. The same holds
    // for the question below.
    if (!question.isEmpty() && !checkAnswer(ui->lineEditResponse->text().trimmed()))
        ui->labelResponseBorder->show();
    if (!answer.isEmpty() && !checkQuestion(ui->lineEditSecretQuestion->text().trimmed()))
        ui->labelSecretQuestionBorder->show();
    // Kept in a variable because it decides twice: whether the address is marked, and whether a
    // complaint about the code is added. With a bad address the code is not the first thing to
    // mend.
    const bool emailPasses = verifyEmail();
    if (!emailPasses) {
        ui->labelCheckEmail->show();
        ui->labelEmailAddressBorder->show();
    }
    // Covers a valid address for which no code was mailed: with the code field empty,
    // checkValidationCode() clears its verdict yet returns false, and the message that the field
    // cannot be empty is put up here.
    if (!checkValidationCode() && emailPasses)
        showVerdict(ui->labelVerifyCode, ui->labelCodeBorder,
                    commonText(ui->lineEditCode->text().isEmpty() ? "ids_cannotEmpty"
                                                                  : "ids_codeActivationIncorrect"),
                    KDPasswordRules::RefusedColour);
}

void KDParentEditor::submitData()
{
    KDLogLine::trace() << "KDParentEditor::submitData IN";
    KDDataManager *manager = KDDataManager::instance();
    // The changes are independent: a refused one does not stop those after it, and one message at
    // the end stands for however many were refused.
    bool refused = false;

    // The address the code went to, not a later edit of the field.
    if (!verifiedEmail.isEmpty() && verifiedEmail != storedEmail && checkValidationCode()) {
        if (!manager->changeEmail(verifiedEmail.toStdU16String()))
            refused = true;
    }

    if (!password.isEmpty()) {
        int parentId = 0; // the data manager's name for the parent account
        // The first entry with the parent flag wins; without one, the 0 from above is passed on.
        for (const auto &entry : manager->getUserInfoList()) {
            if (entry.second.flags & KDUserInfo::FlagParent) {
                parentId = entry.first;
                break;
            }
        }
        if (!manager->changePassword(parentId, password.toStdU16String()))
            refused = true;
    }

    if (!question.isEmpty() && !answer.isEmpty()) {
        if (manager->changeQuestionAnswer(question.toStdU16String(), answer.toStdU16String()))
            manager->importConfig(); // the service's new answer hashes
        else
            refused = true;
    }

    // Runs before the message box, whose event loop waits for the parent: by then the typed
    // passwords and answer are gone from the page.
    resetUI();
    if (refused) {
        KDLogLine::info() << "KDParentEditor::submitData: a change was refused";
        showTechnicalProblem();
    }
    KDLogLine::trace() << "KDParentEditor::submitData OUT";
}

void KDParentEditor::showTechnicalProblem()
{
    KDMessageBox box(nullptr);
    box.setMessage(commonText("ids_technical_problem"));
    box.setType(0, QString(), QString(), QString(), QString());
    box.placeOver(window());
    box.exec();
}

bool KDParentEditor::verifyEmail()
{
    // No address means no change of address, which is allowed; the verdict is left as it is.
    if (typedEmail.isEmpty())
        return true;
    const bool valid = KDHelper::instance()->isValidEmail(typedEmail);
    showVerdict(ui->labelCheckEmail, ui->labelEmailAddressBorder,
                commonText(valid ? "ids_validated" : "ids_emailIncorrect"),
                valid ? KDPasswordRules::AcceptedColour : KDPasswordRules::RefusedColour);
    return valid;
}

// True when a mailed code was typed correctly, or when there is nothing to check: no code mailed,
// no address typed and the code field empty. An address typed without a mailed code gives false
// even if the code field is empty.
bool KDParentEditor::checkValidationCode()
{
    // Set to the refused colour up front, since an accepted code shows no verdict at all.
    KDVerdictLooks::setFrameColour(ui->labelCodeBorder, KDPasswordRules::RefusedColour);
    KDVerdictLooks::setTextColour(ui->labelVerifyCode, KDPasswordRules::RefusedColour);
    // Not trimmed: the check compares exactly, so a code with a space after it is wrong. Trimming
    // below only picks the message.
    const QString typed = ui->lineEditCode->text();
    bool equal = typed.isEmpty();
    // validationCode serves here just as the sign that a code is out; the comparison itself is
    // left to the shared check.
    if (!validationCode.isEmpty()) {
        // The code mailed last is checked where its tries are counted; once
        // they are used up (or the code is too old) only a new code helps.
        const KD::MailedCodeCheck::Verdict verdict
            = KD::MailedCodeCheck::addressChange().check(typed);
        equal = verdict == KD::MailedCodeCheck::Verdict::Accepted;
        if (verdict == KD::MailedCodeCheck::Verdict::Spent)
            ui->lineEditCode->setEnabled(false);
    }
    if (equal) {
        clearVerdict(ui->labelVerifyCode, ui->labelCodeBorder);
    } else {
        ui->labelCodeBorder->show();
        ui->labelVerifyCode->setText(commonText(
            typed.trimmed().isEmpty() ? "ids_cannotEmpty" : "ids_codeActivationIncorrect"));
        ui->labelVerifyCode->show();
    }
    // With no code mailed and an address typed, an empty field made equal true above, so equal
    // alone would let an unproved address pass.
    if (!validationCode.isEmpty() || typedEmail.isEmpty())
        return equal;
    return false;
}

// Changes the look alone; callers set the enabled state themselves and have to keep the two in
// step.
void KDParentEditor::setSendButtonEnabledLook(bool enabled)
{
    const QString selector = QStringLiteral("KDPushButton#pushButtonSendEmail");
    if (!enabled) {
        ui->pushButtonSendEmail->setStyleSheet(
            selector + QStringLiteral("{color:") + disabledColour
            + QStringLiteral(";background-image:url(:/ZODiruzavade7/images/Cancel_Disable.png);}"));
        return;
    }
    // Several rules share one selector. Qt merges them property by property, so the later border
    // rule leaves the colour and picture of the first in force.
    ui->pushButtonSendEmail->setStyleSheet(
        selector + QStringLiteral("{color:") + enabledColour
        + QStringLiteral(";background-image:url(:/ZODiruzavade7/images/Finish_Hover.png);}")
        + selector
        + QStringLiteral(":hover{background-image:url(:/ZODiruzavade7/images/Finish_Hover.png);"
                         "color:")
        + enabledColour + QStringLiteral(";}") + selector
        + QStringLiteral(":pressed{background-image:url(:/ZODiruzavade7/images/Finish_Press.png);"
                         "color:")
        + enabledColour + QStringLiteral(";}") + selector + QStringLiteral("{border:none;}")
        + KD::noFocusFrame(selector));
}

void KDParentEditor::checkEmailAddress(const QString &text)
{
    typedEmail = text.trimmed();
    if (typedEmail.isEmpty()) {
        // Disabled and looking it: with no address there is nothing to send.
        ui->pushButtonSendEmail->setEnabled(false);
        setSendButtonEnabledLook(false);
        return;
    }
    const bool valid = verifyEmail();
    ui->pushButtonSendEmail->setEnabled(valid);
    setSendButtonEnabledLook(valid);
    // A valid address does not enable the code field: that happens once a code was mailed. An
    // invalid one closes it again.
    if (!valid)
        ui->lineEditCode->setEnabled(false);
}

// Emptying the field leaves the last verdict standing, because checkEmailAddress() returns early;
// it is removed when the focus goes.
void KDParentEditor::lineEditEmailFocus(bool hasFocus)
{
    if (!hasFocus && ui->lineEditEmailAddress->text().isEmpty()) {
        ui->labelCheckEmail->clear();
        ui->labelEmailAddressBorder->hide();
    }
}

void KDParentEditor::on_pushButtonSendEmail_clicked()
{
    // The request runs a local event loop: a click that arrives meanwhile
    // must not send a second code.
    if (sendingEmail) {
        KDLogLine::info() << "btnSendEmail::Is processing...";
        return;
    }
    KDLogLine::trace() << "KDParentEditor::on_pushButtonSendEmail_clicked IN";
    // The wait binds only the address that last got a code. A different address is served at once,
    // and so is a first request that failed, because verifiedEmail was not set by it.
    if (countDown != 0 && typedEmail == verifiedEmail) {
        KDLogLine::trace() << "KDParentEditor::on_pushButtonSendEmail_clicked OUT: too soon";
        return;
    }
    // A whole tick before the first step down: the count is never cut short.
    countDown = CountDownStart;
    countDownTimer.start();
    // verifyEmail() accepts an empty address; what keeps one out is the send button, which is
    // disabled while the field is empty.
    if (!verifyEmail()) {
        ui->lineEditCode->setEnabled(false);
        KDLogLine::trace() << "KDParentEditor::on_pushButtonSendEmail_clicked OUT: invalid";
        return;
    }

    // The field can be edited while the request runs its event loop. This copy makes sure that
    // verifiedEmail names the address the code was really requested for.
    const QString address = typedEmail;
    QString code;
    QString check;
    sendingEmail = true;
    // The page may be deleted during that event loop. After the call, no member may be touched
    // until this pointer has been tested, which is why the result and the outputs are locals.
    QPointer<KDParentEditor> alive(this);
    bool sent;
    {
        // The inner block ends the guard as soon as the request returns, before the test for a
        // deleted page.
        KD::WaitCursorGuard wait;
        sent = KDHelper::instance()->sendValidationCode(
            address, KD::webServiceUrl(QStringLiteral("/target/SARVOLT-FRA/check_email")), code,
            check);
    }
    if (!alive)
        return;
    sendingEmail = false;

    if (sent) {
        verifiedEmail = address;
        validationCode = code;
        // Starts a fresh count of tries, so the field, which a spent code may have disabled, is
        // opened again below.
        KD::MailedCodeCheck::addressChange().issue(code);
        checkText = check;
        ui->lineEditCode->setEnabled(true);
    } else {
        ui->lineEditCode->setEnabled(false);
        // A failed request also drops a code mailed earlier, even one that could still have been
        // typed; the parent has to ask for a new one.
        validationCode.clear();
        KD::MailedCodeCheck::addressChange().forget();
        checkText.clear();
        KDLogLine::info() << "Can not get validation code";
        ui->labelCheckEmail->setText(commonText("ids_connectServerProblem"));
        KDVerdictLooks::setTextColour(ui->labelCheckEmail, KDPasswordRules::RefusedColour);
    }
    KDLogLine::trace() << "KDParentEditor::on_pushButtonSendEmail_clicked OUT";
}

// Stores the password as typed, spaces included, and opens or closes the confirmation with it.
// password is set first because clearing the confirmation runs checkConfirmationPassword() at
// once, which then finds an empty password and sets passwordMatches to true.
void KDParentEditor::showPasswordEye(const QString &text)
{
    password = text;
    if (text.isEmpty()) {
        ui->lineEditConfirmPassword->setEnabled(false);
        ui->lineEditConfirmPassword->clear();
        for (QWidget *widget : std::initializer_list<QWidget *>{
                 ui->pushButtonShowPassword, ui->labelPasswordBorder,
                 ui->labelConfirmPasswordBorder, ui->labelCheckPassword})
            widget->hide();
        ui->labelLevel->clear();
        // passwordValid keeps its last value here; isDataValid() and checkMatchPassword() ask
        // first whether the password is empty.
        return;
    }
    ui->lineEditConfirmPassword->setEnabled(true);
    ui->pushButtonShowPassword->show();
    // Kept true to the texts even when no verdict is shown yet.
    passwordMatches = KDPasswordRules::confirmationMatches(password, confirmation,
                                                           KDPasswordRules::MatchRule::Exact);
    checkPasswordLevel();
}

bool KDParentEditor::checkPasswordLevel()
{
    const KDPasswordRules::Result result = KDPasswordRules::evaluate(
        ui->lineEditPassword->text(), KDPasswordRules::parentEditorPolicy());
    passwordValid = result.accepted;
    if (result.verdict == KDPasswordRules::Verdict::Empty) {
        ui->labelPasswordBorder->hide();
        return passwordValid;
    }
    showVerdict(ui->labelLevel, ui->labelPasswordBorder, KDVerdictLooks::text(result.key),
                result.colour());
    // A confirmation already typed is judged against the edited password, so its verdict follows
    // without the parent touching that field. While the password is refused, its own verdict comes
    // first.
    if (passwordValid && !confirmation.isEmpty())
        checkMatchPassword();
    return passwordValid;
}

void KDParentEditor::checkConfirmationPassword(const QString &text)
{
    confirmation = text;
    // An emptied confirmation shows no message while typing, but passwordMatches turns false if a
    // password is there, so isDataValid() still refuses.
    if (text.isEmpty()) {
        passwordMatches = password.isEmpty();
        ui->pushButtonShowPasswordCfm->hide();
        ui->labelConfirmPasswordBorder->hide();
        ui->labelCheckPassword->clear();
        return;
    }
    ui->pushButtonShowPasswordCfm->show();
    checkMatchPassword();
}

bool KDParentEditor::checkMatchPassword()
{
    passwordMatches = KDPasswordRules::confirmationMatches(password, confirmation,
                                                           KDPasswordRules::MatchRule::Exact);
    QString text
        = KDLanguage::getInstance()->getCommonText(KDPasswordRules::matchKey(passwordMatches));
    // An empty confirmation beside a password that is not blank is reported as missing rather than
    // as a mismatch.
    if (!passwordMatches && !password.trimmed().isEmpty() && confirmation.isEmpty())
        text = commonText("ids_cannotEmpty");
    showVerdict(ui->labelCheckPassword, ui->labelConfirmPasswordBorder, text,
                passwordMatches ? KDPasswordRules::AcceptedColour : KDPasswordRules::RefusedColour);
    // An empty password passes, since then no change of password is asked for.
    return password.isEmpty() || (passwordValid && passwordMatches);
}

// The password can be read only while the button is held: the press switches the field to plain
// text and the release masks it again.
void KDParentEditor::on_pushButtonShowPassword_pressed()
{
    ui->lineEditPassword->setEchoMode(QLineEdit::Normal);
}

void KDParentEditor::on_pushButtonShowPassword_released()
{
    ui->lineEditPassword->setEchoMode(QLineEdit::Password);
}

void KDParentEditor::on_pushButtonShowPasswordCfm_pressed()
{
    ui->lineEditConfirmPassword->setEchoMode(QLineEdit::Normal);
}

void KDParentEditor::on_pushButtonShowPasswordCfm_released()
{
    ui->lineEditConfirmPassword->setEchoMode(QLineEdit::Password);
}

void KDParentEditor::lineEditPasswordFocus(bool hasFocus)
{
    if (!hasFocus && ui->lineEditPassword->text().isEmpty())
        ui->labelLevel->clear();
}

// The raw text decides whether the verdict is cleared, the trimmed one whether it passes. Two
// spaces make question empty but text not, so the field is marked as empty instead of looking
// untouched.
void KDParentEditor::questionTextChanged(const QString &text)
{
    question = text.trimmed();
    if (text.isEmpty()) {
        clearVerdict(ui->labelCheckQuestion, ui->labelSecretQuestionBorder);
        return;
    }
    ui->labelSecretQuestionBorder->show();
    checkQuestion(question);
}

void KDParentEditor::answerChanged(const QString &text)
{
    // Spaces around the answer are dropped before it is checked or sent: " blue " becomes "blue".
    answer = text.trimmed();
    if (text.isEmpty()) {
        clearVerdict(ui->labelCheckAnswer, ui->labelResponseBorder);
        return;
    }
    ui->labelResponseBorder->show();
    checkAnswer(answer);
}

bool KDParentEditor::checkQuestion(const QString &text)
{
    return checkNotEmpty(text, ui->labelCheckQuestion, ui->labelSecretQuestionBorder);
}

bool KDParentEditor::checkAnswer(const QString &text)
{
    return checkNotEmpty(text, ui->labelCheckAnswer, ui->labelResponseBorder);
}

// Shows the verdict label but only colours the border, whose visibility stays with the caller: the
// text slots show it before they call.
bool KDParentEditor::checkNotEmpty(const QString &text, QLabel *verdict, QLabel *border)
{
    const bool filled = !text.isEmpty();
    const int colour = filled ? KDPasswordRules::AcceptedColour : KDPasswordRules::RefusedColour;
    verdict->setText(commonText(filled ? "ids_validated" : "ids_cannotEmpty"));
    KDVerdictLooks::setTextColour(verdict, colour);
    verdict->show();
    KDVerdictLooks::setFrameColour(border, colour);
    return filled;
}

// Connected to nothing: the question and answer fields judge as they change.
void KDParentEditor::textEditQuestionFocus(bool) {}
void KDParentEditor::lineEditAnswerFocus(bool) {}
