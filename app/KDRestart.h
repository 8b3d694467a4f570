// The interface's restart: a detached helper ends this copy, waits until it
// is gone and starts the program anew, as the new copy refuses to run beside
// the old one.
#pragma once

#include <QString>
#include <QStringList>

namespace KD {

// Starts the helper for a new copy about one second from now; false (and
// logged) when it could not be started, so this copy must keep running.
bool startRestartHelper();

// The shell script of the restart helper: $0 is the program to start, $1 the
// id of the copy to end first.
QString restartScript();
// The command line whose Windows splitting gives back exactly these
// arguments (the first one is the program's name).
QString windowsCommandLine(const QStringList &arguments);

} // namespace KD
