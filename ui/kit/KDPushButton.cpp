#include "KDPushButton.h"

#include "KDCursor.h"

KDPushButton::KDPushButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
}

void KDPushButton::enterEvent(QEvent *event)
{
    if (isEnabled())
        KD::setOverrideCursorShape(Qt::PointingHandCursor);
    QPushButton::enterEvent(event);
}

void KDPushButton::leaveEvent(QEvent *event)
{
    KD::setOverrideCursorShape(Qt::ArrowCursor);
    QPushButton::leaveEvent(event);
}
