// The secret question page against the service simulator: the answer checked
// against the hash forms the service keeps (vectors computed apart from the
// program), the field's error, Next's signal, and the question shown as the
// parent typed it. The answers are compared, never printed.
#include "KDErrorCheckingLineEdit.h"
#include "KDFPSecretQuestion.h"
#include "KdTestSupport.h"
#include "RecoveryTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

namespace {

using KD::FP::SecretQuestion;

class SecretQuestionPage : public recoverytest::RecoveryTest
{
protected:
    void build()
    {
        page = std::make_unique<SecretQuestion>();
        field = kdtest::child<KDErrorCheckingLineEdit>(page, "frameAnswer");
        ASSERT_TRUE(field);
        edit = kdtest::child<QLineEdit>(field, "lineEdit");
        error = kdtest::child<QLabel>(field, "labelError");
        question = kdtest::child<QLabel>(page, "labelQuestion");
    }
    void type(const QString &text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    std::unique_ptr<SecretQuestion> page;
    KDErrorCheckingLineEdit *field = nullptr;
    QLineEdit *edit = nullptr;
    QLabel *error = nullptr;
    QLabel *question = nullptr;
};

TEST_F(SecretQuestionPage, AnswerCheckedAgainstTheServicesHashes)
{
    setParent(u"Nom du chien ?", u"Rex", u"parent@example.org");
    build();
    QSignalSpy changed(page.get(), &SecretQuestion::answerChanged);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    EXPECT_EQ(changed.takeFirst().at(0).toBool(), false) << "showing reports an empty answer";
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(question->text(), QStringLiteral("Nom du chien ?"));
    EXPECT_EQ(edit->placeholderText(),
              QStringLiteral("Saisissez votre réponse à la question secrète"));

    type(QStringLiteral("   "));
    EXPECT_EQ(changed.last().at(0).toBool(), false) << "blanks alone keep Next disabled";

    type(QStringLiteral("rex"));
    EXPECT_EQ(changed.last().at(0).toBool(), true);
    EXPECT_FALSE(page->checkAnswer());
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), childtest::common("ids_incorrectAnswer"));
    EXPECT_TRUE(edit->styleSheet().contains(QStringLiteral("rgb(228,33,33)")));
    EXPECT_TRUE(edit->text() == QStringLiteral("rex")) << "a refused answer stays";

    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_TRUE(error->isHidden()) << "the next edit hides the error";
    EXPECT_TRUE(edit->styleSheet().contains(QStringLiteral("rgb(135,135,134)")));

    type(QStringLiteral("Rex"));
    EXPECT_TRUE(page->checkAnswer());
    EXPECT_TRUE(error->isHidden());

    // Coming back shows Next enabled for the answer still typed; a return
    // through the method choice finds it cleared.
    page->hide();
    changed.clear();
    page->show();
    EXPECT_EQ(changed.takeFirst().at(0).toBool(), true);
    page->clearAnswer();
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(changed.last().at(0).toBool(), false);

    const QByteArray written = log();
    EXPECT_TRUE(written.contains("Answer hash 256 is not empty"));
    EXPECT_TRUE(written.contains("Answer not match"));
    EXPECT_TRUE(written.contains("Answer is match"));
    EXPECT_FALSE(written.contains("Rex")) << "the answer is never logged";
    EXPECT_FALSE(written.contains("rex"));
}

TEST_F(SecretQuestionPage, NoStoredHashRefusesEveryAnswer)
{
    setParent(u"Nom du chien ?", u"", u"");
    build();
    type(QStringLiteral("Rex"));
    EXPECT_FALSE(page->checkAnswer());
    EXPECT_FALSE(error->isHidden());
}

TEST_F(SecretQuestionPage, QuestionShownAsPlainTextAndShortenedToItsLabel)
{
    const std::u16string longQuestion
        = u"  <b>Quel est le nom de la rue où vous avez grandi &amp; joué ?</b>  ";
    setParent(longQuestion, u"Rex", u"");
    build();
    const QString whole = QString::fromStdU16String(longQuestion);
    EXPECT_EQ(question->textFormat(), Qt::PlainText);
    EXPECT_TRUE(question->text().endsWith(QStringLiteral("...")));
    EXPECT_TRUE(whole.trimmed().startsWith(question->text().chopped(3)));
    EXPECT_LT(question->fontMetrics().horizontalAdvance(question->text()), question->width());
    // The tool tip holds the whole question, as text and not as markup.
    QTextDocument tip;
    tip.setHtml(question->toolTip());
    EXPECT_EQ(tip.toPlainText().trimmed(), whole.trimmed());

    setParent(u"   ", u"Rex", u"");
    build();
    EXPECT_EQ(question->text(), QString());

    // A question of everyday length is read whole, as wide as its answer.
    setParent(u"Nom de votre premier animal ?", u"Rex", u"");
    build();
    EXPECT_EQ(question->text(), QStringLiteral("Nom de votre premier animal ?"));
    EXPECT_EQ(question->width(), kdtest::child<QWidget>(page, "frameAnswer")->width());
}

TEST(SecretQuestionElision, CharactersOfNoWidthLeaveTheQuestionWhole)
{
    QLabel label;
    label.resize(2, 20);
    // Wider than the label, yet narrower than its count of characters: no
    // average width to divide by.
    const QString question = QStringLiteral("i") + QString(40, QChar(0x200B));
    ASSERT_GE(label.fontMetrics().horizontalAdvance(question), label.width());
    ASSERT_LT(label.fontMetrics().horizontalAdvance(question), question.size());
    EXPECT_EQ(SecretQuestion::elideQuestion(question, &label), question);
}

// A child guessing the answer: after five wrong answers the next try waits,
// even on a page built anew (a dialog closed and opened again).
TEST_F(SecretQuestionPage, TheRightAnswerAfterFiveWrongOnesWaits)
{
    setParent(u"Nom du chien ?", u"Rex", u"");
    build();
    for (int i = 1; i <= 5; ++i) {
        edit->setText(QStringLiteral("faux%1").arg(i));
        EXPECT_FALSE(page->checkAnswer()) << "wrong answer " << i;
    }
    build();
    edit->setText(QStringLiteral("Rex"));
    EXPECT_FALSE(page->checkAnswer()) << "the sixth try, at once";
}

// The wait after five wrong answers: the field is disabled and Next with it,
// a try meanwhile is refused unseen, and the wait ends by the clock.
TEST_F(SecretQuestionPage, WaitDisablesTheFieldUntilTheClockLetsItGo)
{
    int64_t now = 1000000;
    KD::setGuessClock([&now] { return now; });
    setParent(u"Nom du chien ?", u"Rex", u"");
    build();
    QSignalSpy changed(page.get(), &SecretQuestion::answerChanged);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    for (int i = 1; i <= 5; ++i) {
        type(QStringLiteral("faux%1").arg(i));
        EXPECT_FALSE(page->checkAnswer());
    }
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_GT(KD::AnswerThrottle::instance().remainingWaitMs(), 0);
    EXPECT_EQ(changed.last().at(0).toBool(), false) << "Next is disabled while the page waits";
    EXPECT_FALSE(error->isHidden()) << "the last answer's error stays";

    edit->setText(QStringLiteral("Rex"));
    EXPECT_EQ(changed.last().at(0).toBool(), false);
    EXPECT_FALSE(page->checkAnswer()) << "a try while waiting";
    EXPECT_EQ(KD::AnswerThrottle::instance().wrongAnswers(), 5) << "and it was not counted";

    // A page built anew waits just the same.
    build();
    EXPECT_FALSE(edit->isEnabled());
    page->show();
    now += 999;
    QTest::qWait(300);
    EXPECT_FALSE(edit->isEnabled());
    now += 1;
    EXPECT_TRUE(QTest::qWaitFor([this] { return edit->isEnabled(); }, 2000));
    edit->setText(QStringLiteral("Rex"));
    EXPECT_TRUE(page->checkAnswer());
    EXPECT_EQ(KD::AnswerThrottle::instance().wrongAnswers(), 0);
}

} // namespace
