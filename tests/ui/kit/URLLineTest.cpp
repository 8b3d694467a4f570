/*
 * Tests a row of an address list that can be selected, edited in place and deleted. The row sits
 * in a real list widget, because its background and its keyboard focus depend on being shown
 * there. A test selects the row, presses the edit button, types and then confirms, escapes or
 * deselects. The row reports by a signal with two flags: whether an edit is beginning, and whether
 * the text changed when it ended. Most tests compare the whole sequence of these signals with the
 * text left in the row.
 */
#include "KDPushButton.h"
#include "KDURLLine.h"
#include "KdTestSupport.h"
#include "KitTestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Signal = std::pair<bool, bool>;

// Holds one list with one row. Giving the row to the list as an item widget passes its ownership
// on, so the raw pointers are borrowed and stay valid as long as the list does.
class URLLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kittest::loadShippedTexts();
        line = new KDURLLine();
        line->setText(QStringLiteral("devoirs.example"));
        auto *item = new QListWidgetItem(&list);
        // Gives the row its space in the list. The colour test reads a pixel at x = 600, which has
        // to fall inside this width.
        item->setSizeHint(QSize(630, 20));
        list.setItemWidget(item, line);
        list.resize(660, 60);
        field = kdtest::child<QLineEdit>(line, QStringLiteral("lineEditText"));
        edit = kdtest::child<KDPushButton>(line, QStringLiteral("pushButtonEdit"));
        remove = kdtest::child<KDPushButton>(line, QStringLiteral("pushButtonDelete"));
        ASSERT_TRUE(field && edit && remove);
        list.show();
        list.activateWindow();
        // The tests check the field's focus, which a widget does not have until its window is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        // Attached last, so nothing emitted during the set-up is counted. A new spy is made for
        // each test.
        spy = std::make_unique<QSignalSpy>(line, &KDURLLine::editText);
    }

    // Turns the recorded arguments into pairs, so that a whole sequence can be compared in one
    // check, order included.
    std::vector<Signal> signalsSeen() const
    {
        std::vector<Signal> seen;
        for (const QList<QVariant> &args : *spy)
            seen.emplace_back(args.at(0).toBool(), args.at(1).toBool());
        return seen;
    }

    void typeOver(const QString &text)
    {
        // Selecting everything first makes the first key replace the old text. Otherwise the keys
        // would be inserted into it.
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    QListWidget list;
    KDURLLine *line = nullptr;
    QLineEdit *field = nullptr;
    KDPushButton *edit = nullptr;
    KDPushButton *remove = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(URLLineTest, ButtonsShowOnlyOnASelectedLine)
{
    EXPECT_FALSE(edit->isVisible());
    EXPECT_FALSE(remove->isVisible());
    // The field is disabled before and after selection: selecting shows the buttons, and pressing
    // the edit button is what opens the field.
    EXPECT_FALSE(field->isEnabled());
    line->setSelected(true);
    EXPECT_TRUE(edit->isVisible() && edit->isEnabled());
    EXPECT_TRUE(remove->isVisible() && remove->isEnabled());
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(edit->toolTip(), "Éditer");
    EXPECT_EQ(remove->toolTip(), "Supprimer");

    QSignalSpy deleted(line, &KDURLLine::deleteThis);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(deleted.count(), 1);
    // Asking for deletion uses a signal of its own. The row keeps its text and reports no edit,
    // since removing it is left to whoever listens.
    EXPECT_TRUE(spy->isEmpty());
    EXPECT_EQ(line->text(), "devoirs.example");
}

TEST_F(URLLineTest, SelectionColourReallyShows)
{
    // Taken through the list, as it shows the line: a widget's own picture
    // would have its palette filled in whatever it paints.
    QWidget *viewport = list.viewport();
    // A point of the row expressed in the viewport's coordinates, because the picture is taken of
    // the viewport.
    const QPoint gap = line->mapTo(viewport, QPoint(600, 1));
    line->setSelected(true);
    // Right of the field, between it and the buttons' images: the line's own
    // background, palette colour 17.
    EXPECT_EQ(QColor(viewport->grab().toImage().pixel(gap)), QColor(187, 226, 255));
    // The same point is read again after deselecting, which shows that the colour came from the
    // selection and not from the list.
    line->setSelected(false);
    EXPECT_NE(QColor(viewport->grab().toImage().pixel(gap)), QColor(187, 226, 255));
}

TEST_F(URLLineTest, AnEditEndsWithWhetherTheTextChanged)
{
    line->setSelected(true);
    // The same button starts an edit and confirms it. Its tooltip changes with the state, so this
    // first click has to turn it to the confirming one.
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_TRUE(line->isEditing());
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(edit->toolTip(), "Valider");
    // The second flag says nothing about the text yet, and is false when an edit starts.
    EXPECT_EQ(signalsSeen(), (std::vector<Signal>{{true, false}}));

    typeOver(QStringLiteral("encyclopedie.example"));
    EXPECT_EQ(line->text(), "encyclopedie.example") << "the text being typed";
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_FALSE(line->isEditing());
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(signalsSeen(), (std::vector<Signal>{{true, false}, {false, true}}));
    EXPECT_EQ(line->text(), "encyclopedie.example");

    // Return ends an edit too; spaces around the same text are no change.
    QTest::mouseClick(edit, Qt::LeftButton);
    // Text is compared without its outer spaces, so this counts as unchanged. The spaces are also
    // dropped from the row once the edit has ended.
    typeOver(QStringLiteral("  encyclopedie.example "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(line->isEditing());
    EXPECT_EQ(signalsSeen().back(), Signal(false, false));
    EXPECT_EQ(line->text(), "encyclopedie.example");

    // The owner refuses the new text: it rolls the line back.
    QTest::mouseClick(edit, Qt::LeftButton);
    typeOver(QStringLiteral("pas une adresse"));
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(signalsSeen().back(), Signal(false, true));
    // The edit is already over here, so the row must still remember the text from before it. That
    // memory is what lets the owner check the new text first and refuse it afterwards.
    line->cancelEditing();
    EXPECT_EQ(line->text(), "encyclopedie.example");
    // Three edits with a start and an end each make six. An owner that cancels in answer to the
    // signal is thus not called again by it.
    EXPECT_EQ(spy->count(), 6) << "cancelling says nothing";
}

TEST_F(URLLineTest, EscapeRestoresTheTextOnlyDuringAnEdit)
{
    line->setSelected(true);
    // With no edit open there is nothing to restore, so Escape changes no text and emits nothing.
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_TRUE(spy->isEmpty());
    EXPECT_EQ(line->text(), "devoirs.example");

    QTest::mouseClick(edit, Qt::LeftButton);
    typeOver(QStringLiteral("autre.example"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(line->isEditing());
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(line->text(), "devoirs.example") << "setText's text is the one to go back to";
    // Escape does report the end of the edit, with no change, so a listener told of the start also
    // hears of the end.
    EXPECT_EQ(signalsSeen(), (std::vector<Signal>{{true, false}, {false, false}}));
    EXPECT_EQ(edit->toolTip(), "Éditer");
}

TEST_F(URLLineTest, ClickingAnotherLineAbandonsTheEditSilently)
{
    line->setSelected(true);
    QTest::mouseClick(edit, Qt::LeftButton);
    typeOver(QStringLiteral("jamais.validee.example"));
    // Losing the selection ends the edit as Escape does, restoring the text and locking the field,
    // but without the closing signal.
    line->setSelected(false);
    EXPECT_FALSE(line->isEditing());
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(line->text(), "devoirs.example");
    EXPECT_EQ(spy->count(), 1) << "only the start of the edit was reported";

    // Cancelling after that finds nothing more to undo.
    line->cancelEditing();
    // The rolled-back text is now the current one, so a second cancel gives the same result and
    // can be called without checking the state first.
    EXPECT_EQ(line->text(), "devoirs.example");
}

} // namespace
