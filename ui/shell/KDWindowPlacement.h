// Where the shell's top-level windows appear, and how they come forward.
#pragma once

class QWidget;

namespace KD {
// Keeps the window's size and centres it on the available area of the
// default screen; called before a window is shown.
void centerOnScreen(QWidget *window);
// A window the parent asked for comes to the front with the keyboard: one
// only activated may stay under other windows, and typing would go into a
// window nobody sees.
void bringToFront(QWidget *window);
// Centred, shown and brought to the front.
void centerShowActivate(QWidget *window);
// Centred, shown, activated, raised and focused: the home screen as the
// parent's password opens it.
void showWithFocus(QWidget *window);
} // namespace KD
