// What the program writes to its terminal. Qt's debug, info and warning
// messages (the code's qDebug calls, Qt's own notes about the platform) are
// developers' output: the terminal shows them only when the environment
// variable KD_DEBUG is set to anything but "" or "0". Critical and fatal
// messages are always shown. The program's log file is not concerned: its
// lines are written by KDLogLine, not through Qt's messages.
#pragma once

namespace KD {

// Installs the filter in front of the message handler in place; the
// variable is read at each call, so calling again follows a changed value.
void installTerminalFilter();

} // namespace KD
