#include "KDAnswerThrottle.h"

#include "KDGuessLimits.h"
#include "KDLogLine.h"
#include "KdPlatform.h"

#include <QJsonObject>

#include <algorithm>

namespace KD {

namespace {

// Past this count more wrong answers change nothing; it keeps the counter
// far from overflowing.
constexpr int kMostWrongAnswers = 1000000;

} // namespace

AnswerThrottle::AnswerThrottle(bool kept) : kept(kept) {}

AnswerThrottle::State &AnswerThrottle::current() const
{
    if (!kept || loadedRoot == kdwin::rootGeneration())
        return state;
    loadedRoot = kdwin::rootGeneration();
    const QJsonObject slot = GuessStore::loadSlot(GuessStore::AnswerKey);
    State loaded;
    int64_t wrong = 0;
    const bool valid = slot.isEmpty()
                       || (GuessStore::keptNumber(slot, "wrong", 0, kMostWrongAnswers, wrong)
                           && GuessStore::keptNumber(slot, "lastWrongAt", 0, GuessStore::LatestTime,
                                                     loaded.lastWrongAt));
    if (!valid) {
        KDLogLine::warn() << "Guess limits: the answer's kept state is damaged; the longest "
                             "wait applies";
        wrong = GuessStore::strictWrongAnswers();
        loaded.lastWrongAt = guessClockNow();
    }
    loaded.wrong = int(wrong);
    state = loaded;
    // The strict state replaces the damage, so that its wait runs down.
    if (!valid)
        save();
    return state;
}

void AnswerThrottle::save() const
{
    if (kept)
        GuessStore::saveSlot(
            GuessStore::AnswerKey,
            QJsonObject{{QStringLiteral("wrong"), state.wrong},
                        {QStringLiteral("lastWrongAt"), double(state.lastWrongAt)}});
}

void AnswerThrottle::reset()
{
    current();
    state = State();
    save();
}

int AnswerThrottle::wrongAnswers() const
{
    return current().wrong;
}

int64_t AnswerThrottle::remainingWaitMs() const
{
    State &s = current();
    if (s.wrong < FreeWrongAnswers)
        return 0;
    // Doubling from the first wait; past six doublings the longest wait holds.
    const int doublings = std::min(s.wrong - FreeWrongAnswers, 6);
    const int64_t wait = std::min(FirstWaitMs << doublings, LongestWaitMs);
    // A wall clock set back makes the wait start again from now, never last
    // for as long as the clock went back.
    const int64_t now = guessClockNow();
    s.lastWrongAt = std::min(s.lastWrongAt, now);
    const int64_t elapsed = now - s.lastWrongAt;
    return elapsed >= wait ? 0 : wait - elapsed;
}

void AnswerThrottle::recordWrong()
{
    State &s = current();
    s.wrong = std::min(s.wrong + 1, kMostWrongAnswers);
    s.lastWrongAt = guessClockNow();
    save();
}

void AnswerThrottle::recordRight()
{
    reset();
}

AnswerThrottle &AnswerThrottle::instance()
{
    static AnswerThrottle throttle(true);
    return throttle;
}

} // namespace KD
