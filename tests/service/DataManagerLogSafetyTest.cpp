// What the data manager writes about the family: configuration values stay
// off the debug output (stderr), and a name chosen to look like log lines
// stays on its own line in the log.
#include "DataManagerFixture.h"

#include <QList>
#include <QStringList>

using kdtest::DataManagerTest;

namespace {

QStringList *debugOutput = nullptr;

void keepDebugOutput(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (debugOutput)
        debugOutput->append(message);
}

TEST_F(DataManagerTest, ConfigurationStaysOffTheDebugOutput)
{
    QStringList output;
    debugOutput = &output;
    const QtMessageHandler previous = qInstallMessageHandler(keepDebugOutput);
    ASSERT_TRUE(dm->importData());
    ASSERT_TRUE(dm->changeQuestionAnswer(u"Animal préféré ?", u"chat"));
    ASSERT_TRUE(dm->changeAllowStatistic(false));
    dm->checkAdminPassword(u"wrong");
    dm->updateAdminPasswordHash(u"Secret123");
    qInstallMessageHandler(previous);
    debugOutput = nullptr;

    const QString all = output.join('\n');
    for (const char *secret : {"Couleur", "Animal", "Léa", "Parent", "chat", "Secret123"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(secret)))
            << secret << ": " << all.toStdString();
}

// A name holds at most 21 characters: enough to start a line with a date.
TEST_F(DataManagerTest, ForgedNameCannotWriteLogLines)
{
    ASSERT_TRUE(dm->importData());
    const std::u16string forged = u"\r\n17/12/2026 10:00:00";
    ASSERT_TRUE(dm->changeUserName(5, forged));
    ASSERT_EQ(dm->clientData().getUserInfo(5).getName(), forged);

    int nameLines = 0;
    for (const QByteArray &line : logBytes().split('\n')) {
        EXPECT_FALSE(line.startsWith("17/12/2026 10:00:00")) << line.constData();
        if (line.endsWith("[ INFO] - Username: \\r\\n17/12/2026 10:00:00\r"))
            ++nameLines;
    }
    EXPECT_EQ(nameLines, 1);
}

} // namespace
