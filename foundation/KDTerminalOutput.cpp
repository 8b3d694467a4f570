/*
 * Puts a filter ahead of the current Qt message handler and passes on to it what the filter lets
 * through.
 */
#include "KDTerminalOutput.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

QtMessageHandler g_next = nullptr;
bool g_verbose = false;

void filterMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!g_verbose && (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg))
        return;
    if (g_next)
        g_next(type, context, message);
}

} // namespace

void KD::installTerminalFilter()
{
    const QByteArray asked = qgetenv("KD_DEBUG");
    g_verbose = !asked.isEmpty() && asked != "0";
    const QtMessageHandler previous = qInstallMessageHandler(filterMessage);
    // On a repeated call the previous handler is the filter itself; storing it would make
    // filterMessage() call itself without end.
    if (previous != filterMessage)
        g_next = previous;
}
