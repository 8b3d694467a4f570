#include "KDLazyRows.h"

#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>

KDLazyRows::KDLazyRows(QListWidget *listWidget, int height, int rowsAhead,
                       std::function<QWidget *(int)> build)
    : QObject(listWidget)
    , list(listWidget)
    , rowHeight(height)
    , ahead(rowsAhead)
    , factory(std::move(build))
{
    QScrollBar *bar = list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &KDLazyRows::fillView);
    connect(bar, &QScrollBar::rangeChanged, this, &KDLazyRows::fillView);
    list->installEventFilter(this);
}

void KDLazyRows::fill()
{
    fillView();
}

QWidget *KDLazyRows::widgetAt(int row)
{
    QListWidgetItem *item = list->item(row);
    if (!item)
        return nullptr;
    if (QWidget *widget = list->itemWidget(item))
        return widget;
    // Halfway through replaceRows a row's index may not be its final one.
    if (holding)
        return nullptr;
    QWidget *widget = factory(row);
    if (widget) {
        list->setItemWidget(item, widget);
        built.emplace_back(list->model()->index(row, 0));
    }
    return widget;
}

void KDLazyRows::replaceRows(int oldCount, int newCount, const std::function<bool(int, int)> &same,
                             const std::function<QListWidgetItem *(int)> &makeItem)
{
    int head = 0;
    while (head < oldCount && head < newCount && same(head, head))
        ++head;
    int tail = 0;
    while (tail < oldCount - head && tail < newCount - head
           && same(oldCount - 1 - tail, newCount - 1 - tail))
        ++tail;
    holding = true;
    // Taking an item out drops its widget with it.
    for (int row = oldCount - tail - 1; row >= head; --row)
        delete list->takeItem(row);
    for (int row = head; row < newCount - tail; ++row)
        list->insertItem(row, makeItem(row));
    holding = false;
}

std::vector<int> KDLazyRows::builtRows() const
{
    std::vector<int> rows;
    for (const QPersistentModelIndex &index : built) {
        if (index.isValid() && list->itemWidget(list->item(index.row())))
            rows.push_back(index.row());
    }
    return rows;
}

void KDLazyRows::fillView()
{
    if (holding)
        return;
    const QScrollBar *bar = list->verticalScrollBar();
    const int first = std::max(0, list->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                                      ? bar->value()
                                      : bar->value() / rowHeight);
    // The list's own height: the viewport of a list not shown yet may not
    // have its size.
    const int inView = list->height() / rowHeight + 2;
    const int span = std::max(inView, ahead);
    const int last = std::min(list->count(), first + span);
    // A view's worth on either side stays built, so that scrolling back and
    // forth by a little builds nothing again.
    releaseFarRows(first - span, last + span);
    for (int row = first; row < last; ++row)
        widgetAt(row);
}

void KDLazyRows::releaseFarRows(int keepFirst, int keepEnd)
{
    const QWidget *focus = QApplication::focusWidget();
    const QListWidgetItem *current = list->currentItem();
    auto kept = built.begin();
    for (auto it = built.begin(); it != built.end(); ++it) {
        // A removed row's widget went with its item.
        if (!it->isValid())
            continue;
        const int row = it->row();
        QListWidgetItem *item = list->item(row);
        QWidget *widget = list->itemWidget(item);
        if (!widget)
            continue;
        // The current row and a row being typed into keep theirs wherever
        // they are: an edit in progress lives in its widget.
        const bool pinned
            = item == current || (focus && (focus == widget || widget->isAncestorOf(focus)));
        if ((row >= keepFirst && row < keepEnd) || pinned) {
            *kept++ = *it;
            continue;
        }
        list->removeItemWidget(item);
        // Later, not now: the widget may be the one whose signal led here.
        widget->hide();
        widget->deleteLater();
    }
    built.erase(kept, built.end());
}

bool KDLazyRows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fillView();
    return QObject::eventFilter(watched, event);
}
