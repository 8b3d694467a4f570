/*
 * Sends mouse events to a title bar inside a frameless window and checks how the window moves,
 * which signals the bar emits and where its parts are laid out. Dragging needs three things
 * together: a window given to the bar, the bar made movable, and a press on it that has not been
 * released. Double clicks need the window but not the movable setting. The events are built by
 * hand so that their local and global positions are exact. Maximising and closing are only
 * announced by signals, and the window itself stays as it is.
 */
#include "KDTitleBar.h"
#include "KdTestSupport.h"
#include "KitTestSupport.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A frameless window with its bar one pixel inside the border, as the
// program's dialogs place it.
class TitleBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the window is shown, because changing the flags of a visible widget hides it.
        // With no frame, its position and the place of its contents are the same point, so the
        // tests can compare exact coordinates.
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window.resize(350, 200);
        window.move(100, 100);
        bar = new KDTitleBar(&window);
        bar->setObjectName("frameTitle");
        // One pixel is left free on each side: 350 - 2 = 348. The layout tests rely on this
        // starting width.
        bar->setGeometry(1, 1, 348, 35);
        window.show();
    }

    // Presses at a point of the bar, then drags the pointer by delta in ten
    // steps, each event carrying the pointer's place relative to the bar as it
    // stands at that moment.
    void drag(QPoint at, QPoint delta)
    {
        // Fixed once, before anything moves. Mapping the point again inside the loop would add the
        // window's own movement to the pointer's.
        QPoint global = bar->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        for (int step = 1; step <= 10; ++step) {
            // Multiplying before dividing keeps the steps whole: for (30, 40), step 3 is (90, 120)
            // / 10 = (9, 12), and step 10 is exactly the full delta.
            const QPoint pointer = global + delta * step / 10;
            QMouseEvent move(QEvent::MouseMove, bar->mapFromGlobal(pointer), pointer, Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
        }
    }

    // On a release the left button is the cause but is no longer held, so it appears as the first
    // button argument and not in the second. The drag helper does not call this, so a press stays
    // open until a test does.
    void release(QPoint at)
    {
        QMouseEvent event(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }

    // A bare double-click event, with no press or release around it, so no drag is started along
    // the way.
    void doubleClick()
    {
        const QPoint at(100, 10);
        QMouseEvent event(QEvent::MouseButtonDblClick, at, bar->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }

    QWidget window;
    KDTitleBar *bar = nullptr;
};

TEST_F(TitleBarTest, DragMovesTheWindowKeepingTheGrabbedPointUnderThePointer)
{
    bar->setParentWindow(&window);
    bar->setMovable(true);
    const QPoint at(120, 12);
    // The screen position of the grabbed point before the drag. Mapping the same bar point
    // afterwards must give this plus the delta, which fails if the window jumps when grabbed.
    const QPoint grabbed = bar->mapToGlobal(at);
    drag(at, QPoint(30, 40));
    EXPECT_EQ(window.pos(), QPoint(130, 140));
    EXPECT_EQ(bar->mapToGlobal(at), grabbed + QPoint(30, 40));
}

TEST_F(TitleBarTest, DragNeedsAWindowMovableAndAPressOnTheBar)
{
    // Setting the window comes after this drag and making the bar movable after the next, so each
    // of the first two attempts lacks one condition.
    drag(QPoint(120, 12), QPoint(30, 40));
    EXPECT_EQ(window.pos(), QPoint(100, 100)) << "no window set";

    bar->setParentWindow(&window);
    drag(QPoint(120, 12), QPoint(30, 40));
    EXPECT_EQ(window.pos(), QPoint(100, 100)) << "not movable";

    bar->setMovable(true);
    // Ends the press left open by the last drag. Without it the move below would continue that
    // drag, now that the bar is movable.
    release(QPoint(120, 12));
    // The bar is 35 high, so y = 40 is under it. The left button is held, but the press did not
    // happen on the bar.
    const QPoint below(120, 40);
    QMouseEvent move(QEvent::MouseMove, below, bar->mapToGlobal(below), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_EQ(window.pos(), QPoint(100, 100)) << "no press on the bar";
}

// A pointer faster than the window leaves the bar between two events: the
// drag follows it to the release all the same.
TEST_F(TitleBarTest, DragFollowsAPointerThatOutrunsTheBar)
{
    bar->setParentWindow(&window);
    bar->setMovable(true);
    const QPoint at(120, 12);
    const QPoint grabbed = bar->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, grabbed, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    const QPoint origin = window.pos();
    // Each jump is measured from the grabbed point and not from the previous jump. After the
    // second one the window stands at origin + (-90, 350), whatever the first did.
    for (const QPoint jump : {QPoint(0, 200), QPoint(-90, 350), QPoint(400, -60)}) {
        const QPoint pointer = grabbed + jump;
        // Seen from the bar where it stood before the move: far outside it.
        QMouseEvent move(QEvent::MouseMove, bar->mapFromGlobal(pointer), pointer, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        ASSERT_FALSE(bar->rect().contains(move.pos()));
        QApplication::sendEvent(bar, &move);
        EXPECT_EQ(window.pos(), origin + jump);
    }
    // Released at the place of the last jump, so the release itself asks for no further movement.
    release(bar->mapFromGlobal(grabbed + QPoint(400, -60)));
    // Near the starting point and with the left button still reported as held. If the release had
    // not ended the drag, the window would come back to origin + (10, 10).
    const QPoint after = grabbed + QPoint(10, 10);
    QMouseEvent move(QEvent::MouseMove, bar->mapFromGlobal(after), after, Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_EQ(window.pos(), origin + QPoint(400, -60)) << "the drag ended with the release";
}

TEST_F(TitleBarTest, DoubleClickAsksToMaximiseOrRestoreWithoutDoingIt)
{
    QSignalSpy normal(bar, &KDTitleBar::showNormalWindow);
    QSignalSpy maximized(bar, &KDTitleBar::showMaximizedWindow);

    doubleClick();
    // The sum is tested because without a window neither signal may come, whichever one the
    // window's state would have chosen.
    EXPECT_EQ(normal.count() + maximized.count(), 0) << "no window set";

    bar->setParentWindow(&window); // not movable: double clicks still count
    doubleClick();
    EXPECT_EQ(maximized.count(), 1);
    EXPECT_EQ(normal.count(), 0);
    EXPECT_FALSE(window.isMaximized());

    // The window's state at the moment of the double click picks the signal. Maximised here, it
    // gets the request for normal size, and the earlier count of 1 stays.
    window.showMaximized();
    doubleClick();
    EXPECT_EQ(normal.count(), 1);
    EXPECT_EQ(maximized.count(), 1);
}

TEST_F(TitleBarTest, CloseButtonOnlyAnnouncesClosed)
{
    QSignalSpy closed(bar, &KDTitleBar::closed);
    auto *close = kdtest::child<QPushButton>(bar, "pushButtonClose");
    ASSERT_NE(close, nullptr);
    // Needed before the click: the button starts at x = 550, beyond the right end of a bar 348
    // wide. This brings it to x = 298.
    bar->setWidth(348);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(window.isVisible());

    // A mouse click does not get through to a disabled button, so the count has to stay at 1.
    bar->setCloseButtonEnabled(false);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(TitleBarTest, SetWidthPlacesCloseAndTitle)
{
    auto *close = kdtest::child<QPushButton>(bar, "pushButtonClose");
    auto *title = kdtest::child<QLabel>(bar, "labelTitle");
    // The place of the button before setWidth is called. It does not follow the bar's geometry by
    // itself, although the fixture has already made the bar 348 wide.
    EXPECT_EQ(close->geometry(), QRect(550, 3, 45, 29));
    EXPECT_EQ(title->text(), "Tutelio");

    bar->setWidth(348);
    EXPECT_EQ(bar->geometry(), QRect(1, 1, 348, 35));
    // The button's left edge is the width less 50: 348 - 50 = 298. Being 45 wide, it ends 5 pixels
    // before the end of the bar.
    EXPECT_EQ(close->pos(), QPoint(298, 3));
    // The title is the width less 100: 348 - 100 = 248. It runs from 38 to 286, short of the
    // button at 298.
    EXPECT_EQ(title->geometry(), QRect(38, 8, 248, 20));

    bar->setMinimumWidth(300);
    // A width must be greater than the minimum to be taken, so 300 itself is refused along with
    // the smaller values, zero and the negative one. A refused width changes neither the bar nor
    // its parts.
    for (int tooSmall : {300, 250, 0, -5}) {
        bar->setWidth(tooSmall);
        EXPECT_EQ(bar->geometry(), QRect(1, 1, 348, 35)) << tooSmall;
        EXPECT_EQ(close->pos(), QPoint(298, 3)) << tooSmall;
        EXPECT_EQ(title->width(), 248) << tooSmall;
    }
}

TEST_F(TitleBarTest, SmallLayoutOfPopUps)
{
    auto *close = kdtest::child<QPushButton>(bar, "pushButtonClose");
    auto *title = kdtest::child<QLabel>(bar, "labelTitle");
    auto *logo = kdtest::child<QLabel>(bar, "labelLogo");
    // The width is set first and the small layout then places everything from it. The height drops
    // from 35 to 25, the button goes to 278 - 25 = 253 and the title is 278 - 100 = 178 wide.
    bar->setWidth(278);
    bar->setSmallLayout();
    EXPECT_EQ(bar->geometry(), QRect(1, 1, 278, 25));
    EXPECT_EQ(close->geometry(), QRect(253, 5, 15, 15));
    EXPECT_EQ(title->geometry(), QRect(28, 5, 178, 15));
    EXPECT_EQ(title->font().pointSize(), 9);
    EXPECT_EQ(logo->geometry(), QRect(7, 5, 15, 15));
    EXPECT_TRUE(close->styleSheet().contains(":/images/Close_Small.png"));
}

TEST_F(TitleBarTest, TitleIconAndFocus)
{
    auto *title = kdtest::child<QLabel>(bar, "labelTitle");
    auto *logo = kdtest::child<QLabel>(bar, "labelLogo");
    auto *close = kdtest::child<QPushButton>(bar, "pushButtonClose");
    // An image that failed to load would have an empty size, so the size alone tells that the
    // resource was found.
    EXPECT_EQ(logo->pixmap(Qt::ReturnByValue).size(), QSize(25, 25))
        << "the logo resource is loaded";

    bar->setTitle("À propos du Tutelio");
    EXPECT_EQ(title->text(), "À propos du Tutelio");
    bar->setIcon(":/images/Bullet.png");
    EXPECT_EQ(logo->pixmap(Qt::ReturnByValue).size(), QSize(13, 13));

    // A widget has the keyboard focus only while its window is active, so activation is asked for
    // before the focus is set and cleared.
    window.activateWindow();
    close->setFocus();
    bar->clearCloseButtonFocus();
    EXPECT_FALSE(close->hasFocus());
}

} // namespace
