#include "KDLabelClick.h"

#include "KDCursor.h"

KDLabelClick::KDLabelClick(QWidget *parent, Qt::WindowFlags flags) : QLabel(parent, flags)
{
    // Qt shows no widget cursor over a disabled widget.
    KD::setHoverCursor(this, Qt::PointingHandCursor);
}

void KDLabelClick::mousePressEvent(QMouseEvent *)
{
    emit clicked();
}
