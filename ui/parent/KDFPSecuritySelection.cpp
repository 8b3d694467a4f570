/*
 * Lets the parent pick one of two proofs and remembers the pick. A click on either picture button
 * or on its text ends in choose(), which redraws both images, stores the method and then emits
 * selectedOption. KDForgotPassword enables Next on that signal and reads isEmailSelected() when
 * Next is pressed, so the method has to be stored before the signal goes out.
 */
#include "KDFPSecuritySelection.h"

#include "KDFPRunningFlag.h"
#include "KDLabel.h"
#include "KDLanguage.h"
#include "KDTraceScope.h"
#include "ui_KDFPSecuritySelection.h"

#include <QShowEvent>

namespace KD {
namespace FP {

namespace {
const char kGroup[] = "KDFPSecuritySelection";
const char kMailUnchecked[] = ":/images/Envelop_UnCheck.png";
const char kMailSet[] = ":/images/Envelop_Set.png";
const char kQuestionUnchecked[] = ":/images/Question_UnCheck.png";
const char kQuestionSet[] = ":/images/Question_Set.png";

} // namespace

SecuritySelection::SecuritySelection(QWidget *parent)
    : QWidget(parent), ui(new Ui::KDFPSecuritySelection)
{
    KDTraceScope trace("SecuritySelection::SecuritySelection");
    ui->setupUi(this);
    KDLanguage *language = KDLanguage::getInstance();
    for (QLabel *label :
         {static_cast<QLabel *>(ui->labelInformation), static_cast<QLabel *>(ui->labelMailText),
          static_cast<QLabel *>(ui->labelQuestionText)})
        label->setText(language->getText(QLatin1String(kGroup), label->objectName()));
    showImages(kMailUnchecked, kQuestionUnchecked);
    connect(ui->labelMailText, &KDLabel::clicked, this, &SecuritySelection::selectEmailMethod);
    connect(ui->labelQuestionText, &KDLabel::clicked, this,
            &SecuritySelection::selectQuestionAnswerMethod);
}

SecuritySelection::~SecuritySelection()
{
    delete ui;
}

// False both for the secret question and before anything is chosen; the dialog can read it as
// "question" because Next stays disabled until selectedOption arrives.
bool SecuritySelection::isEmailSelected() const
{
    return emailSelected;
}

void SecuritySelection::selectEmailMethod(QPoint /*position*/)
{
    KDTraceScope trace("SecuritySelection::selectEmailMethod");
    choose(true);
}

void SecuritySelection::selectQuestionAnswerMethod(QPoint /*position*/)
{
    KDTraceScope trace("SecuritySelection::selectQuestionAnswerMethod");
    choose(false);
}

void SecuritySelection::on_pushButtonMail_clicked()
{
    KDTraceScope trace("SecuritySelection::on_pushButtonMail_clicked");
    // Drops a click that arrives while choose() is still inside a slot of selectedOption, say one
    // that runs the event loop.
    if (mailClickRunning)
        return;
    RunningFlag running(mailClickRunning);
    choose(true);
}

void SecuritySelection::on_pushButtonQuestion_clicked()
{
    KDTraceScope trace("SecuritySelection::on_pushButtonQuestion_clicked");
    if (questionClickRunning)
        return;
    RunningFlag running(questionClickRunning);
    choose(false);
}

void SecuritySelection::showEvent(QShowEvent *event)
{
    // The dialog disables Next just before it shows a page, so a choice kept from an earlier visit
    // is reported again here; otherwise Next would stay disabled with a method visibly chosen.
    if (optionChosen)
        emit selectedOption(true);
    QWidget::showEvent(event);
}

void SecuritySelection::choose(bool email)
{
    optionChosen = true;
    showImages(email ? kMailSet : kMailUnchecked, email ? kQuestionUnchecked : kQuestionSet);
    emailSelected = email;
    emit selectedOption(true);
}

// The rules find the buttons by object name, so renaming a widget in the form would lose its
// image.
void SecuritySelection::showImages(const char *mailImage, const char *questionImage)
{
    ui->pushButtonMail->setStyleSheet(
        QStringLiteral("KDPushButton#pushButtonMail{border:none; background-image:url(%1);}")
            .arg(QLatin1String(mailImage)));
    ui->pushButtonQuestion->setStyleSheet(
        QStringLiteral("KDPushButton#pushButtonQuestion{border:none; background-image:url(%1);}")
            .arg(QLatin1String(questionImage)));
}

} // namespace FP
} // namespace KD
