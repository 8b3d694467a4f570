#include "KDHomeFrame.h"

#include "KDCursor.h"

KDHomeFrame::KDHomeFrame(QWidget *parent) : QFrame(parent)
{
    // Qt shows a widget's own cursor only while the widget is enabled: the
    // hand says whether a press would do something.
    KD::setHoverCursor(this, Qt::PointingHandCursor);
}

void KDHomeFrame::mousePressEvent(QMouseEvent *)
{
    emit clicked();
}

void KDHomeFrame::enterEvent(QEvent *)
{
    // The hover look shows even on a disabled frame.
    setStyleSheet(QStringLiteral("background-color: grey;"));
}

void KDHomeFrame::leaveEvent(QEvent *)
{
    setStyleSheet(QStringLiteral("background-color: black;"));
}
