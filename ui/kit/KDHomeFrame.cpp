#include "KDHomeFrame.h"

#include "KDCursor.h"

KDHomeFrame::KDHomeFrame(QWidget *parent) : QFrame(parent) {}

void KDHomeFrame::mousePressEvent(QMouseEvent *)
{
    emit clicked();
}

void KDHomeFrame::enterEvent(QEvent *)
{
    // The hover look shows even on a disabled frame; only the hand says
    // whether a press would do something.
    setStyleSheet(QStringLiteral("background-color: grey;"));
    if (isEnabled())
        KD::setOverrideCursorShape(Qt::PointingHandCursor);
}

void KDHomeFrame::leaveEvent(QEvent *)
{
    setStyleSheet(QStringLiteral("background-color: black;"));
    KD::setOverrideCursorShape(Qt::ArrowCursor);
}
