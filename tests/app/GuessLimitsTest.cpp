// The tries on the parent's secrets, on a clock the test moves: a mailed
// code takes five wrong tries and lives ten minutes, the secret answer makes
// every try after five wrong ones wait, doubling from one second to a minute.
#include "KDAnswerThrottle.h"
#include "KDGuessLimits.h"
#include "KDMailedCodeCheck.h"
#include "KdPlatform.h"
#include "KdTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using KD::AnswerThrottle;
using KD::MailedCodeCheck;
using Verdict = MailedCodeCheck::Verdict;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class GuessLimits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KD::setGuessClock([this] { return now; });
    }
    void TearDown() override { KD::setGuessClock(nullptr); }

    int64_t now = 5000000;
};

TEST_F(GuessLimits, MailedCodeTakesFiveWrongTriesThenOnlyANewCode)
{
    MailedCodeCheck check;
    EXPECT_EQ(check.check(QString()), Verdict::Spent) << "no code sent yet";
    EXPECT_EQ(check.check(QStringLiteral("123456")), Verdict::Spent);

    check.issue(QStringLiteral("123456"));
    for (const char *wrong : {"000001", "000002", "000003", "000004"})
        EXPECT_EQ(check.check(QLatin1String(wrong)), Verdict::Wrong) << wrong;
    EXPECT_TRUE(check.isUsable());
    EXPECT_EQ(check.check(QStringLiteral("000005")), Verdict::Spent) << "the fifth wrong try";
    EXPECT_FALSE(check.isUsable());
    EXPECT_EQ(check.check(QStringLiteral("123456")), Verdict::Spent) << "the right one, too late";

    // A new code comes with its own tries; the spent one opens nothing.
    check.issue(QStringLiteral("654321"));
    EXPECT_EQ(check.check(QStringLiteral("123456")), Verdict::Wrong);
    EXPECT_EQ(check.check(QStringLiteral("654321")), Verdict::Accepted);
    check.forget();
    EXPECT_EQ(check.check(QStringLiteral("654321")), Verdict::Spent);
}

TEST_F(GuessLimits, OnlyNewGuessesCount)
{
    MailedCodeCheck check;
    check.issue(QStringLiteral("123456"));
    // The same wrong text checked again, and an empty field, are no new guess.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(check.check(QStringLiteral("999999")), Verdict::Wrong);
        EXPECT_EQ(check.check(QString()), Verdict::Wrong);
    }
    // Case and blanks count: a blank before the code is a wrong guess.
    for (const char *wrong : {" 123456", "123456 ", "12345"})
        EXPECT_EQ(check.check(QLatin1String(wrong)), Verdict::Wrong) << wrong;
    EXPECT_EQ(check.check(QStringLiteral("123456")), Verdict::Accepted);
}

TEST_F(GuessLimits, MailedCodeExpiresAfterTenMinutes)
{
    MailedCodeCheck check;
    check.issue(QStringLiteral("123456"));
    now += MailedCodeCheck::LifetimeMs - 1;
    EXPECT_EQ(check.check(QStringLiteral("123456")), Verdict::Accepted);
    now += 1;
    EXPECT_EQ(check.check(QStringLiteral("123456")), Verdict::Spent);
    check.issue(QStringLiteral("123456"));
    EXPECT_EQ(check.check(QStringLiteral("123456")), Verdict::Accepted)
        << "a new code, a new start";
}

TEST_F(GuessLimits, AnswerWaitsDoubleFromOneSecondToAMinute)
{
    AnswerThrottle throttle;
    // The wait after each wrong answer, the first five free.
    const int64_t waits[] = {0, 0, 0, 0, 1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
    for (size_t i = 0; i < std::size(waits); ++i) {
        throttle.recordWrong();
        EXPECT_EQ(throttle.remainingWaitMs(), waits[i]) << "after wrong answer " << i + 1;
        now += waits[i];
        EXPECT_EQ(throttle.remainingWaitMs(), 0) << "after wrong answer " << i + 1;
    }
    for (int i = 0; i < 100; ++i)
        throttle.recordWrong();
    EXPECT_EQ(throttle.remainingWaitMs(), AnswerThrottle::LongestWaitMs) << "many more";

    // The wait runs down with the clock; the right answer starts the count again.
    now += 59999;
    EXPECT_EQ(throttle.remainingWaitMs(), 1);
    throttle.recordRight();
    EXPECT_EQ(throttle.remainingWaitMs(), 0);
    for (int i = 0; i < 4; ++i)
        throttle.recordWrong();
    EXPECT_EQ(throttle.remainingWaitMs(), 0);
}

// The kept state: what one instance counted, a later one (a program started
// again) reads from the account's file under the platform root.
class KeptGuessLimits : public GuessLimits
{
protected:
    static QString file() { return KD::testing::guessLimitsFile(); }
    static mode_t modeOf(const QString &path)
    {
        struct stat info = {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        return info.st_mode & 07777;
    }

    kdtest::ScopedRoot root;
};

TEST_F(KeptGuessLimits, LimitsHoldForTheNextInstanceInAnOwnerOnlyFile)
{
    {
        AnswerThrottle throttle(true);
        for (int i = 0; i < 7; ++i)
            throttle.recordWrong();
        MailedCodeCheck code(MailedCodeCheck::Kept::Recovery);
        code.issue(QStringLiteral("123456"));
        for (const char *wrong : {"000001", "000002", "000003", "000004"})
            EXPECT_EQ(code.check(QLatin1String(wrong)), Verdict::Wrong);
        MailedCodeCheck other(MailedCodeCheck::Kept::AddressChange);
        other.issue(QStringLiteral("777777"));
    }
    now += 1000;
    {
        AnswerThrottle throttle(true);
        EXPECT_EQ(throttle.wrongAnswers(), 7);
        EXPECT_EQ(throttle.remainingWaitMs(), 3000);
        MailedCodeCheck code(MailedCodeCheck::Kept::Recovery);
        EXPECT_TRUE(code.isUsable());
        EXPECT_EQ(code.check(QStringLiteral("000004")), Verdict::Wrong) << "checked last: no guess";
        EXPECT_EQ(code.check(QStringLiteral("000005")), Verdict::Spent) << "the fifth wrong try";
        MailedCodeCheck other(MailedCodeCheck::Kept::AddressChange);
        EXPECT_EQ(other.check(QStringLiteral("777777")), Verdict::Accepted) << "its own state";
    }
    {
        MailedCodeCheck code(MailedCodeCheck::Kept::Recovery);
        EXPECT_EQ(code.check(QStringLiteral("123456")), Verdict::Spent) << "spent stays spent";
        // The right answer starts the count again, also for the next one.
        AnswerThrottle throttle(true);
        throttle.recordRight();
        EXPECT_EQ(AnswerThrottle(true).wrongAnswers(), 0);
    }
    // Not a code nor a wrong text in the clear; owner-only, in an
    // owner-only folder.
    const QByteArray bytes = kdtest::readFile(file());
    ASSERT_FALSE(bytes.isEmpty());
    for (const char *secret : {"123456", "000004", "000005", "777777"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    EXPECT_EQ(modeOf(file()), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(file()).path()), mode_t(0700));
    // An instance without a kept state neither reads nor writes the file.
    AnswerThrottle own;
    EXPECT_EQ(own.wrongAnswers(), 0);
    for (int i = 0; i < 9; ++i)
        own.recordWrong();
    EXPECT_EQ(AnswerThrottle(true).wrongAnswers(), 0);
}

TEST_F(KeptGuessLimits, ADamagedFileCountsAsEveryLimitReached)
{
    const QByteArray good = [] {
        AnswerThrottle(true).reset();
        return kdtest::readFile(file());
    }();
    ASSERT_FALSE(good.isEmpty());
    const struct
    {
        const char *what;
        std::function<void()> spoil;
        bool needsRoot = false;
    } cases[] = {
        {"not JSON", [] { writeFile(file(), "\x01\x02garbage"); }},
        {"cut short", [&] { writeFile(file(), good.left(good.size() / 2)); }},
        {"empty", [] { writeFile(file(), ""); }},
        {"no format", [] { writeFile(file(), "{}"); }},
        {"another format", [] { writeFile(file(), "{\"format\":2}"); }},
        {"a state of the wrong kind",
         [] { writeFile(file(), "{\"format\":1,\"answer\":5,\"recoveryCode\":[]}"); }},
        {"numbers out of range",
         [] {
             writeFile(file(), "{\"format\":1,\"answer\":{\"wrong\":-3,\"lastWrongAt\":0},"
                               "\"recoveryCode\":{\"salt\":\"\",\"code\":\"00\",\"issuedAt\":0,"
                               "\"wrongTries\":-1,\"lastWrong\":\"\"}}");
         }},
        {"open to others",
         [&] {
             writeFile(file(), good);
             ::chmod(QFile::encodeName(file()).constData(), 0666);
         }},
        {"another account's",
         [&] {
             writeFile(file(), good);
             ::chmod(QFile::encodeName(file()).constData(), 0600);
             ASSERT_EQ(::chown(QFile::encodeName(file()).constData(), 4321, 4321), 0);
         },
         true},
        {"not a file",
         [] {
             QFile::remove(file());
             QDir().mkpath(file());
         }},
    };
    kdtest::RootOnlyCases rootOnly;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !rootOnly.runs(c.what))
            continue;
        {
            MailedCodeCheck code(MailedCodeCheck::Kept::Recovery);
            code.issue(QStringLiteral("123456"));
        }
        c.spoil();

        AnswerThrottle throttle(true);
        EXPECT_EQ(throttle.remainingWaitMs(), AnswerThrottle::LongestWaitMs);
        MailedCodeCheck code(MailedCodeCheck::Kept::Recovery);
        EXPECT_EQ(code.check(QStringLiteral("123456")), Verdict::Spent);
        MailedCodeCheck other(MailedCodeCheck::Kept::AddressChange);
        EXPECT_FALSE(other.isUsable());

        // The strict state is written over the damage and runs its course:
        // the next instance waits what is left, then may try again.
        if (!QFileInfo(file()).isDir()) {
            EXPECT_EQ(modeOf(file()), mode_t(0600));
            now += 20000;
            EXPECT_EQ(AnswerThrottle(true).remainingWaitMs(),
                      AnswerThrottle::LongestWaitMs - 20000);
            now += AnswerThrottle::LongestWaitMs;
            EXPECT_EQ(AnswerThrottle(true).remainingWaitMs(), 0);
        }
        // A new code comes with its own tries.
        code.issue(QStringLiteral("654321"));
        EXPECT_EQ(code.check(QStringLiteral("654321")), Verdict::Accepted);
    }
    KDTEST_SKIP_LEFT_OUT(rootOnly);
}

// A real second process of this test program reads what this one kept.
TEST_F(KeptGuessLimits, LimitsHoldInTheNextProcess)
{
    KD::setGuessClock(nullptr); // the next process has the wall clock only
    for (int i = 0; i < 10; ++i)
        AnswerThrottle::instance().recordWrong(); // a wait of 32 s
    MailedCodeCheck::recovery().issue(QStringLiteral("123456"));
    for (const char *wrong : {"000001", "000002", "000003", "000004"})
        EXPECT_EQ(MailedCodeCheck::recovery().check(QLatin1String(wrong)), Verdict::Wrong);

    QProcess next;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KD_GUESS_LIMITS_ROOT"), root.path());
    next.setProcessEnvironment(environment);
    next.setProcessChannelMode(QProcess::MergedChannels);
    next.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=GuessLimitsNextProcess.*")});
    ASSERT_TRUE(next.waitForFinished(30000));
    const QByteArray output = next.readAll();
    EXPECT_EQ(next.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[       OK ] GuessLimitsNextProcess")) << output.toStdString();

    // What that process counted is this account's too (a root set again
    // makes this process read the file anew).
    kdwin::testing::resetForTest(root.path());
    EXPECT_EQ(AnswerThrottle::instance().wrongAnswers(), 10);
    EXPECT_EQ(MailedCodeCheck::recovery().check(QStringLiteral("123456")), Verdict::Spent);
    MailedCodeCheck::recovery().reset();
    AnswerThrottle::instance().reset();
}

// Runs only when started by the test above, in a process of its own.
TEST(GuessLimitsNextProcess, SeesWhatTheEarlierProcessCounted)
{
    const QByteArray root = qgetenv("KD_GUESS_LIMITS_ROOT");
    if (root.isEmpty())
        GTEST_SKIP() << "started by KeptGuessLimits.LimitsHoldInTheNextProcess";
    kdwin::testing::resetForTest(QString::fromLocal8Bit(root));
    EXPECT_EQ(AnswerThrottle::instance().wrongAnswers(), 10);
    EXPECT_GT(AnswerThrottle::instance().remainingWaitMs(), 20000);
    EXPECT_EQ(MailedCodeCheck::recovery().check(QStringLiteral("000005")), Verdict::Spent)
        << "the fifth wrong try";
    EXPECT_EQ(MailedCodeCheck::recovery().check(QStringLiteral("123456")), Verdict::Spent);
}

} // namespace
