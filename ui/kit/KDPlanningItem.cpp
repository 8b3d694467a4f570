/*
 * Shows a week of half-hours as a grid of cell widgets and lets the user change rectangles of them
 * with the mouse. The cells themselves hold the state: setData turns a byte table into blocked
 * flags and getData turns the flags back into bytes. A press fixes the start cell and the value to
 * write, moves stretch a translucent veil, and the release writes that value into the cells and
 * emits dataChanged.
 */
#include "KDPlanningItem.h"
#include "ui_KDPlanningItem.h"

#include "KDLogLine.h"
#include "KDPlanningCell.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <algorithm>
#include <cstdlib>

namespace {

// Integer division truncating toward zero, as the cell under a point is
// counted: a point a few pixels left of or above the grid still falls in the
// first column or row.
int cellIndex(int position, int size)
{
    return position / size;
}

} // namespace

KDPlanningItem::KDPlanningItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::KDPlanningItem)
    , pressX(0)
    , pressY(0)
    , currentX(0)
    , currentY(0)
    , dragging(false)
    , cellWidth(25)
    , cellHeight(25)
    , startColumn(-1)
    , startRow(-1)
    , endColumn(-1)
    , endRow(-1)
    , fillValue(false)
{
    for (auto &item : cells)
        item = new KD::PlanningCell;
    ui->setupUi(this);
    // The grid itself takes every mouse event, wherever on it the pointer
    // is; its layers only show.
    ui->widgetHours->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->widgetOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The cell's own size, 12 by 24, replaces the initial 25s, so layout and hit-testing share one
    // measure: 48 columns span 576 pixels and 7 rows span 168.
    cellWidth = cells[0]->width();
    cellHeight = cells[0]->height();
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            KD::PlanningCell *item = cell(row, column);
            item->setParent(ui->widgetHours);
            item->setRightHalf(column % 2 == 1);
            item->setGeometry(cellWidth * column, cellHeight * row, cellWidth, cellHeight);
        }
    }
    ui->labelOverlay->hide();
}

KDPlanningItem::~KDPlanningItem()
{
    delete ui;
}

KD::PlanningCell *KDPlanningItem::cell(int row, int column) const
{
    return cells[static_cast<size_t>(row * Columns + column)];
}

bool KDPlanningItem::setData(const uint8_t *data)
{
    KDLogLine::trace() << "KDPlanningItem::setData"
                       << " IN";
    if (!data) {
        KDLogLine::warn() << "KDPlanningItem::setData - no planning table";
        return false;
    }
    for (int day = 0; day < Rows; ++day) {
        // Day 0, Sunday, goes to row (0 + 6) % 7 = 6 and day 1 to row 0. A zero byte means
        // blocked, other values allowed.
        const int row = (day + 6) % Rows;
        for (int column = 0; column < Columns; ++column)
            cell(row, column)->setBlocked(data[day * Columns + column] == 0);
    }
    KDLogLine::trace() << "KDPlanningItem::setData"
                       << " OUT";
    return true;
}

bool KDPlanningItem::getData(uint8_t *data) const
{
    if (!data)
        return false;
    for (int row = 0; row < Rows; ++row) {
        // The inverse of setData's turn: row 6 gives (6 + 1) % 7 = 0, Sunday. An allowed cell is
        // written as 1 whatever nonzero byte it was loaded from.
        const int day = (row + 1) % Rows;
        for (int column = 0; column < Columns; ++column)
            data[day * Columns + column] = cell(row, column)->isBlocked() ? 0 : 1;
    }
    return true;
}

void KDPlanningItem::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const int column = cellIndex(event->pos().x(), cellWidth);
    const int row = cellIndex(event->pos().y(), cellHeight);
    if (column < 0 || column >= Columns || row < 0 || row >= Rows)
        return;
    pressX = event->pos().x();
    pressY = event->pos().y();
    // The rectangle starts as the pressed pixel, not where the last drag
    // ended.
    currentX = pressX;
    currentY = pressY;
    dragging = true;
    startColumn = column;
    startRow = row;
    endColumn = column;
    endRow = row;
    // One value for the whole drag, so a mixed rectangle ends up uniform instead of having its
    // cells toggled one by one.
    fillValue = !cell(row, column)->isBlocked();
    updateOverlay();
}

void KDPlanningItem::mouseMoveEvent(QMouseEvent *event)
{
    currentX = event->pos().x();
    currentY = event->pos().y();
    endColumn = cellIndex(currentX, cellWidth);
    endRow = cellIndex(currentY, cellHeight);
    updateOverlay();
    update();
}

void KDPlanningItem::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton || !dragging)
        return;
    // Cleared before updateOverlay, which hides the veil only when no drag is running.
    dragging = false;
    currentX = event->pos().x();
    currentY = event->pos().y();
    updateOverlay();
    update();
    endColumn = cellIndex(currentX, cellWidth);
    endRow = cellIndex(currentY, cellHeight);
    // A drag may run backwards: from column 10 to column 4 the ends are swapped, so the loop below
    // runs from 4 to 10.
    if (endColumn < startColumn)
        std::swap(startColumn, endColumn);
    if (endRow < startRow)
        std::swap(startRow, endRow);
    // The pointer can leave the grid while the button is held, so the range is cut to it: an end
    // column of 60 stops at 47.
    for (int row = std::max(startRow, 0); row <= std::min(endRow, Rows - 1); ++row) {
        for (int column = std::max(startColumn, 0); column <= std::min(endColumn, Columns - 1);
             ++column)
            cell(row, column)->setBlocked(fillValue);
    }
    emit dataChanged();
}

void KDPlanningItem::paintEvent(QPaintEvent *event)
{
    // The mouse handlers place the overlay already; this keeps it right for
    // a repaint from anywhere else.
    updateOverlay();
    QWidget::paintEvent(event);
}

void KDPlanningItem::updateOverlay()
{
    QLabel *overlay = ui->labelOverlay;
    if (!dragging) {
        if (!overlay->isHidden())
            overlay->hide();
        return;
    }
    // QRect includes both corners: x from 30 to 50 is 21 wide, and a plain click still gives one
    // pixel.
    const QRect area(QPoint(std::min(pressX, currentX), std::min(pressY, currentY)),
                     QPoint(std::max(pressX, currentX), std::max(pressY, currentY)));
    // paintEvent also comes here, and changing the overlay asks for another repaint; doing nothing
    // when the rectangle is unchanged keeps that from repeating endlessly.
    if (overlay->geometry() != area || overlay->isHidden()) {
        QPixmap veil(area.size());
        veil.fill(QColor(255, 255, 255, 150));
        overlay->setGeometry(area);
        overlay->setPixmap(veil);
        overlay->show();
    }
}
