// Commands a person types to the standalone simulator while it runs, to send
// the broadcasts the real service sends on its own (a log-in, a quota
// warning, a session unlocked, a new category list...).
#pragma once

#include <QString>

namespace kdsim {

class ServiceSimulator;
class SimServiceModel;

// Runs one line:
//   broadcast TYPE [INTVALUE1 [TEXT...]]
//   echo on|off
//   clients        (how many broadcast and request connections are open)
//   update RESULT [VERSION]   (what the next update check answers)
//   help
// False when the line is no command; `reply` says what was done or why not.
bool runCommand(const QString &line, ServiceSimulator &simulator, SimServiceModel &model,
                QString *reply);

} // namespace kdsim
