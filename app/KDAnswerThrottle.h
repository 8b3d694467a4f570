// The waits between tries at the secret answer; kept for the account
// (KDGuessLimits.h).
#pragma once

#include <cstdint>

namespace KD {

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

} // namespace KD
