// The weekly planning grid: seven rows, Monday at the top, of 48 half-hour
// cells from midnight, each allowed or blocked. Dragging with the left
// button spans a rectangle of cells; on release each of them takes the
// opposite of the state of the cell where the drag began.
//
// It reads and writes the shared 336-byte planning table, one byte per
// half-hour from Sunday 00:00 (1 allowed, 0 blocked), so the table's days are
// turned by one against the rows: Sunday is the bottom row.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

namespace KD {
class PlanningCell;
}
namespace Ui {
class KDPlanningItem;
}

class KDPlanningItem : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Rows = 7;
    static constexpr int Columns = 48;
    static constexpr int TableSize = Rows * Columns;

    explicit KDPlanningItem(QWidget *parent = nullptr);
    ~KDPlanningItem() override;

    // Both take a table of TableSize bytes and answer false, touching
    // nothing, when given none. setData emits nothing: only the user's
    // changes are reported.
    bool setData(const uint8_t *data);
    bool getData(uint8_t *data) const;

signals:
    void dataChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    KD::PlanningCell *cell(int row, int column) const;
    void updateOverlay();

    Ui::KDPlanningItem *ui;
    int pressX;
    int pressY;
    int currentX;
    int currentY;
    bool dragging;
    int cellWidth;
    int cellHeight;
    int startColumn;
    int startRow;
    int endColumn;
    int endRow;
    bool fillValue;
    // Children of the grid's cell layer, which owns and deletes them.
    std::array<KD::PlanningCell *, TableSize> cells;
};
