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
#include <QJsonObject>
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

// The account's kept file, shared by the checks (KDMailedCodeCheck.h,
// KDAnswerThrottle.h): one JSON object, a member per check.
namespace GuessStore {

constexpr const char AnswerKey[] = "answer";
constexpr const char RecoveryKey[] = "recoveryCode";
constexpr const char AddressKey[] = "addressChangeCode";
constexpr double LatestTime = 9007199254740992.0; // 2^53, exact in a double

// The state of one check: read from the file, which is written back at once
// when it was damaged, so that its strict state runs its course from now.
QJsonObject loadSlot(const char *key);
void saveSlot(const char *key, const QJsonObject &slot);
// A whole number of the kept file in [low, high]; false for anything else.
bool keptNumber(const QJsonObject &object, const char *key, double low, double high, int64_t &out);
bool keptBytes(const QJsonObject &object, const char *key, bool base64, QByteArray &out);
// The fewest wrong answers that bring the longest wait.
int strictWrongAnswers();
// A mailed code's slot.
QJsonObject codeJson(const QByteArray &salt, const QByteArray &codeHash, int64_t issuedAt,
                     int wrongTries, const QByteArray &lastWrongHash);
void wipe(QByteArray &bytes);

} // namespace GuessStore

namespace testing {
// The file that keeps the current account's limits under the current root.
QString guessLimitsFile();
} // namespace testing

} // namespace KD
