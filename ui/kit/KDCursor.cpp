/*
 * Pushes and pops the application's override cursor in pairs; clearing `m_active` first means
 * release() followed by the destructor pops once.
 */
#include "KDCursor.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace KD {

WaitCursorGuard::WaitCursorGuard(Qt::CursorShape shape)
{
    QApplication::setOverrideCursor(QCursor(shape));
}

WaitCursorGuard::~WaitCursorGuard()
{
    release();
}

void WaitCursorGuard::release()
{
    if (!m_active)
        return;
    m_active = false;
    QApplication::restoreOverrideCursor();
}

void setHoverCursor(QWidget *widget, Qt::CursorShape shape)
{
    // Repeated calls with the same shape set nothing.
    if (widget && widget->cursor().shape() != shape)
        widget->setCursor(shape);
}

} // namespace KD
