// How many guesses the parent's secrets allow. A code mailed to the parent
// takes a few wrong tries and lives a few minutes; the secret answer makes
// every try after a few wrong ones wait, longer each time. The state belongs
// to the process, not to a dialog: closing a dialog and opening it again
// gives no fresh tries. GUI thread only.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace KD {

// Milliseconds of a monotonic clock; tests put their own clock in.
using GuessClock = std::function<int64_t()>;
// An empty clock puts the steady clock back.
void setGuessClock(GuessClock clock);
int64_t guessClockNow();

// The code last mailed for one purpose, and the tries made on it.
class MailedCodeCheck
{
public:
    static constexpr int MaxWrongTries = 5;
    static constexpr int64_t LifetimeMs = 10 * 60 * 1000;

    enum class Verdict {
        Accepted,
        Wrong,
        // No code, too old, or its wrong tries used up: only a new code helps.
        Spent,
    };

    MailedCodeCheck() = default;
    ~MailedCodeCheck();
    MailedCodeCheck(const MailedCodeCheck &) = delete;
    MailedCodeCheck &operator=(const MailedCodeCheck &) = delete;
    MailedCodeCheck(MailedCodeCheck &&) = delete;
    // Forgets everything (tests start each case from here).
    void reset();

    // A new code was mailed: it replaces the former one with all its tries.
    void issue(const QString &code);
    void forget();
    // Compares the text exactly. A wrong text counts as a try unless it is
    // empty or the wrong text checked last time: a page that checks the same input
    // again to show its verdict gives no new guess.
    Verdict check(const QString &typed);
    // A code is held that may still be typed.
    bool isUsable() const;

    // The recovery dialog's code and the code of a new parent address.
    static MailedCodeCheck &recovery();
    static MailedCodeCheck &addressChange();

private:
    QString code;
    int64_t issuedAt = 0;
    int wrongTries = 0;
    QString lastWrong;
};

// The secret answer's tries: the first few wrong answers are free, each
// further one makes the next try wait, doubling up to a minute.
class AnswerThrottle
{
public:
    static constexpr int FreeWrongAnswers = 5;
    static constexpr int64_t FirstWaitMs = 1000;
    static constexpr int64_t LongestWaitMs = 60 * 1000;

    void reset();
    // 0 when an answer may be checked now.
    int64_t remainingWaitMs() const;
    void recordWrong();
    // The parent proved to be the parent: the count starts again.
    void recordRight();
    int wrongAnswers() const { return wrong; }

    static AnswerThrottle &instance();

private:
    int wrong = 0;
    int64_t lastWrongAt = 0;
};

} // namespace KD
