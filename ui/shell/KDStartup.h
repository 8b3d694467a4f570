// The program's start-up rules: no interface while the product's installer
// or uninstaller runs, one interface per Windows user (a second copy hands
// over to the first and ends), and none before the filtering service runs.
#pragma once

#include <functional>

class KDMessageBox;

namespace KD {

struct StartupOptions
{
    int serviceWaitMs = 30000;
    int serviceWaitStepMs = 500;
    // Runs the "service not ready" box; empty: modally, as the program does.
    std::function<void(KDMessageBox &)> runMessageBox;
};

// Runs the start-up checks once the log and the application object exist.
// True when the program goes on to its controller window, false when it
// ends (with exit code 0). A program that goes on first removes the private
// setup copies that an earlier run left.
bool checkStartup(const StartupOptions &options = StartupOptions());

// Builds the controller window and runs the event loop; shuts the broadcast
// receiver down before returning, while the application object still lives.
int runInterface();

} // namespace KD
