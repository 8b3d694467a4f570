// The interface's entry: log, application object, start-up rules, then the
// controller window and the event loop.
#include "KDForeground.h"
#include "KDLogLine.h"
#include "KDStartup.h"
#include "KDTerminalOutput.h"

#include <QApplication>

int main(int argc, char **argv)
{
    KDLogLine::setMaxLevel(3);
    KDLogLine::setMaxLevel(5);
    // Before the application object, whose start-up can already warn.
    KD::installTerminalFilter();
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(tutelio);
    KD::allowAnyForegroundWindow();
    KDLogLine::setFilePath("C:\\bloat\\UI.txt");
    KDLogLine::info() << "----------------------------------------------------";

    if (!KD::checkStartup())
        return 0;
    return KD::runInterface();
}
