// Gives the rows of a list widget their item widgets only where they can be
// seen. A list of thousands of rows then costs one plain item per row and a
// handful of widgets: the rows in view and a few ahead get theirs when the
// list is filled, scrolled or resized. The rows have one fixed height.
#pragma once

#include <QObject>

#include <functional>

class QListWidget;
class QWidget;

class KDLazyRows : public QObject
{
    Q_OBJECT

public:
    // factory builds the widget of a row (by its index) and is not called
    // twice for the same row until the rows are filled again. At least
    // `ahead` rows from the top of the view on get their widgets.
    KDLazyRows(QListWidget *list, int rowHeight, int ahead, std::function<QWidget *(int)> factory);

    // The list's items were replaced: the rows in view get their widgets.
    void fill();
    // The widget of a row, built now if it has none yet; null outside the
    // list.
    QWidget *widgetAt(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillView();

    QListWidget *list;
    int rowHeight;
    int ahead;
    std::function<QWidget *(int)> factory;
};
