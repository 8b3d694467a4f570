// Gives the rows of a list widget their item widgets only near the view. A
// list of thousands of rows then costs one plain item per row and a handful
// of widgets: the rows in view and a few ahead get theirs when the list is
// filled, scrolled or resized, and the rows that moved more than a view's
// worth away lose theirs again, so the widgets alive stay bounded however far
// the list was scrolled. The rows have one fixed height.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>

#include <functional>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QWidget;

class KDLazyRows : public QObject
{
    Q_OBJECT

public:
    // factory builds the widget of a row (by its index) and is not called
    // again for that row while its widget lives. At least `ahead` rows from
    // the top of the view on get their widgets.
    KDLazyRows(QListWidget *list, int rowHeight, int ahead, std::function<QWidget *(int)> factory);

    // The list's items changed: the rows in view get their widgets, the rows
    // far from it lose theirs.
    void fill();
    // The widget of a row, built now if it has none; null outside the list
    // and, for a row without one, while replaceRows runs.
    QWidget *widgetAt(int row);

    // Brings the list from `oldCount` rows to `newCount`, a row of each told
    // apart by same(oldRow, newRow): the rows the two share at the head and
    // at the tail keep their items and widgets, the rows between are taken
    // out and makeItem(newRow) gives the new ones. An add or a removal so
    // touches one row. No widget is built meanwhile; fill() follows.
    void replaceRows(int oldCount, int newCount, const std::function<bool(int, int)> &same,
                     const std::function<QListWidgetItem *(int)> &makeItem);

    // The rows that have a widget now, in no order.
    std::vector<int> builtRows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillView();
    void releaseFarRows(int keepFirst, int keepEnd);

    QListWidget *list;
    int rowHeight;
    int ahead;
    std::function<QWidget *(int)> factory;
    // The rows given a widget here; they follow insertions and removals.
    std::vector<QPersistentModelIndex> built;
    bool holding = false;
};
