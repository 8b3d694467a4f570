// The password step on its own: the strength and match texts with their
// palette colours and frames, the verdict sent to the wizard's Next button,
// the title personalised per child, and no password in the log.
#include "ChildTestSupport.h"
#include "KDCreatePassword.h"
#include "KDLineEdit.h"
#include "KDLogLine.h"
#include "KdTestSupport.h"
#include "WizardTestSupport.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Written without spaces because the style sheets are compared as exact text; another spelling of
// the same colour would fail.
const QString kAccepted = "rgb(63,180,152)";
const QString kWeak = "rgb(239,125,0)";
const QString kRefused = "rgb(228,33,33)";
const QString kNeutral = "rgb(0,0,0)";

// textStyle("labelLevel", kWeak) gives "QLabel#labelLevel{color:rgb(239,125,0);}". The object name
// in the selector limits the colour to that one label.
QString textStyle(const char *name, const QString &colour)
{
    return QStringLiteral("QLabel#%1{color:%2;}").arg(QLatin1String(name), colour);
}

// The frames are labels too, but show their colour as a background, hence the separate helper.
QString frameStyle(const char *name, const QString &colour)
{
    return QStringLiteral("QLabel#%1{background-color:%2;}").arg(QLatin1String(name), colour);
}

// Holds a fresh step for each test, with borrowed pointers to its children and one spy that
// records verdicts for the whole test. The tests read the latest verdict through nextEnabled.
class CreatePassword : public ::testing::Test
{
protected:
    void SetUp() override
    {
        childtest::prepare();
        step = std::make_unique<KDCreatePassword>();
        password = kdtest::child<KDLineEdit>(step, "lineEditPassword");
        confirm = kdtest::child<KDLineEdit>(step, "lineEditPasswordConfirm");
        level = kdtest::child<QLabel>(step, "labelLevel");
        match = kdtest::child<QLabel>(step, "labelCheckPasswordConfirm");
        passwordFrame = kdtest::child<QLabel>(step, "labelBorderPassword");
        confirmFrame = kdtest::child<QLabel>(step, "labelBorderPasswordConfirm");
        title = kdtest::child<QLabel>(step, "labelTitle");
        // Stops the test before its body when a child is not found, so the pointers need no
        // further checks.
        ASSERT_TRUE(password && confirm && level && match && passwordFrame && confirmFrame
                    && title);
        // The spy starts once the step is built, so verdicts sent during construction are not
        // recorded.
        next = std::make_unique<QSignalSpy>(step.get(), &KDCreatePassword::enabledNextStep);
    }
    // Types key by key as a user would, so the step judges the empty field and then each longer
    // beginning of the text. Checks made afterwards see the state left by the last key.
    static void retype(QLineEdit *field, const QString &text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }
    // Only the latest verdict counts, and none so far reads as disabled.
    bool nextEnabled() const { return !next->isEmpty() && next->last().at(0).toBool(); }

    std::unique_ptr<KDCreatePassword> step;
    KDLineEdit *password = nullptr, *confirm = nullptr;
    QLabel *level = nullptr, *match = nullptr, *passwordFrame = nullptr, *confirmFrame = nullptr,
           *title = nullptr;
    // Declared after the step, so it is destroyed before the object it listens to.
    std::unique_ptr<QSignalSpy> next;
};

TEST_F(CreatePassword, StartsResetWithItsTexts)
{
    EXPECT_EQ(step->objectName(), "KDCreatePassword");
    EXPECT_EQ(title->text(), QString::fromUtf8("Définir un mot de passe pour"));
    EXPECT_EQ(password->placeholderText(),
              QString::fromUtf8("Entrez votre mot de passe (4 caractères minimum)"));
    EXPECT_EQ(confirm->placeholderText(), "Confirmez votre mot de passe");
    // A label beside each field says what it holds once the placeholder is
    // gone under the typed text.
    const std::pair<const char *, KDLineEdit *> labels[]
        = {{"labelPassword", password}, {"labelPasswordConfirm", confirm}};
    for (const auto &label : labels) {
        const QLabel *shown = kdtest::child<QLabel>(step, label.first);
        EXPECT_FALSE(shown->text().isEmpty()) << label.first;
        // Equal vertical centres put the label on the line of its field, and the next check keeps
        // its right edge from running into the field.
        EXPECT_EQ(shown->geometry().center().y(), label.second->geometry().center().y());
        EXPECT_LE(shown->geometry().right(), label.second->x());
    }
    for (KDLineEdit *field : {password, confirm}) {
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_EQ(field->maxLength(), 20);
    }
    EXPECT_TRUE(level->text().isEmpty());
    EXPECT_TRUE(match->text().isEmpty());
    EXPECT_EQ(passwordFrame->styleSheet(), frameStyle("labelBorderPassword", kNeutral));
    EXPECT_EQ(confirmFrame->styleSheet(), frameStyle("labelBorderPasswordConfirm", kNeutral));
    EXPECT_FALSE(step->isPasswordValid());
    EXPECT_FALSE(nextEnabled());
}

TEST_F(CreatePassword, StrengthTextsAndColours)
{
    const QString tooShort
        = QString::fromUtf8("Le mot de passe doit contenir de 4 à 20 caractères");
    const QString incorrect = "Le mot de passe n'est pas correct.";
    // The texts change at 4, 6 and 10 characters. A space is refused with its own text whatever
    // the length: " " is also too short, yet gets the "not correct" message.
    const struct
    {
        const char *label;
        QString typed;
        QString text;
        bool accepted;
    } cases[] = {
        {"3", "abc", tooShort, false},
        {"4", "abcd", "Niveau faible", true},
        {"5", "abcde", "Niveau faible", true},
        {"6", "abcdef", "Niveau moyen", true},
        {"9", QString(9, 'x'), "Niveau moyen", true},
        {"10", QString(10, 'x'), "Niveau fort", true},
        {"20", QString(20, 'x'), "Niveau fort", true},
        {"space inside", "ab cd", incorrect, false},
        {"one space", " ", incorrect, false},
    };
    for (const auto &c : cases) {
        retype(password, c.typed);
        // Three colours cover all the texts: refused for both error messages, weak for "Niveau
        // faible", and the accepted colour for medium and strong alike.
        const QString colour = !c.accepted                 ? kRefused
                               : c.text == "Niveau faible" ? kWeak
                                                           : kAccepted;
        EXPECT_EQ(level->text(), c.text) << c.label;
        EXPECT_EQ(level->styleSheet(), textStyle("labelLevel", colour)) << c.label;
        EXPECT_EQ(passwordFrame->styleSheet(), frameStyle("labelBorderPassword", colour))
            << c.label;
        EXPECT_FALSE(nextEnabled()) << c.label; // no confirmation yet
    }
    // The 21st character is dropped by the field, so a password that is too long never reaches the
    // strength check.
    retype(password, QString(21, 'x'));
    EXPECT_EQ(password->text().size(), 20);

    // Emptied again: the strength text goes blank, the frame stays refused.
    QTest::keyClick(password, Qt::Key_Escape);
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_TRUE(level->text().isEmpty());
    // Emptying by hand is not the same as a reset: after a reset the frame is neutral, here it
    // keeps the refused colour.
    EXPECT_EQ(passwordFrame->styleSheet(), frameStyle("labelBorderPassword", kRefused));
    EXPECT_FALSE(step->isPasswordValid());
}

TEST_F(CreatePassword, ConfirmationFollowsThePassword)
{
    // Typed first, the confirmation is judged again on every later change of
    // the password.
    QTest::keyClicks(confirm, "abcd");
    EXPECT_EQ(match->text(), "Le mot de passe et sa confirmation ne sont pas identiques");
    EXPECT_EQ(match->styleSheet(), textStyle("labelCheckPasswordConfirm", kRefused));
    // "abc" is both too short and different from "abcd"; the next key settles both at once and
    // enables Next.
    QTest::keyClicks(password, "abc");
    EXPECT_FALSE(nextEnabled());
    QTest::keyClicks(password, "d");
    EXPECT_TRUE(nextEnabled());
    EXPECT_EQ(match->text(), QString::fromUtf8("Validé"));
    EXPECT_EQ(match->styleSheet(), textStyle("labelCheckPasswordConfirm", kAccepted));
    EXPECT_EQ(confirmFrame->styleSheet(), frameStyle("labelBorderPasswordConfirm", kAccepted));
    EXPECT_TRUE(step->isPasswordValid());
    EXPECT_EQ(step->getPassword(), "abcd");

    // "abcde" is acceptable as a password, so it is the confirmation, still "abcd", that disables
    // Next and turns its frame to refused.
    QTest::keyClicks(password, "e");
    EXPECT_FALSE(nextEnabled());
    EXPECT_EQ(confirmFrame->styleSheet(), frameStyle("labelBorderPasswordConfirm", kRefused));

    // The password goes back to "abcd" first, so the next mismatch comes from the letter case
    // alone.
    retype(password, "abcd");
    retype(confirm, "abcD"); // letter case counts
    EXPECT_EQ(match->text(), "Le mot de passe et sa confirmation ne sont pas identiques");
    EXPECT_FALSE(step->isPasswordValid());

    retype(confirm, "abcd");
    EXPECT_TRUE(nextEnabled());
    QTest::keyClick(confirm, Qt::Key_Escape); // a line edit of the kit empties on Escape
    EXPECT_TRUE(confirm->text().isEmpty());
    EXPECT_EQ(match->text(), "Le mot de passe et sa confirmation ne sont pas identiques");
    EXPECT_FALSE(nextEnabled());
}

TEST_F(CreatePassword, MatchedButRefusedPasswordsKeepNextDisabled)
{
    // The two judgements are separate: the match text compares the fields only, while Next and
    // isPasswordValid also need a password that passes the strength rules.
    QTest::keyClicks(password, "ab cd");
    QTest::keyClicks(confirm, "ab cd");
    EXPECT_EQ(match->text(), QString::fromUtf8("Validé"));
    EXPECT_EQ(match->styleSheet(), textStyle("labelCheckPasswordConfirm", kAccepted));
    EXPECT_FALSE(nextEnabled());
    EXPECT_FALSE(step->isPasswordValid());

    // No-break spaces pass the password rules but no confirmation of blanks
    // is accepted.
    const QString blanks(4, QChar(0x00a0));
    password->setText(blanks);
    confirm->setText(blanks);
    EXPECT_EQ(level->text(), "Niveau faible");
    EXPECT_EQ(match->text(), "Le mot de passe et sa confirmation ne sont pas identiques");
    EXPECT_FALSE(step->isPasswordValid());
}

TEST_F(CreatePassword, ChildNameKeepsOrClearsWhatWasTyped)
{
    step->setChildName("Mia");
    EXPECT_EQ(title->text(), QString::fromUtf8("Définir un mot de passe pour <b>Mia</b>"));
    QTest::keyClicks(password, "abcd");
    QTest::keyClicks(confirm, "abcd");
    // The same name again must not cost the user what was typed, as when going back and forth in
    // the wizard.
    step->setChildName("Mia");
    EXPECT_EQ(password->text(), "abcd");
    EXPECT_TRUE(step->isPasswordValid());

    // A different name drops both entries and puts texts and frames back to their starting state,
    // so one child's password is not carried over to another.
    step->setChildName("<i>Léo</i>");
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_TRUE(confirm->text().isEmpty());
    EXPECT_TRUE(step->getPassword().isEmpty());
    EXPECT_TRUE(level->text().isEmpty());
    EXPECT_TRUE(match->text().isEmpty());
    EXPECT_EQ(passwordFrame->styleSheet(), frameStyle("labelBorderPassword", kNeutral));
    EXPECT_EQ(confirmFrame->styleSheet(), frameStyle("labelBorderPasswordConfirm", kNeutral));
    EXPECT_FALSE(step->isPasswordValid());
    // The name is shown as typed, not read as markup.
    EXPECT_EQ(title->text(), QString::fromUtf8("Définir un mot de passe pour "
                                               "<b>&lt;i&gt;Léo&lt;/i&gt;</b>"));
}

TEST_F(CreatePassword, ShowingTheStepFocusesThePassword)
{
    step->show();
    // Read from the step and not from the application, so it holds even if the window never
    // becomes active.
    EXPECT_EQ(step->focusWidget(), password);
    EXPECT_EQ(wizardtest::nextTabStop(password), confirm);
}

TEST_F(CreatePassword, PasswordsStayOutOfTheLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("UI.txt");
    {
        // The inner scope ends the capture before the file is opened for reading below.
        kdtest::LogCapture capture(path);
        step->setChildName("Mia");
        // A distinctive text that would not turn up in the log by chance, and five characters long
        // so that it is accepted.
        QTest::keyClicks(password, "Zq7wK");
        QTest::keyClicks(confirm, "Zq7wK");
        step->show();
        // Makes sure the password really was typed and accepted; otherwise its absence from the
        // log would prove nothing.
        ASSERT_TRUE(step->isPasswordValid());
        KDLogLine::trace() << "end of test";
    }
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Shows that the step's own traces reached the file. With an empty log the check after this
    // one would pass for the wrong reason.
    EXPECT_TRUE(text.contains("KDCreatePassword::setChildName IN"));
    EXPECT_FALSE(text.contains("Zq7wK"));
}

} // namespace
