#include "KDGuessLimits.h"

#include "KDFPTextCompare.h"

#include <algorithm>
#include <chrono>

namespace KD {

namespace {

GuessClock &installedClock()
{
    static GuessClock clock;
    return clock;
}

void wipe(QString &text)
{
    text.fill(QLatin1Char('0'));
    text.clear();
}

} // namespace

void setGuessClock(GuessClock clock)
{
    installedClock() = std::move(clock);
}

int64_t guessClockNow()
{
    if (installedClock())
        return installedClock()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

MailedCodeCheck::~MailedCodeCheck()
{
    forget();
}

void MailedCodeCheck::reset()
{
    forget();
}

void MailedCodeCheck::issue(const QString &newCode)
{
    forget();
    code = newCode;
    issuedAt = guessClockNow();
}

void MailedCodeCheck::forget()
{
    wipe(code);
    wipe(lastWrong);
    wrongTries = 0;
    issuedAt = 0;
}

bool MailedCodeCheck::isUsable() const
{
    return !code.isEmpty() && wrongTries < MaxWrongTries && guessClockNow() - issuedAt < LifetimeMs;
}

MailedCodeCheck::Verdict MailedCodeCheck::check(const QString &typed)
{
    if (!isUsable())
        return Verdict::Spent;
    if (FP::equalInConstantTime(typed, code))
        return Verdict::Accepted;
    // Nothing typed is no guess.
    if (typed.isEmpty())
        return Verdict::Wrong;
    if (wrongTries == 0 || typed != lastWrong) {
        ++wrongTries;
        wipe(lastWrong);
        lastWrong = typed;
    }
    // The try that uses the last chance already asks for a new code.
    return wrongTries < MaxWrongTries ? Verdict::Wrong : Verdict::Spent;
}

MailedCodeCheck &MailedCodeCheck::recovery()
{
    static MailedCodeCheck check;
    return check;
}

MailedCodeCheck &MailedCodeCheck::addressChange()
{
    static MailedCodeCheck check;
    return check;
}

void AnswerThrottle::reset()
{
    wrong = 0;
    lastWrongAt = 0;
}

int64_t AnswerThrottle::remainingWaitMs() const
{
    if (wrong < FreeWrongAnswers)
        return 0;
    // Doubling from the first wait; past six doublings the longest wait holds.
    const int doublings = std::min(wrong - FreeWrongAnswers, 6);
    const int64_t wait = std::min(FirstWaitMs << doublings, LongestWaitMs);
    const int64_t elapsed = std::max<int64_t>(0, guessClockNow() - lastWrongAt);
    return elapsed >= wait ? 0 : wait - elapsed;
}

void AnswerThrottle::recordWrong()
{
    ++wrong;
    lastWrongAt = guessClockNow();
}

void AnswerThrottle::recordRight()
{
    reset();
}

AnswerThrottle &AnswerThrottle::instance()
{
    static AnswerThrottle throttle;
    return throttle;
}

} // namespace KD
