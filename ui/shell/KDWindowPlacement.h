// Where the shell's top-level windows appear.
#pragma once

class QWidget;

namespace KD {
// Keeps the window's size and centres it on the available area of the
// default screen; called before a window is shown.
void centerOnScreen(QWidget *window);
} // namespace KD
