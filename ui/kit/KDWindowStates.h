// What a window asks of an X11 window manager that Qt has no words for, and
// when it may ask. Elsewhere (the offscreen platform, Wayland) every call
// answers "ready" and does nothing.
#pragma once

#include <QWindow>

namespace KD {

// Whether the window manager is done with the window's last hide. A window
// shown again before that loses the states it asked for: the manager clears
// them when it lets the old mapping go, after the new one has set them.
bool isWithdrawn(WId window);

// For a notice, before it is shown: stay above the other windows and out of
// task bars and pagers.
void askNoticeStates(WId window);

} // namespace KD
