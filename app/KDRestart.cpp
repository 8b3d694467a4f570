#include "KDRestart.h"

#include "KDLogLine.h"
#include "KdLaunch.h"
#include "KdPlatform.h"
#include "KdProcess.h"

#include <QCoreApplication>

#include <string>

namespace KD {

bool startRestartHelper()
{
    // The helper gets the program's path and this copy's id as arguments of
    // their own: no path ever becomes part of a script or a shell line.
    // After its second it ends this copy if it still runs (its worker can be
    // held in a long exchange) and waits until it is gone.
    const QString program = QCoreApplication::applicationFilePath();
    const QString helper = QStringLiteral("/bin/sh");
    const QString line = windowsCommandLine({helper, QStringLiteral("-c"), restartScript(), program,
                                             QString::number(kdwin::GetCurrentProcessId())});
    std::u16string commandLine = line.toStdU16String();
    const std::u16string application = helper.toStdU16String();
    kdwin::STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = kdwin::STARTF_USESHOWWINDOW;
    startup.wShowWindow = kdwin::SW_HIDE;
    kdwin::PROCESS_INFORMATION process = {};
    if (!kdwin::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr,
                               kdwin::FALSE, kdwin::CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                               &process)) {
        // Quitting now would leave the machine without the interface.
        KDLogLine::fatal() << "Restart failed: the helper could not be started, error "
                           << kdwin::GetLastError() << "; this copy keeps running";
        return false;
    }
    kdwin::CloseHandle(process.hProcess);
    kdwin::CloseHandle(process.hThread);
    KDLogLine::info() << "Restart: a new copy starts in one second";
    return true;
}

QString restartScript()
{
    return QStringLiteral("sleep 1; kill -KILL \"$1\" 2>/dev/null; n=0; "
                          "while [ $n -lt 50 ] && [ -e \"/proc/$1\" ] "
                          "&& ! grep -qs '^State:[[:space:]]*[ZX]' \"/proc/$1/status\"; "
                          "do sleep 0.1; n=$((n+1)); done; exec \"$0\"");
}

QString windowsCommandLine(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments) {
        // Backslashes count only before a quote: there they are doubled, and
        // the quote itself is escaped.
        QString item = QStringLiteral("\"");
        int backslashes = 0;
        for (const QChar c : argument) {
            if (c == QLatin1Char('\\')) {
                ++backslashes;
                continue;
            }
            if (c == QLatin1Char('"')) {
                item += QString(backslashes * 2 + 1, QLatin1Char('\\'));
                item += c;
            } else {
                item += QString(backslashes, QLatin1Char('\\'));
                item += c;
            }
            backslashes = 0;
        }
        item += QString(backslashes * 2, QLatin1Char('\\'));
        item += QLatin1Char('"');
        quoted << item;
    }
    return quoted.join(QLatin1Char(' '));
}

} // namespace KD
