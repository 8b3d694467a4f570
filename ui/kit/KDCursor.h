// Cursors. A wait cursor covers a long call and is always removed when the
// call ends, however it ends: it is pushed and popped in pairs by a guard.
// Hover feedback (a pointing hand over a clickable widget) belongs to the
// widget itself and never to the application's override stack, so that the
// cursors of other widgets (the text fields' I-beam) keep showing.
#pragma once

#include <Qt>

class QWidget;

namespace KD {

// Shows the wait cursor for as long as the guard lives.
class WaitCursorGuard
{
public:
    explicit WaitCursorGuard(Qt::CursorShape shape = Qt::WaitCursor);
    ~WaitCursorGuard();
    WaitCursorGuard(const WaitCursorGuard &) = delete;
    WaitCursorGuard &operator=(const WaitCursorGuard &) = delete;
    // Pops the cursor now (once); the destructor then does nothing.
    void release();

private:
    bool m_active = true;
};

// The cursor shown while the pointer is over `widget`.
void setHoverCursor(QWidget *widget, Qt::CursorShape shape);

} // namespace KD
