#include "KDPushButton.h"

#include "KDCursor.h"

KDPushButton::KDPushButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    // Qt shows no widget cursor over a disabled widget, so the hand only
    // ever appears while the button can be pressed. A form may still give
    // the button a cursor of its own afterwards.
    KD::setHoverCursor(this, Qt::PointingHandCursor);
}
