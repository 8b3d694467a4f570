/*
 * Keeps a copy of both typed passwords, grades them on each text change and reports through
 * passwordValid() whether they may be used. A password edit runs evaluatePassword() and then
 * evaluateConfirmation(); a confirmation edit runs the second alone. The emitted value comes from
 * verdict(), which reads the copies and flags the slots have stored, so a slot stores first and
 * evaluates afterwards.
 */
#include "KDNewPassword.h"

#include "KDLanguage.h"
#include "KDPasswordRules.h"
#include "KDStyle.h"
#include "KDTraceScope.h"
#include "KDVerdictLooks.h"
#include "ui_KDNewPassword.h"

#include <QShowEvent>

using Rules = KDPasswordRules;

KDNewPassword::KDNewPassword(QWidget *parent) : QWidget(parent), ui(new Ui::KDNewPassword)
{
    KDTraceScope trace("KDNewPassword::KDNewPassword");
    ui->setupUi(this);
    setupLanguage(this, children());
    connect(ui->lineEditPassword, &QLineEdit::textChanged, this, &KDNewPassword::changedPassword);
    connect(ui->lineEditPasswordConfirm, &QLineEdit::textChanged, this,
            &KDNewPassword::changedConfirmPassword);
    // Hidden until the first edit: evaluateConfirmation() shows both frames, whichever field
    // changed.
    ui->labelBorderPassword->hide();
    ui->labelBorderPasswordConfirm->hide();
}

KDNewPassword::~KDNewPassword()
{
    wipe(password);
    wipe(confirmation);
    delete ui;
}

QString KDNewPassword::getPassword() const
{
    return password;
}

void KDNewPassword::setFieldsDisabled(bool disabled)
{
    KDTraceScope trace("KDNewPassword::setFieldsDisabled");
    ui->lineEditPassword->setEnabled(!disabled);
    ui->lineEditPasswordConfirm->setEnabled(!disabled);
}

void KDNewPassword::resetFields()
{
    KDTraceScope trace("KDNewPassword::resetFields");
    // Clearing the fields runs the evaluations; the state is set afterwards
    // so that nothing of them remains.
    ui->lineEditPassword->clear();
    ui->lineEditPasswordConfirm->clear();
    // A field that was already empty emits no textChanged when cleared, so the copies and flags
    // are reset by hand instead of being left to the slots.
    wipe(password);
    wipe(confirmation);
    passwordAccepted = false;
    confirmationLongEnough = false;
    ui->labelBorderPassword->hide();
    ui->labelBorderPasswordConfirm->hide();
    ui->labelLevel->clear();
    ui->labelCheckPasswordConfirm->clear();
}

void KDNewPassword::setColors(int textColor, int backgroundColor)
{
    KDTraceScope trace("KDNewPassword::setColors");
    // The rule has no selector, so Qt applies it to the page's child widgets as well.
    setStyleSheet(QStringLiteral("color:") + KD::paletteText(textColor)
                  + QStringLiteral(";background-color:") + KD::paletteText(backgroundColor)
                  + QStringLiteral(";"));
}

void KDNewPassword::changedPassword(const QString &text)
{
    password = text;
    evaluatePassword();
}

void KDNewPassword::changedConfirmPassword(const QString &text)
{
    confirmation = text;
    confirmationLongEnough = text.size() >= Rules::MinimumLength;
    evaluateConfirmation();
}

void KDNewPassword::showEvent(QShowEvent *event)
{
    // Repeated at each showing, so a listener learns the state even when nothing was typed since
    // the page was last seen.
    emit passwordValid(verdict());
    QWidget::showEvent(event);
}

void KDNewPassword::evaluatePassword()
{
    const Rules::Result result = Rules::evaluate(password, Rules::newPasswordPolicy());
    passwordAccepted = result.accepted;
    ui->labelLevel->setText(KDVerdictLooks::text(result.key));
    KDVerdictLooks::setTextColour(ui->labelLevel, result.colour());
    KDVerdictLooks::setFrameColour(ui->labelBorderPassword, result.colour());
    // An edited password can break or restore a match, so the confirmation is judged again and the
    // signal goes out from there.
    evaluateConfirmation();
}

// The shown match and the returned verdict can differ: two equal texts that the password policy
// refuses may show as matching while false is emitted.
bool KDNewPassword::evaluateConfirmation()
{
    const bool matches
        = Rules::confirmationMatches(password, confirmation, Rules::MatchRule::NonEmpty);
    const int colour = matches ? Rules::AcceptedColour : Rules::RefusedColour;
    ui->labelCheckPasswordConfirm->setText(
        KDLanguage::getInstance()->getCommonText(Rules::matchKey(matches)));
    KDVerdictLooks::setTextColour(ui->labelCheckPasswordConfirm, colour);
    KDVerdictLooks::setFrameColour(ui->labelBorderPasswordConfirm, colour);
    ui->labelBorderPassword->show();
    ui->labelBorderPasswordConfirm->show();
    const bool valid = verdict();
    emit passwordValid(valid);
    return valid;
}

bool KDNewPassword::verdict() const
{
    return passwordAccepted && confirmationLongEnough && password == confirmation;
}

void KDNewPassword::wipe(QString &text)
{
    text.fill(QLatin1Char('0'));
    text.clear();
}
