/*
 * Asks the parent's secret question and checks the answer against the stored hashes, with
 * AnswerThrottle deciding when a try is allowed. checkAnswer() makes the try and records its
 * result, while followWait() brings the field in line with the throttle and calls itself again by
 * timer until the wait is over. The page reports through answerChanged() whether there is an
 * answer that may be submitted now, which is false throughout a wait.
 */
#include "KDFPSecretQuestion.h"

#include "KDAnswerCheck.h"
#include "KDAnswerThrottle.h"
#include "KDDataManager.h"
#include "KDErrorCheckingLineEdit.h"
#include "KDHelper.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDTraceScope.h"
#include "ui_KDFPSecretQuestion.h"

#include <QShowEvent>
#include <QTextDocument>

#include <algorithm>

namespace KD {
namespace FP {

namespace {
const char kGroup[] = "KDFPSecretQuestion";
const char kEllipsis[] = "...";
// How often a running wait looks at the clock.
constexpr int64_t kWaitPollMs = 200;

QString text(const char *key)
{
    return KDLanguage::getInstance()->getText(QLatin1String(kGroup), QLatin1String(key));
}
} // namespace

SecretQuestion::SecretQuestion(QWidget *parent) : QWidget(parent), ui(new Ui::KDFPSecretQuestion)
{
    KDTraceScope trace("SecretQuestion::SecretQuestion");
    ui->setupUi(this);
    ui->imgQuestionMark->setImage(QStringLiteral(":/images/Question_Set.png"));
    // The labels' object names serve as the text keys, so renaming one in the form changes the
    // text it looks up.
    for (QLabel *label :
         {ui->labelSubtitle, ui->labelDescription, ui->labelQuestionTitle, ui->labelAnswerTitle})
        label->setText(text(label->objectName().toLatin1().constData()));
    ui->frameAnswer->setPlaceholderText(text("frameAnswer"));

    // The question is the parent's own text: shown as typed, never as markup.
    const QString question = QString::fromStdU16String(KDDataManager::instance()->getQuestion());
    const QString trimmed = question.trimmed();
    if (!trimmed.isEmpty()) {
        ui->labelQuestion->setText(elideQuestion(trimmed, ui->labelQuestion));
        ui->labelQuestion->setToolTip(Qt::convertFromPlainText(question, Qt::WhiteSpaceNormal));
        ui->labelQuestion->setStyleSheet(KDHelper::instance()->getToolTipStyleSheet());
    } else {
        ui->labelQuestion->clear();
    }
    connect(ui->frameAnswer, &KDErrorCheckingLineEdit::lineEditChanged, this,
            &SecretQuestion::onAnswerEdited);
    // One shot at a time: followWait() starts the timer again only while a wait lasts.
    waitTimer.setSingleShot(true);
    connect(&waitTimer, &QTimer::timeout, this, &SecretQuestion::followWait);
    // A wait may already be running when the page is made.
    followWait();
}

SecretQuestion::~SecretQuestion()
{
    delete ui;
}

bool SecretQuestion::isValidAnswer() const
{
    KDDataManager *manager = KDDataManager::instance();
    return AnswerCheck::matches(ui->frameAnswer->text(), manager->getAnswerHash256(),
                                manager->getAnswerHash(), manager->getAnswerSalt());
}

bool SecretQuestion::checkAnswer()
{
    KDTraceScope trace("SecretQuestion::checkAnswer");
    AnswerThrottle &throttle = AnswerThrottle::instance();
    // A try during a wait is neither compared nor recorded, so it does not count as a wrong one.
    if (throttle.remainingWaitMs() > 0) {
        followWait();
        return false;
    }
    if (isValidAnswer()) {
        throttle.recordRight();
        ui->frameAnswer->hideError();
        return true;
    }
    // Recorded before followWait(), which asks the throttle whether this try has started a wait.
    throttle.recordWrong();
    ui->frameAnswer->showError();
    followWait();
    return false;
}

bool SecretQuestion::isWaiting() const
{
    return AnswerThrottle::instance().remainingWaitMs() > 0;
}

bool SecretQuestion::hasAnswer() const
{
    // Only blanks count as no answer, though isValidAnswer() passes the text on as typed.
    return !ui->frameAnswer->text().trimmed().isEmpty();
}

void SecretQuestion::followWait()
{
    const int64_t remaining = AnswerThrottle::instance().remainingWaitMs();
    const bool waiting = remaining > 0;
    const bool wasWaiting = waitShown;
    waitShown = waiting;
    // Comes before the focus call below, as a disabled field cannot take the focus.
    ui->frameAnswer->setEnabled(!waiting);
    if (waiting) {
        emit answerChanged(false);
        // With 5000 ms left it looks again after 200, with 120 left after 120. The limit also
        // keeps the conversion to int in range.
        waitTimer.start(int(std::min(remaining, kWaitPollMs)));
        return;
    }
    waitTimer.stop();
    // Only the end of a wait shown before is announced, so a call with no wait leaves focus and
    // listeners alone.
    if (wasWaiting) {
        emit answerChanged(hasAnswer());
        if (isVisible())
            ui->frameAnswer->focusLineEdit();
    }
}

void SecretQuestion::clearAnswer()
{
    KDTraceScope trace("SecretQuestion::clearAnswer");
    ui->frameAnswer->clear();
}

QString SecretQuestion::elideQuestion(const QString &question, const QLabel *label)
{
    const QFontMetrics metrics = label->fontMetrics();
    const int width = metrics.horizontalAdvance(question);
    const int average = question.isEmpty() ? 0 : width / question.size();
    // Characters of no width (or none at all) leave nothing to measure by.
    if (width < label->width() || average <= 0)
        return question;
    const QString ellipsis = QLatin1String(kEllipsis);
    // A question of 60 characters, 600 wide, averages 10. In a label 300 wide, with "..." taking
    // 12, that gives 288 / 10 = 28, less one: 27 characters to start from.
    const int kept
        = std::max(0, (label->width() - metrics.horizontalAdvance(ellipsis)) / average - 1);
    // The average may undercount wide letters: shorten until the text fits,
    // so that the "..." is never cut by the label's edge.
    int count = kept;
    QString shown = question.left(count) + ellipsis;
    // Stops at 0 characters at the latest, which leaves "..." alone even if that is too wide.
    while (count > 0 && metrics.horizontalAdvance(shown) >= label->width())
        shown = question.left(--count) + ellipsis;
    return shown;
}

void SecretQuestion::showEvent(QShowEvent *event)
{
    followWait();
    // Needed besides followWait(), which emits nothing when no wait is running or has just ended.
    emit answerChanged(!isWaiting() && hasAnswer());
    ui->frameAnswer->focusLineEdit();
    QWidget::showEvent(event);
}

void SecretQuestion::onAnswerEdited(const QString &text)
{
    // The error belongs to the answer tried before; clearAnswer() on a filled field comes through
    // here too.
    ui->frameAnswer->hideError();
    emit answerChanged(!isWaiting() && !text.trimmed().isEmpty());
}

} // namespace FP
} // namespace KD
