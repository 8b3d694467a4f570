#include "KDLabelClick.h"

#include "KDCursor.h"

KDLabelClick::KDLabelClick(QWidget *parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

void KDLabelClick::mousePressEvent(QMouseEvent *)
{
    emit clicked();
}

void KDLabelClick::enterEvent(QEvent *)
{
    if (isEnabled())
        KD::setOverrideCursorShape(Qt::PointingHandCursor);
}

void KDLabelClick::leaveEvent(QEvent *)
{
    KD::setOverrideCursorShape(Qt::ArrowCursor);
}
