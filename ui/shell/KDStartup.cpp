#include "KDStartup.h"

#include "KDBroadcastReceiver.h"
#include "KDLogLine.h"
#include "KDMainParent.h"
#include "KDMessageBox.h"
#include "KDRequestBroadcast.h"
#include "KDSetupVerifier.h"
#include "KDSocketClient.h"
#include "KDWinProcess.h"

#include <QApplication>
#include <QFont>

#include <system_error>

namespace {

// Asks the service to wake the copy that already runs for this user (it
// then opens its log-in); the answer is not waited for.
void handOverToRunningCopy()
{
    KDRequestBroadcast request;
    request.setBroadcastType(416);
    const char *bytes = request.toByteArray();
    KDSocketClient::getInstance()->sendData(bytes, request.getSize());
}

} // namespace

namespace KD {

bool checkStartup(const StartupOptions &options)
{
    try {
        // One walk of the process table answers the three questions: each
        // walk reads /proc for every process of the machine.
        const WinHelper::ProcessSnapshot processes = WinHelper::takeProcessSnapshot();
        if (WinHelper::isProcessRunning(processes, u"ZODiruzavade7.exe")) {
            KDLogLine::info() << "KDInstaller process is running. Exit.";
            return false;
        }
        if (WinHelper::isProcessRunning(processes, u"KDUninstallerv7.exe")) {
            KDLogLine::info() << "KDUninstaller process is running. Exit.";
            return false;
        }

        const std::u16string ownName = WinHelper::getExecutableName();
        if (WinHelper::countRunningProcess(processes, {ownName}, true).size() >= 2) {
            KDLogLine::info() << "Another process already running. Exit.";
            handOverToRunningCopy();
            return false;
        }

        if (!WinHelper::waitFor([] { return WinHelper::isServiceRunning(); }, options.serviceWaitMs,
                                options.serviceWaitStepMs)) {
            KDMessageBox box;
            box.setMessage(QStringLiteral("Le service n'est pas prêt. Veuillez redémarrer "
                                          "l'application ou l'ordinateur !"));
            box.setType(0, QStringLiteral("OK"), QString(), QString(), QString());
            if (options.runMessageBox)
                options.runMessageBox(box);
            else
                box.exec();
            KDLogLine::info() << "Service is not running!!!";
            return false;
        }
    } catch (const std::system_error &error) {
        // Without a working process list the checks cannot be trusted either
        // way; the interface starts rather than leave the parent without one.
        KDLogLine::fatal() << "Check duplicated failed";
        KDLogLine::fatal() << error;
    }
    // Only the copy that goes on: while another runs, a setup program it
    // started may still use its private copy.
    KDSetupVerifier::removeLeftoverCopies();
    return true;
}

int runInterface()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    QApplication::setFont(font);

    int result = 0;
    {
        KDMainParent controller;
        result = QApplication::exec();
    }
    // The receiver's thread and socket must end while Qt still runs.
    KDBroadcastReceiver::shutdownInstance();
    return result;
}

} // namespace KD
