// The name and birth-year step on its own: the years offered, the verdict
// that drives the wizard's Next button, the error shown for a refused name,
// the suggestion signal on every year, and the popup that ignores the right
// mouse button.
#include "ChildTestSupport.h"
#include "KDAccountCreation.h"
#include "KdTestSupport.h"
#include "WizardTestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a freshly built step. The raw pointers are borrowed from it and found by object
// name, so they stay good only as long as the step lives and a renamed child stops the test in
// SetUp.
class AccountCreation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        childtest::prepare();
        step = std::make_unique<KDAccountCreation>();
        field = kdtest::child<QLineEdit>(step, "lineEditName");
        combo = kdtest::child<QComboBox>(step, "comboBoxYearSelection");
        error = kdtest::child<QLabel>(step, "labelLevelName");
        frame = kdtest::child<QLabel>(step, "labelBorderName");
        // A fatal failure in SetUp keeps the test body from running, which is why the tests use
        // these pointers without checking them again.
        ASSERT_TRUE(field && combo && error && frame);
    }
    // The verdict the step sends after typing `text` into an emptied field.
    bool verdictAfterTyping(const QString &text)
    {
        // The field is emptied before the spy exists, so the verdict on the empty name is not
        // recorded. Keys arrive one at a time and can each bring a verdict; the last one judges
        // the whole text. No verdict at all counts as a refusal.
        field->clear();
        QSignalSpy verdicts(step.get(), &KDAccountCreation::profileIsSet);
        QTest::keyClicks(field, text);
        return !verdicts.isEmpty() && verdicts.last().at(0).toBool();
    }

    std::unique_ptr<KDAccountCreation> step;
    QLineEdit *field = nullptr;
    QComboBox *combo = nullptr;
    QLabel *error = nullptr;
    QLabel *frame = nullptr;
    // Read once per fixture, so all the expected years within a test are counted from the same
    // value.
    const int year = QDate::currentDate().year();
};

TEST_F(AccountCreation, OffersNineteenYearsAndStartsAtThirteen)
{
    ASSERT_EQ(combo->count(), 19);
    // The list runs from the oldest year to the current one: row 0 is year - 18, row 5 is year -
    // 13 and row 18 is the year itself.
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_EQ(combo->itemText(i).toInt(), year - 18 + i) << i;
    EXPECT_EQ(combo->currentIndex(), 5);
    EXPECT_EQ(step->getBirthYear(), year - 13);
    // Measured against a plain combo box rather than a fixed number, so the test states only the
    // three extra rows.
    EXPECT_EQ(combo->maxVisibleItems(), QComboBox().maxVisibleItems() + 3);
    EXPECT_EQ(step->objectName(), "KDAccountCreation");
    EXPECT_EQ(step->size(), QSize(400, 370));
}

TEST_F(AccountCreation, TextsAndStartState)
{
    EXPECT_EQ(kdtest::child<QLabel>(step, "labelAskName")->text(),
              QString::fromUtf8("Comment s'appelle l'utilisateur à protéger ?"));
    EXPECT_EQ(kdtest::child<QLabel>(step, "labelAskYear")->text(),
              "Quelle est son année de naissance ?");
    EXPECT_EQ(field->placeholderText(), "Entrez un nom");
    EXPECT_EQ(field->maxLength(), 20);
    EXPECT_TRUE(error->text().isEmpty());
    EXPECT_TRUE(frame->text().isEmpty());
    EXPECT_TRUE(error->isHidden());
    EXPECT_TRUE(frame->isHidden());
    EXPECT_TRUE(step->getName().isEmpty());
    EXPECT_FALSE(step->isProfileValid());
}

TEST_F(AccountCreation, NameVerdict)
{
    // At least two characters must remain after trimming. The placeholder's own text is refused as
    // a name, whatever its letter case and even inside a longer text.
    const struct
    {
        QString typed;
        bool valid;
    } cases[] = {
        {"A", false},
        {"Ab", true},
        {"  A  ", false}, // trimmed to one character
        {"  Ab ", true},
        {"Entrez un nom", false},
        {"xENTREZ UN NOMx", false},
        {"Petit_Chat", true}, // the character set is the wizard's test on Next
        {QString(20, 'a'), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(verdictAfterTyping(c.typed), c.valid) << c.typed.toStdString();

    // The field drops the 21st key, so an overlong name is cut while typing and not refused
    // afterwards.
    field->clear();
    QTest::keyClicks(field, QString(21, 'b'));
    EXPECT_EQ(field->text(), QString(20, 'b'));

    // getName returns the trimmed name, not the raw content of the field.
    field->clear();
    QTest::keyClicks(field, "  Ab  ");
    EXPECT_EQ(step->getName(), "Ab");
}

TEST_F(AccountCreation, SetNameWritesBackTheAcceptedName)
{
    QTest::keyClicks(field, "  Petit   Chat ");
    // The spy starts after the typing, so the verdict checked below can only come from setName.
    // The name replaces the typed text, runs of spaces included, and is judged like any other
    // edit.
    QSignalSpy verdicts(step.get(), &KDAccountCreation::profileIsSet);
    step->setName("Petit Chat");
    EXPECT_EQ(field->text(), "Petit Chat");
    EXPECT_EQ(step->getName(), "Petit Chat");
    ASSERT_FALSE(verdicts.isEmpty());
    EXPECT_TRUE(verdicts.last().at(0).toBool());
}

TEST_F(AccountCreation, AnyEditHidesTheError)
{
    QTest::keyClicks(field, "Salon");
    // isVisible is true only when the parents are shown too, so the step must be on screen before
    // the error can be checked this way.
    step->show();
    step->showError(QString::fromUtf8("Ce nom existe déjà"));
    EXPECT_EQ(error->text(), QString::fromUtf8("Ce nom existe déjà"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(error->styleSheet().contains("color:rgb(228,33,33)"));
    EXPECT_TRUE(frame->styleSheet().contains("background-color:rgb(228,33,33)"));
    // The frame lies behind the field, two pixels larger on every side.
    EXPECT_EQ(frame->geometry(), field->geometry().adjusted(-2, -2, 2, 2));

    // Backspace leaves "Salo", a name as valid as "Salon": the edit itself hides the error, not a
    // change of verdict.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(error->isVisible());
    EXPECT_FALSE(frame->isVisible());

    // The same two labels must also go when hideError is called directly, with no edit.
    step->showError("x");
    step->hideError();
    EXPECT_FALSE(error->isVisible());
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(AccountCreation, EveryYearAsksForASuggestion)
{
    // With a valid name typed first, the verdicts below depend on the year alone.
    QTest::keyClicks(field, "Mia");
    QSignalSpy verdicts(step.get(), &KDAccountCreation::profileIsSet);
    QSignalSpy suggestions(step.get(), &KDAccountCreation::profileLevelSuggested);
    // Row 17 is year - 18 + 17, that is year - 1. One change of row must give exactly one
    // suggestion and one verdict.
    combo->setCurrentIndex(17);
    EXPECT_EQ(step->getBirthYear(), year - 1);
    EXPECT_EQ(suggestions.count(), 1);
    ASSERT_EQ(verdicts.count(), 1);
    EXPECT_TRUE(verdicts.last().at(0).toBool());
    combo->setCurrentIndex(0);
    EXPECT_EQ(step->getBirthYear(), year - 18);
    EXPECT_EQ(suggestions.count(), 2);
    EXPECT_TRUE(step->isProfileValid()); // the oldest year offered still counts

    // A suggestion can be asked for without touching the list; the selected year must stay as it
    // was.
    step->requestLevelSuggestion();
    EXPECT_EQ(suggestions.count(), 3);
    EXPECT_EQ(step->getBirthYear(), year - 18);
}

TEST_F(AccountCreation, ShowingTheStepSendsItsVerdictAgain)
{
    QTest::keyClicks(field, "Mia");
    // The name is already typed when the spy starts, so the single verdict counted comes from
    // showing the step.
    QSignalSpy verdicts(step.get(), &KDAccountCreation::profileIsSet);
    step->show();
    ASSERT_EQ(verdicts.count(), 1);
    EXPECT_TRUE(verdicts.last().at(0).toBool());
    // focusWidget names the child that last took the focus inside the step, so the check does not
    // need the window to be active.
    EXPECT_EQ(step->focusWidget(), field);
    EXPECT_EQ(wizardtest::nextTabStop(field), combo);

    step->hide();
    // Clearing while hidden still sends a verdict, the second; showing again sends the third, now
    // false because the name is empty.
    field->clear();
    step->show();
    ASSERT_EQ(verdicts.count(), 3); // the clearing, then the showing
    EXPECT_FALSE(verdicts.last().at(0).toBool());
}

// Notes the mouse releases that get past the filters in front of it.
class ReleaseProbe : public QObject
{
public:
    // Buttons in the order their releases arrived.
    QList<Qt::MouseButton> seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            seen << static_cast<QMouseEvent *>(event)->button();
        // Returning false lets the event go on to the next filter and to the list itself, so the
        // probe only watches.
        return false;
    }
};

TEST_F(AccountCreation, PopupIgnoresTheRightButton)
{
    // The list and its scroll bar are widgets of their own, so the policy has to be set on each
    // and not only on the combo box.
    for (QWidget *w : {static_cast<QWidget *>(combo), static_cast<QWidget *>(combo->view()),
                       static_cast<QWidget *>(combo->view()->verticalScrollBar())})
        EXPECT_EQ(w->contextMenuPolicy(), Qt::NoContextMenu);
    step->show();
    combo->showPopup();
    // Item views receive their mouse events on the viewport, so the filters and the events sent
    // below must go there and not to the view.
    QWidget *viewport = combo->view()->viewport();
    // The probe sits between the step's filter and the list's own handling
    // (the filter installed last runs first).
    ReleaseProbe probe;
    viewport->installEventFilter(&probe);
    // Qt moves a filter that is already installed to the front, so this line puts the step ahead
    // of the probe whether or not it was there before.
    viewport->installEventFilter(step.get());
    // visualRect is in viewport coordinates, the ones a mouse event sent to the viewport needs.
    const QPoint onItem = combo->view()->visualRect(combo->model()->index(2, 0)).center();
    for (Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
        // The held buttons are given as none, since a release reports the state after the button
        // has gone up. sendEvent delivers at once and does not take ownership, so an event on the
        // stack will do.
        QMouseEvent release(QEvent::MouseButtonRelease, onItem, viewport->mapToGlobal(onItem),
                            button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }
    // The right button was sent first and is missing here, so the step's filter stopped it; the
    // left one went through.
    EXPECT_EQ(probe.seen, QList<Qt::MouseButton>{Qt::LeftButton});
}

} // namespace
