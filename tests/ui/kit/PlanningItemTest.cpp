/*
 * Drives a KDPlanningItem with mouse events and compares the week table it hands back, byte by
 * byte, with one built by hand. A table goes in through setData, a press, moves and a release edit
 * it, and getData reads it out again. The byteOf and centreOf helpers turn a row and column into a
 * table index and a pixel, so the expected bytes and the mouse positions describe the same cells.
 * A signal spy made after loading counts how often an edit is reported.
 */
#include "ImageTestSupport.h"
#include "KDPlanningItem.h"
#include "KitTestSupport.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <gtest/gtest.h>

namespace {

using Table = std::array<uint8_t, KDPlanningItem::TableSize>;

// Pixels per half-hour cell: 48 columns of 12 make the grid 576 wide, and 7 rows of 24 make it 168
// high.
constexpr int kCellWidth = 12;
constexpr int kCellHeight = 24;

// A uniform start makes each changed cell stand out: in these tables 1 allows a half hour and 0
// blocks it.
Table filled(uint8_t value)
{
    Table table;
    table.fill(value);
    return table;
}

// The table starts on Sunday but the grid on Monday, so the row is turned by one day before it is
// multiplied by the 48 half hours. Row 0 gives 48, row 6 wraps to byte 0, and row 2, column 10
// gives 3 * 48 + 10 = 154.
int byteOf(int row, int column)
{
    return ((row + 1) % 7) * 48 + column;
}

// In grid coordinates. The middle of a cell is far from its borders, so a rounding difference of a
// pixel cannot pick the neighbour. Row 2, column 10 gives (126, 60).
QPoint centreOf(int row, int column)
{
    return QPoint(column * kCellWidth + kCellWidth / 2, row * kCellHeight + kCellHeight / 2);
}

// The grid in a larger window, so that a drag may end beyond its edges.
class PlanningTest : public ::testing::Test
{
protected:
    // The grid is made before the window is shown, because a child added to a visible parent stays
    // hidden until shown itself. The wait matters too: the helpers below send events to
    // windowHandle(), which exists only once the window has been created.
    void SetUp() override
    {
        kittest::loadShippedTexts();
        // With the grid at (50, 40), this leaves 74 pixels to its right and 92 below it for drags
        // that overshoot.
        host.resize(700, 300);
        grid = new KDPlanningItem(&host);
        grid->move(kLeft, kTop);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // Events go through the window, as the platform delivers them.
    void press(Qt::MouseButton button, QPoint at)
    {
        QTest::mousePress(host.windowHandle(), button, Qt::NoModifier, at + QPoint(kLeft, kTop));
    }
    void move(QPoint at) { QTest::mouseMove(host.windowHandle(), at + QPoint(kLeft, kTop)); }
    void release(Qt::MouseButton button, QPoint at)
    {
        QTest::mouseRelease(host.windowHandle(), button, Qt::NoModifier, at + QPoint(kLeft, kTop));
    }
    // Moves twice, by way of the midpoint, so the grid sees a pointer under way and not just a
    // jump to the end.
    void drag(QPoint from, QPoint to)
    {
        press(Qt::LeftButton, from);
        move((from + to) / 2);
        move(to);
        release(Qt::LeftButton, to);
    }

    // The 0xEE fill is neither 0 nor 1, so a byte that getData leaves unwritten shows up in the
    // comparison. The check is an EXPECT because a gtest ASSERT cannot stand in a function that
    // returns a value.
    Table data() const
    {
        Table table;
        table.fill(0xEE);
        EXPECT_TRUE(grid->getData(table.data()));
        return table;
    }

    static constexpr int kLeft = 50;
    static constexpr int kTop = 40;
    QWidget host;
    // Owned by host, which deletes it as its child.
    KDPlanningItem *grid = nullptr;
};

TEST_F(PlanningTest, RowsAreTheTableDaysTurnedByOneWithMondayOnTop)
{
    Table table = filled(1);
    table[0] = 0;   // Sunday 00:00
    table[48] = 0;  // Monday 00:00
    table[335] = 0; // Saturday 23:30
    table[100] = 7; // any non-zero byte allows
    QSignalSpy changed(grid, &KDPlanningItem::dataChanged);
    ASSERT_TRUE(grid->setData(table.data()));
    EXPECT_EQ(changed.count(), 0) << "loading the table is not an edit";

    // Pictures are looked up at each cell's top-left corner. Even columns use the left image and
    // odd ones the right, and the Set variants mark blocked cells. Byte 100 is 2 * 48 + 4, so it
    // lands in row 1, column 4.
    const QImage picture = grid->grab().toImage();
    const struct
    {
        int row, column;
        const char *image;
    } cells[] = {
        {6, 0, ":/images/AtomLeftSet.png"},   // byte 0: bottom row, first cell
        {0, 0, ":/images/AtomLeftSet.png"},   // byte 48: top-left cell
        {5, 47, ":/images/AtomRightSet.png"}, // byte 335: last cell of Saturday
        {6, 1, ":/images/AtomRight.png"},     {0, 2, ":/images/AtomLeft.png"},
        {1, 4, ":/images/AtomLeft.png"}, // byte 100, Tuesday 02:00
        {5, 46, ":/images/AtomLeft.png"},
    };
    for (const auto &cell : cells) {
        EXPECT_TRUE(kittest::imageAt(picture, QLatin1String(cell.image),
                                     QPoint(cell.column * kCellWidth, cell.row * kCellHeight)))
            << cell.row << "," << cell.column;
    }

    Table expected = filled(1);
    expected[0] = expected[48] = expected[335] = 0;
    EXPECT_EQ(data(), expected) << "non-zero bytes come back as 1";
}

TEST_F(PlanningTest, SetDataAndGetDataRoundTrip)
{
    Table table;
    // Since 48 divides by 3, i * 7 alone would repeat the same pattern each day. Adding i / 48
    // shifts it, so neighbouring days differ and swapped rows would be noticed: byte 0 gives 0,
    // byte 48 gives 337 % 3 = 1.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (i * 7 + i / 48) % 3 == 0 ? 0 : 1;
    grid->setData(table.data());
    EXPECT_EQ(data(), table);

    EXPECT_FALSE(grid->setData(nullptr));
    EXPECT_FALSE(grid->getData(nullptr));
    EXPECT_EQ(data(), table) << "a missing table changes nothing";
}

TEST_F(PlanningTest, AClickTogglesOneCellAndReportsOnce)
{
    grid->setData(filled(1).data());
    QSignalSpy changed(grid, &KDPlanningItem::dataChanged);

    press(Qt::LeftButton, centreOf(2, 10));
    release(Qt::LeftButton, centreOf(2, 10));
    EXPECT_EQ(changed.count(), 1);
    Table expected = filled(1);
    expected[byteOf(2, 10)] = 0;
    EXPECT_EQ(data(), expected);

    press(Qt::LeftButton, centreOf(2, 10));
    release(Qt::LeftButton, centreOf(2, 10));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(data(), filled(1));
}

TEST_F(PlanningTest, ADragSetsEveryCellOfItsRectangleToTheOppositeOfTheFirst)
{
    Table start = filled(1);
    // A cell-by-cell toggle would turn this one back to 1; the drag must leave it at 0.
    start[byteOf(1, 5)] = 0; // already blocked, inside the rectangle
    start[byteOf(3, 9)] = 0; // outside it
    grid->setData(start.data());
    QSignalSpy changed(grid, &KDPlanningItem::dataChanged);

    drag(centreOf(0, 3), centreOf(2, 7));
    EXPECT_EQ(changed.count(), 1);
    Table expected = start;
    for (int row = 0; row <= 2; ++row)
        for (int column = 3; column <= 7; ++column)
            expected[byteOf(row, column)] = 0;
    EXPECT_EQ(data(), expected);

    // Starting on a blocked cell allows the whole rectangle again.
    drag(centreOf(1, 4), centreOf(4, 12));
    // This rectangle also covers the blocked cell at row 3, column 9, which becomes allowed. Of
    // the first drag, row 0 and column 3 stay blocked.
    for (int row = 1; row <= 4; ++row)
        for (int column = 4; column <= 12; ++column)
            expected[byteOf(row, column)] = 1;
    EXPECT_EQ(data(), expected);
}

TEST_F(PlanningTest, ADragEndingAboveAndLeftChangesTheMirrorRectangle)
{
    grid->setData(filled(1).data());
    drag(centreOf(5, 30), centreOf(2, 20));
    Table mirror;
    {
        KDPlanningItem other;
        other.setData(filled(1).data());
        // This second grid is never shown, so it has no window to send through and gets its events
        // directly.
        QTest::mousePress(&other, Qt::LeftButton, Qt::NoModifier, centreOf(2, 20));
        QTest::mouseRelease(&other, Qt::LeftButton, Qt::NoModifier, centreOf(5, 30));
        other.getData(mirror.data());
    }
    EXPECT_EQ(data(), mirror);
    int blocked = 0;
    for (uint8_t byte : mirror)
        blocked += byte == 0;
    // Equal tables could both be unchanged, so the size is checked as well: rows 2 to 5 by columns
    // 20 to 30.
    EXPECT_EQ(blocked, 4 * 11);
}

TEST_F(PlanningTest, ADragEndingBeyondTheEdgesStopsAtTheLastCells)
{
    grid->setData(filled(1).data());
    // Ends at (686, 258) in the window, still inside its 700 by 300.
    drag(centreOf(4, 44), QPoint(576 + 60, 168 + 50));
    Table expected = filled(1);
    for (int row = 4; row <= 6; ++row)
        for (int column = 44; column <= 47; ++column)
            expected[byteOf(row, column)] = 0;
    EXPECT_EQ(data(), expected);

    // A few pixels left of or above the grid still count as the first column
    // and row.
    grid->setData(filled(1).data());
    drag(centreOf(1, 2), QPoint(-5, -8));
    expected = filled(1);
    for (int row = 0; row <= 1; ++row)
        for (int column = 0; column <= 2; ++column)
            expected[byteOf(row, column)] = 0;
    EXPECT_EQ(data(), expected);
}

TEST_F(PlanningTest, OtherButtonsNeitherStartNorChangeAnything)
{
    grid->setData(filled(1).data());
    QSignalSpy changed(grid, &KDPlanningItem::dataChanged);

    press(Qt::RightButton, centreOf(1, 1));
    move(centreOf(3, 6));
    release(Qt::RightButton, centreOf(3, 6));
    // A release without a matching press must be harmless as well.
    QTest::mouseRelease(grid, Qt::MiddleButton, Qt::NoModifier, centreOf(2, 2));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(data(), filled(1));

    // A right release in the middle of a left drag does not end it.
    press(Qt::LeftButton, centreOf(0, 0));
    QTest::mouseRelease(grid, Qt::RightButton, Qt::NoModifier, centreOf(0, 1));
    EXPECT_EQ(changed.count(), 0);
    release(Qt::LeftButton, centreOf(0, 1));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PlanningTest, TheDragRectangleFollowsThePointerToThePixel)
{
    auto *overlay = kdtest::child<QLabel>(grid, QStringLiteral("labelOverlay"));
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->isVisible());

    press(Qt::LeftButton, QPoint(100, 50));
    move(QPoint(40, 130));
    EXPECT_TRUE(overlay->isVisible());
    // Both end pixels count: 100 - 40 + 1 = 61 wide and 130 - 50 + 1 = 81 high. The rectangle is
    // not snapped to cells.
    EXPECT_EQ(overlay->geometry(), QRect(40, 50, 61, 81));
    // The veil lets the cells show through.
    const QImage veil = overlay->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(qAlpha(veil.pixel(10, 10)), 150);

    release(Qt::LeftButton, QPoint(40, 130));
    EXPECT_FALSE(overlay->isVisible());
}

} // namespace
