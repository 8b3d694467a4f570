/*
 * Judges a password and its confirmation as they are typed and boils both verdicts down to one
 * answer, whether the wizard may go on. Each field's textChanged copies the text into a member and
 * evaluates it. The two accepted flags hold the latest verdicts, and each enabledNextStep sent
 * from here combines them. Because a match depends on both texts, a changed password also judges a
 * non-empty confirmation again.
 */
#include "KDCreatePassword.h"

#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDPasswordRules.h"
#include "KDVerdictLooks.h"
#include "ui_KDCreatePassword.h"

using Rules = KDPasswordRules;

KDCreatePassword::KDCreatePassword(QWidget *parent) : QWidget(parent), ui(new Ui::KDCreatePassword)
{
    KDLogLine::trace() << "KDCreatePassword::KDCreatePassword IN";
    ui->setupUi(this);
    setupLanguage(this, children());
    connect(ui->lineEditPassword, &QLineEdit::textChanged, this,
            &KDCreatePassword::checkLevelOfPassword);
    connect(ui->lineEditPasswordConfirm, &QLineEdit::textChanged, this,
            &KDCreatePassword::checkMatchPasswords);
    resetStep();
    // Kept before a name is appended, so that setChildName builds on the bare sentence and not on
    // the title of the previous child.
    baseTitle = ui->labelTitle->text();
    ui->lineEditPassword->setFocus();
    KDLogLine::trace() << "KDCreatePassword::KDCreatePassword OUT";
}

KDCreatePassword::~KDCreatePassword()
{
    delete ui;
}

void KDCreatePassword::setChildName(const QString &name)
{
    KDLogLine::trace() << "KDCreatePassword::setChildName IN";
    if (name != lastChildName) {
        resetStep();
        // The title is rich text for the bold name; the name itself is shown
        // as typed, never as markup.
        ui->labelTitle->setText(baseTitle + QStringLiteral(" <b>") + name.toHtmlEscaped()
                                + QStringLiteral("</b>"));
        lastChildName = name;
    }
    KDLogLine::trace() << "KDCreatePassword::setChildName OUT";
}

bool KDCreatePassword::isPasswordValid()
{
    // Emits as well as returns, so a caller that wants only the answer has to block this widget's
    // signals first.
    const bool valid = passwordAccepted && confirmationAccepted;
    emit enabledNextStep(valid);
    return valid;
}

void KDCreatePassword::checkLevelOfPassword(const QString &text)
{
    password = text;
    evaluatePassword();
}

void KDCreatePassword::checkMatchPasswords(const QString &text)
{
    confirmation = text;
    evaluateConfirmation();
}

void KDCreatePassword::evaluatePassword()
{
    const Rules::Result result = Rules::evaluate(password, Rules::wizardPolicy());
    passwordAccepted = result.accepted;
    ui->labelLevel->setText(KDVerdictLooks::text(result.key));
    // Uses the confirmation verdict from before this edit. With "abcd" typed over a confirmed
    // "abc", this signal may still say true; evaluateConfirmation below then sends the corrected
    // value, and the last signal counts.
    emit enabledNextStep(passwordAccepted && confirmationAccepted);
    KDVerdictLooks::setFrameColour(ui->labelBorderPassword, result.colour());
    KDVerdictLooks::setTextColour(ui->labelLevel, result.colour());
    // An empty confirmation keeps its verdict until it is typed into.
    if (!confirmation.isEmpty())
        evaluateConfirmation();
}

bool KDCreatePassword::evaluateConfirmation()
{
    confirmationAccepted
        = Rules::confirmationMatches(password, confirmation, Rules::MatchRule::NonBlank);
    const int colour = confirmationAccepted ? Rules::AcceptedColour : Rules::RefusedColour;
    ui->labelCheckPasswordConfirm->setText(
        KDLanguage::getInstance()->getCommonText(Rules::matchKey(confirmationAccepted)));
    KDVerdictLooks::setFrameColour(ui->labelBorderPasswordConfirm, colour);
    KDVerdictLooks::setTextColour(ui->labelCheckPasswordConfirm, colour);
    const bool valid = passwordAccepted && confirmationAccepted;
    emit enabledNextStep(valid);
    return valid;
}

void KDCreatePassword::resetStep()
{
    // Clearing the fields runs the evaluations; the state below overrides
    // what they leave.
    ui->lineEditPassword->clear();
    ui->lineEditPasswordConfirm->clear();
    password.clear();
    confirmation.clear();
    ui->labelLevel->clear();
    ui->labelCheckPasswordConfirm->clear();
    // Changing the flags sends no signal, so the caller of setChildName asks isPasswordValid
    // afterwards to learn the state.
    passwordAccepted = false;
    confirmationAccepted = false;
    KDVerdictLooks::setFrameColour(ui->labelBorderPassword, Rules::NeutralColour);
    KDVerdictLooks::setFrameColour(ui->labelBorderPasswordConfirm, Rules::NeutralColour);
}

void KDCreatePassword::showEvent(QShowEvent *event)
{
    // Each showing starts in the password field, with Tab leading from there to the confirmation.
    clearFocus();
    setTabOrder(ui->lineEditPassword, ui->lineEditPasswordConfirm);
    ui->lineEditPassword->setFocus(Qt::OtherFocusReason);
    QWidget::showEvent(event);
}
