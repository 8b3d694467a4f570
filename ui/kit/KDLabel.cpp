#include "KDLabel.h"

#include "KDCursor.h"

#include <QFontMetrics>
#include <QMouseEvent>

KDLabel::KDLabel(QWidget *parent, Qt::WindowFlags flags) : QLabel(parent, flags)
{
    // The hand is the label's own cursor, chosen by where the pointer is: the
    // label must see the pointer move while no button is held.
    setMouseTracking(true);
}

void KDLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    const QRect bounds = QFontMetrics(font()).boundingRect(text());
    textRect = QRect(QPoint(0, 0), QPoint(bounds.width(), bounds.height()));
}

void KDLabel::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = mapFromGlobal(event->globalPos());
    KD::setHoverCursor(this,
                       textRect.contains(position) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void KDLabel::mousePressEvent(QMouseEvent *event)
{
    emit clicked(event->pos());
}
