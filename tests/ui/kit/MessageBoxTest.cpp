/*
 * Opens message boxes, answers them as a user would, and checks the result, the place on screen
 * and the layout. A box shown with exec() blocks its caller, so each such test first registers a
 * callback with whenModalShown, which acts on the box while it is open and closes it; the outcome
 * is read from box.result or from captured variables afterwards. The layout and markup tests need
 * no screen: setType and setMessage change the child widgets at once, and these are read directly.
 */
#include "KDMessageBox.h"
#include "KDTitleBar.h"
#include "KdTestSupport.h"
#include "KitTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { kittest::loadShippedTexts(); }

    // The search starts at the widget given, so passing the title bar instead of the whole box
    // limits it to the bar's own close button.
    static QPushButton *button(QWidget *box, const char *name)
    {
        return kdtest::child<QPushButton>(box, QLatin1String(name));
    }
    static QLabel *message(QWidget *box) { return kdtest::child<QLabel>(box, "labelMain"); }

    // Runs a question box and answers it with action once it is on screen.
    static int answer(const std::function<void(QWidget *)> &action)
    {
        KDMessageBox box(nullptr);
        box.setMessage("Question ?");
        // Type 2 offers Yes and No. The empty captions leave the stored ones in place, as these
        // tests look buttons up by name and not by text.
        box.setType(2, QString(), QString(), QString(), QString());
        // Shows that the box really was answered by action; exec() returning early would otherwise
        // leave the initial Cancel and look like a valid answer.
        bool ran = false;
        kittest::whenModalShown([&](QWidget *modal) {
            ran = true;
            action(modal);
        });
        // Blocks until action has closed the box, so the references captured above stay valid for
        // the whole call.
        box.exec();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(box.isVisible());
        return box.result;
    }
};

TEST_F(MessageBoxTest, AnswersByEveryWayOfClosing)
{
    EXPECT_EQ(answer([](QWidget *box) {
                  QTest::mouseClick(button(box, "pushButtonYes"), Qt::LeftButton);
              }),
              KDMessageBox::Yes);
    EXPECT_EQ(answer([](QWidget *box) {
                  QTest::mouseClick(button(box, "pushButtonNo"), Qt::LeftButton);
              }),
              KDMessageBox::No);
    EXPECT_EQ(answer([](QWidget *box) {
                  QTest::mouseClick(
                      button(kdtest::child<KDTitleBar>(box, "frameTitle"), "pushButtonClose"),
                      Qt::LeftButton);
              }),
              KDMessageBox::Cancel);
    EXPECT_EQ(answer([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); }),
              KDMessageBox::Cancel);
    // Closing without any answer gives the same result as Escape and the title bar's button.
    EXPECT_EQ(answer([](QWidget *box) { box->close(); }), KDMessageBox::Cancel);
    // Enter presses the first button, which is the default and holds the focus.
    EXPECT_EQ(answer([](QWidget *box) {
                  QWidget *focus = box->focusWidget();
                  EXPECT_EQ(focus, button(box, "pushButtonYes"));
                  // The check above does not stop the lambda, so a key is sent even with no focus
                  // widget, and the box still gets something to act on.
                  QTest::keyClick(focus ? focus : box, Qt::Key_Return);
              }),
              KDMessageBox::Yes);
    // Return and Enter answer the button that holds the focus.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        EXPECT_EQ(answer([key](QWidget *box) {
                      QPushButton *no = kdtest::child<QPushButton>(box, "pushButtonNo");
                      // The focus starts on Yes, so a single Tab reaches No.
                      QTest::keyClick(box, Qt::Key_Tab);
                      ASSERT_EQ(box->focusWidget(), no);
                      QTest::keyClick(no, key);
                  }),
                  KDMessageBox::No);
    }
    // Tab goes from answer to answer: the title bar's close button, drawn
    // without a focus frame, is no stop in between.
    EXPECT_EQ(answer([](QWidget *box) {
                  // Two steps make the full round, Yes to No and back to Yes. Another stop between
                  // them would leave the focus elsewhere after the second Tab.
                  QTest::keyClick(box->focusWidget(), Qt::Key_Tab);
                  QTest::keyClick(box->focusWidget(), Qt::Key_Tab);
                  EXPECT_EQ(box->focusWidget(), button(box, "pushButtonYes"));
                  QTest::keyClick(box->focusWidget(), Qt::Key_Return);
              }),
              KDMessageBox::Yes);
}

// The box belongs to a window: a window manager keeps it above that window,
// and it opens centred on what it was placed over, as that stands at exec().
TEST_F(MessageBoxTest, BelongsToItsWindowAndOpensCentredOnIt)
{
    // Without a frame, the position given to move() is also that of the contents, so the expected
    // places need no allowance for borders.
    QWidget owner(nullptr, Qt::Window | Qt::FramelessWindowHint);
    owner.setGeometry(40, 30, 600, 400);
    auto *part = new QWidget(&owner);
    part->setGeometry(300, 100, 250, 250);
    owner.show();
    owner.move(60, 50); // where a window manager might have put it since

    struct Case
    {
        QWidget *over;
        QRect expected;
    };
    // The box is 350 by 200. Over the owner it is inset by (600 - 350) / 2 = 125 and (400 - 200) /
    // 2 = 100. Over the part, which is narrower than the box, the offset is (250 - 350) / 2 = -50
    // across and (250 - 200) / 2 = 25 down, added to the part's place in the moved owner.
    for (const Case &c : {Case{&owner, QRect(60 + 125, 50 + 100, 350, 200)},
                          Case{part, QRect(60 + 300 - 50, 50 + 100 + 25, 350, 200)}}) {
        KDMessageBox box(nullptr);
        box.setType(0, QString(), QString(), QString(), QString());
        box.placeOver(c.over);
        QWindow *tie = nullptr;
        QRect shown;
        // The window handle and geometry are copied while the box is open, and compared only once
        // exec() has returned.
        kittest::whenModalShown([&](QWidget *modal) {
            tie = modal->windowHandle()->transientParent();
            shown = modal->geometry();
            modal->close();
        });
        box.exec();
        // Holds for the part as well: a child widget is no window of its own, so the box is tied
        // to the window that contains it.
        EXPECT_EQ(tie, owner.windowHandle());
        EXPECT_EQ(shown, c.expected);
        EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(box.windowType(), Qt::Dialog);
    }

    // Built without a parent or a place, it belongs to the active window.
    QApplication::setActiveWindow(&owner);
    KDMessageBox box(nullptr);
    QWindow *tie = nullptr;
    kittest::whenModalShown([&](QWidget *modal) {
        tie = modal->windowHandle()->transientParent();
        modal->close();
    });
    box.exec();
    EXPECT_EQ(tie, owner.windowHandle());
}

TEST_F(MessageBoxTest, FrameAndDefaults)
{
    KDMessageBox box(nullptr);
    // A box that nobody has answered already reads as Cancel.
    EXPECT_EQ(box.result, KDMessageBox::Cancel);
    EXPECT_EQ(box.size(), QSize(350, 200));
    EXPECT_EQ(box.windowTitle(), "Tutelio");
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(box.windowIcon().isNull());
    auto *bar = kdtest::child<KDTitleBar>(&box, "frameTitle");
    ASSERT_NE(bar, nullptr);
    // The bar leaves a one-pixel border on each side: 350 - 2 = 348.
    EXPECT_EQ(bar->geometry(), QRect(1, 1, 348, 35));
    EXPECT_EQ(button(bar, "pushButtonClose")->pos(), QPoint(298, 3));
    EXPECT_EQ(message(&box)->geometry(), QRect(10, 50, 330, 80));
}

TEST_F(MessageBoxTest, InformationLayoutHasOneCentredButton)
{
    KDMessageBox box(nullptr);
    box.setType(0, QString(), QString(), QString(), QString());
    QPushButton *yes = button(&box, "pushButtonYes");
    EXPECT_EQ(yes->text(), "OK");
    // Centred across the box: (350 - 100) / 2 = 125.
    EXPECT_EQ(yes->geometry(), QRect(125, 160, 100, 30));
    EXPECT_FALSE(yes->isHidden());
    EXPECT_TRUE(button(&box, "pushButtonNo")->isHidden());
    EXPECT_TRUE(button(&box, "pushButtonCancel")->isHidden());

    // The same button is relabelled when the type is set again, so the pointer taken above stays
    // good.
    box.setType(0, "Compris", QString(), QString(), QString());
    EXPECT_EQ(yes->text(), "Compris");
    box.setType(0, QString(), QString(), QString(), QString());
    EXPECT_EQ(yes->text(), "Compris") << "an empty caption keeps the stored one";
}

TEST_F(MessageBoxTest, QuestionLayoutCentresThePair)
{
    KDMessageBox box(nullptr);
    // The last two captions go to No and then Yes, the reverse of their order on screen.
    box.setType(2, QString(), QString(), "Non", "Oui");
    QPushButton *yes = button(&box, "pushButtonYes");
    QPushButton *no = button(&box, "pushButtonNo");
    EXPECT_EQ(yes->text(), "Oui");
    EXPECT_EQ(no->text(), "Non");
    // Two buttons of 100 with a gap of 10 are centred as one block: (350 - 210) / 2 = 70, and No
    // starts at 70 + 100 + 10 = 180.
    EXPECT_EQ(yes->geometry(), QRect(70, 160, 100, 30));
    EXPECT_EQ(no->geometry(), QRect(180, 160, 100, 30));
    EXPECT_FALSE(no->isHidden());
    EXPECT_TRUE(button(&box, "pushButtonCancel")->isHidden());

    const QString longCaption = "Annuler les modifications";
    const QFontMetrics metrics(QFont("Arial", 10));
    // A caption too wide for 100 pixels widens its button to the text plus 10. The measure uses
    // Arial 10, so it agrees with the box only while the captions are measured in that font.
    const int wide = metrics.horizontalAdvance(longCaption) + 10;
    ASSERT_GT(wide, 100);
    box.setType(2, QString(), QString(), longCaption, QString());
    // The wider pair is centred again. With wide at 160, x would be (350 - 160 - 100 - 10) / 2 =
    // 40 and No would start at 150.
    const int x = (350 - wide - 100 - 10) / 2;
    EXPECT_EQ(yes->geometry(), QRect(x, 160, 100, 30));
    EXPECT_EQ(no->geometry(), QRect(x + 110, 160, wide, 30));
    EXPECT_EQ(no->text(), longCaption);
    EXPECT_EQ(yes->text(), "Oui");
}

TEST_F(MessageBoxTest, OtherTypesStillOfferAnAnswer)
{
    KDMessageBox box(nullptr);
    // A type other than the two layouts above must still leave a button to press, or the user
    // could not answer.
    box.setType(3, QString(), QString(), QString(), QString());
    EXPECT_FALSE(button(&box, "pushButtonYes")->isHidden());
    EXPECT_EQ(button(&box, "pushButtonYes")->text(), "OK");
}

TEST_F(MessageBoxTest, MarkupReplacesTheFirstOccurrenceOnly)
{
    KDMessageBox box(nullptr);
    const struct
    {
        const char *in;
        const char *shown;
    } cases[] = {
        {"[b]Gras[bb] puis[sp]espace[p]suite", "<b>Gras</b> puis&nbsp;&nbsp;espace<p>suite"},
        {"un[p]deux[p]trois", "un<p>deux[p]trois"},
        {"[b]a[b]b[bb]c[bb]", "<b>a[b]b</b>c[bb]"},
        {"[sp][sp]", "&nbsp;&nbsp;[sp]"},
        {"sans balise", "sans balise"},
        {"", ""},
    };
    // One box takes all the messages, so each text must replace the last, and each tag is again
    // replaced once per message. In the third case the first [b] and the first [bb] turn into tags
    // while the later ones stay as typed.
    for (const auto &c : cases) {
        box.setMessage(QString::fromUtf8(c.in));
        // QLabel::text() returns the markup itself, not the text as rendered.
        EXPECT_EQ(message(&box)->text(), QString::fromUtf8(c.shown)) << c.in;
    }
}

TEST_F(MessageBoxTest, TheTitleBarsCloseButtonClosesOnce)
{
    KDMessageBox box(nullptr);
    kittest::CloseCounter counter(&box);
    // Cancel is also the initial value, so starting from Yes proves that the box sets the result
    // anew.
    box.result = KDMessageBox::Yes;
    kittest::whenModalShown([](QWidget *modal) {
        QTest::mouseClick(button(kdtest::child<KDTitleBar>(modal, "frameTitle"), "pushButtonClose"),
                          Qt::LeftButton);
    });
    box.exec();
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(box.result, KDMessageBox::Cancel);
}

TEST_F(MessageBoxTest, NoOverrideCursorRemainsAfterTheBox)
{
    {
        KDMessageBox box(nullptr);
        box.setType(2, QString(), QString(), QString(), QString());
        kittest::whenModalShown([](QWidget *modal) {
            // Hovered on the way to the click, as a user would.
            QEvent enter(QEvent::Enter);
            // Only No gets the leave event. Yes is clicked while still hovered, the case in which
            // a cursor pushed on entering would be left behind.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button(modal, "pushButtonNo"), &enter);
            QApplication::sendEvent(button(modal, "pushButtonNo"), &leave);
            QApplication::sendEvent(button(modal, "pushButtonYes"), &enter);
            EXPECT_EQ(button(modal, "pushButtonYes")->cursor().shape(), Qt::PointingHandCursor);
            QTest::mouseClick(button(modal, "pushButtonYes"), Qt::LeftButton);
        });
        box.exec();
        EXPECT_EQ(box.result, KDMessageBox::Yes);
    }
    // Checked after the inner block, once the box is destroyed; a null pointer means that the
    // application's stack of override cursors is empty.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
