// Small helpers the wizard step tests share.
#pragma once

#include <QWidget>

namespace wizardtest {

// The widget Tab moves to from `widget`: the next one in the focus chain that
// takes the focus by Tab (labels sit in the chain too).
inline QWidget *nextTabStop(QWidget *widget)
{
    for (QWidget *next = widget->nextInFocusChain(); next && next != widget;
         next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            return next;
    }
    return nullptr;
}

} // namespace wizardtest
