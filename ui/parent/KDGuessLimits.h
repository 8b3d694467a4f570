// How many guesses the parent's secrets allow. A code mailed to the parent
// takes a few wrong tries and lives a few minutes; the secret answer makes
// every try after a few wrong ones wait, longer each time. The state belongs
// to the account, not to a dialog or a process: closing a dialog or ending
// the program and opening it again gives no fresh tries. The shared checks
// keep their state in one owner-only file per account under the platform
// root, written whole at each change; a file that cannot be read or trusted
// counts as every limit reached. GUI thread only.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace KD {

// Milliseconds of the wall clock (it has to mean the same in the next
// process); tests put their own clock in.
using GuessClock = std::function<int64_t()>;
// An empty clock puts the wall clock back.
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

    // Which kept state a check reads and writes; None keeps it in the object.
    enum class Kept { None, Recovery, AddressChange };

    explicit MailedCodeCheck(Kept kept = Kept::None);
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
    // The code is never held or kept in the clear: only its hash, salted
    // afresh for each code, and the hash of the wrong text checked last.
    struct State
    {
        QByteArray salt;
        QByteArray codeHash; // empty: no code
        int64_t issuedAt = 0;
        int wrongTries = 0;
        QByteArray lastWrongHash;
    };
    // The kept state, read at the first use and again after the platform
    // root changed; save() writes it back.
    State &current() const;
    void save() const;
    QByteArray hashOf(const QString &text) const;

    Kept kept;
    mutable State state;
    mutable int loadedRoot = -1;
};

// The secret answer's tries: the first few wrong answers are free, each
// further one makes the next try wait, doubling up to a minute.
class AnswerThrottle
{
public:
    static constexpr int FreeWrongAnswers = 5;
    static constexpr int64_t FirstWaitMs = 1000;
    static constexpr int64_t LongestWaitMs = 60 * 1000;

    // Kept: the state is the account's kept one; otherwise the object's own.
    explicit AnswerThrottle(bool kept = false);

    void reset();
    // 0 when an answer may be checked now.
    int64_t remainingWaitMs() const;
    void recordWrong();
    // The parent proved to be the parent: the count starts again.
    void recordRight();
    int wrongAnswers() const;

    static AnswerThrottle &instance();

private:
    struct State
    {
        int wrong = 0;
        int64_t lastWrongAt = 0;
    };
    State &current() const;
    void save() const;

    bool kept;
    mutable State state;
    mutable int loadedRoot = -1;
};

namespace testing {
// The file that keeps the current account's limits under the current root.
QString guessLimitsFile();
} // namespace testing

} // namespace KD
