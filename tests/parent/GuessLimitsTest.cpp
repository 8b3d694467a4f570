// The tries on the parent's secrets, on a clock the test moves: a mailed
// code takes five wrong tries and lives ten minutes, the secret answer makes
// every try after five wrong ones wait, doubling from one second to a minute.
#include "KDGuessLimits.h"

#include <gtest/gtest.h>

namespace {

using KD::AnswerThrottle;
using KD::MailedCodeCheck;
using Verdict = MailedCodeCheck::Verdict;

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

} // namespace
