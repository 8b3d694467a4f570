#include "KDLazyRows.h"

#include <QEvent>
#include <QListWidget>
#include <QScrollBar>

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
    QWidget *widget = factory(row);
    if (widget)
        list->setItemWidget(item, widget);
    return widget;
}

void KDLazyRows::fillView()
{
    const QScrollBar *bar = list->verticalScrollBar();
    const int first = list->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                          ? bar->value()
                          : bar->value() / rowHeight;
    // The list's own height: the viewport of a list not shown yet may not
    // have its size.
    const int inView = list->height() / rowHeight + 2;
    const int last = std::min(list->count(), first + std::max(inView, ahead));
    for (int row = std::max(first, 0); row < last; ++row)
        widgetAt(row);
}

bool KDLazyRows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fillView();
    return QObject::eventFilter(watched, event);
}
