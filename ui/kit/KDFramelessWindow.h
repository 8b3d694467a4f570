// The set-up the program's frameless windows share. Without the system's
// frame a window still names itself to the task bar and the window manager
// by the program's title and icon, and the title strip it carries moves it.
#pragma once

#include <QString>
#include <Qt>

class KDTitleBar;
class QWidget;

namespace KD {

// A dialog drawn without the system's frame. Of the dialog type because
// under X11 Qt tells the window manager whose transient a window is only for
// dialogs.
constexpr Qt::WindowFlags FramelessDialog = Qt::Dialog | Qt::FramelessWindowHint;

// Gives the window its title and the program's icon and, when a bar is
// given, makes it the window's title strip (it moves the window and spans its
// width). What the bar's close button does stays the window's business.
void setUpFramelessWindow(QWidget *window, KDTitleBar *bar,
                          const QString &title = QStringLiteral("Tutelio"));

} // namespace KD
