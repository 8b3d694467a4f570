/*
 * Checks which Qt messages get past the terminal filter for different values of KD_DEBUG. A
 * capturing handler goes in first and the filter on top of it, so g_shown holds what the filter
 * passed on. Both tests finish by putting the former handler back and unsetting KD_DEBUG.
 */
#include "KDTerminalOutput.h"

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

QStringList g_shown;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_shown << message;
}

// Sends one message of each kind through the filter, installed under the
// given KD_DEBUG (null: unset), and returns those that reached the handler
// behind it.
QStringList shownWith(const char *debugVariable)
{
    if (debugVariable)
        qputenv("KD_DEBUG", debugVariable);
    else
        qunsetenv("KD_DEBUG");
    const QtMessageHandler before = qInstallMessageHandler(capture);
    KD::installTerminalFilter();
    g_shown.clear();
    qDebug("Item is disabled!");
    qInfo("an info");
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set");
    qCritical("a critical error");
    qInstallMessageHandler(before);
    qunsetenv("KD_DEBUG");
    return g_shown;
}

TEST(TerminalOutputTest, DebugOutputOnlyWhenAskedForErrorsAlways)
{
    const QStringList all = {"Item is disabled!", "an info",
                             "QStandardPaths: XDG_RUNTIME_DIR not set", "a critical error"};
    // An empty value and "0" count the same as an unset variable, while "yes" works like "1". With
    // output off, even the warning is held back.
    const struct
    {
        const char *variable;
        QStringList shown;
    } cases[] = {
        {nullptr, {"a critical error"}},
        {"", {"a critical error"}},
        {"0", {"a critical error"}},
        {"1", all},
        {"yes", all},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shownWith(c.variable), c.shown) << (c.variable ? c.variable : "(unset)");
}

TEST(TerminalOutputTest, InstallingAgainFollowsTheVariableWithoutLooping)
{
    const QtMessageHandler before = qInstallMessageHandler(capture);
    qunsetenv("KD_DEBUG");
    KD::installTerminalFilter();
    qputenv("KD_DEBUG", "1");
    KD::installTerminalFilter(); // must not take itself for the next handler
    g_shown.clear();
    qDebug("shown now");
    // Comparing the whole list also shows that two installations do not deliver the message twice.
    EXPECT_EQ(g_shown, QStringList{"shown now"});
    qInstallMessageHandler(before);
    qunsetenv("KD_DEBUG");
}

} // namespace
