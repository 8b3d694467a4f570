/*
 * Stores a salted hash of a mailed code and counts the wrong texts typed for it. The public
 * operations pass through current() first, which loads the kept slot when the platform root has
 * changed, so the state must not be used before that call. Changes to the code or the count are
 * written back by save(). An accepted code is not used up by check(); it goes with forget(), a new
 * issue() or its age.
 */
#include "KDMailedCodeCheck.h"

#include "KDFPTextCompare.h"
#include "KDGuessLimits.h"
#include "KDLogLine.h"
#include "KdPlatform.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>

namespace KD {

MailedCodeCheck::MailedCodeCheck(Kept kept) : kept(kept) {}

MailedCodeCheck::~MailedCodeCheck()
{
    // Wiped, not written: the kept state stays as the last change left it.
    GuessStore::wipe(state.codeHash);
    GuessStore::wipe(state.lastWrongHash);
}

MailedCodeCheck::State &MailedCodeCheck::current() const
{
    if (kept == Kept::None || loadedRoot == kdwin::rootGeneration())
        return state;
    loadedRoot = kdwin::rootGeneration();
    const QJsonObject slot = GuessStore::loadSlot(kept == Kept::Recovery ? GuessStore::RecoveryKey
                                                                         : GuessStore::AddressKey);
    State loaded;
    int64_t wrongTries = 0;
    // An empty slot is valid and means no code and no tries. Otherwise all five fields must pass,
    // and the first bad one ends the test.
    const bool valid
        = slot.isEmpty()
          || (GuessStore::keptBytes(slot, "salt", true, loaded.salt)
              && GuessStore::keptBytes(slot, "code", false, loaded.codeHash)
              && GuessStore::keptBytes(slot, "lastWrong", false, loaded.lastWrongHash)
              && GuessStore::keptNumber(slot, "issuedAt", 0, GuessStore::LatestTime,
                                        loaded.issuedAt)
              && GuessStore::keptNumber(slot, "wrongTries", 0, MaxWrongTries, wrongTries));
    loaded.wrongTries = int(wrongTries);
    if (!valid) {
        KDLogLine::warn() << "Guess limits: a mailed code's kept state is damaged; it counts "
                             "as spent";
        // Fields read before the bad one are dropped, leaving no hash and five wrong tries; the
        // save below makes that the kept state.
        loaded = State();
        loaded.wrongTries = MaxWrongTries;
    }
    GuessStore::wipe(state.codeHash);
    GuessStore::wipe(state.lastWrongHash);
    state = loaded;
    if (!valid)
        save();
    return state;
}

void MailedCodeCheck::save() const
{
    if (kept == Kept::None)
        return;
    GuessStore::saveSlot(kept == Kept::Recovery ? GuessStore::RecoveryKey : GuessStore::AddressKey,
                         GuessStore::codeJson(state.salt, state.codeHash, state.issuedAt,
                                              state.wrongTries, state.lastWrongHash));
}

// Uses the salt now in the state, so issue() has to fill the salt before it hashes the code.
QByteArray MailedCodeCheck::hashOf(const QString &text) const
{
    QByteArray bytes = state.salt + text.toUtf8();
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    GuessStore::wipe(bytes);
    return hash;
}

void MailedCodeCheck::reset()
{
    forget();
}

void MailedCodeCheck::issue(const QString &newCode)
{
    // Marks the current root as loaded. Otherwise the next check would read the file over the
    // state set here and lose a new code whose save had failed.
    current();
    GuessStore::wipe(state.codeHash);
    GuessStore::wipe(state.lastWrongHash);
    state.salt.resize(16);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(state.salt.data()),
                                          state.salt.size() / int(sizeof(quint32)));
    state.codeHash = hashOf(newCode);
    state.issuedAt = guessClockNow();
    state.wrongTries = 0;
    save();
}

void MailedCodeCheck::forget()
{
    current();
    GuessStore::wipe(state.codeHash);
    GuessStore::wipe(state.lastWrongHash);
    state = State();
    save();
}

bool MailedCodeCheck::isUsable() const
{
    State &s = current();
    // A wall clock set back must not keep a code alive for as long as it
    // went back: its age counts from now at the latest.
    const int64_t now = guessClockNow();
    // With a code issued at 1,000,000 and the clock set back to 400,000, the issue time becomes
    // 400,000 and the code ends at 1,000,000 instead of 1,600,000.
    s.issuedAt = std::min(s.issuedAt, now);
    return !s.codeHash.isEmpty() && s.wrongTries < MaxWrongTries && now - s.issuedAt < LifetimeMs;
}

MailedCodeCheck::Verdict MailedCodeCheck::check(const QString &typed)
{
    if (!isUsable())
        return Verdict::Spent;
    const QByteArray typedHash = hashOf(typed);
    if (FP::equalInConstantTime(QString::fromLatin1(typedHash.toHex()),
                                QString::fromLatin1(state.codeHash.toHex())))
        return Verdict::Accepted;
    // Nothing typed is no guess.
    if (typed.isEmpty())
        return Verdict::Wrong;
    // Only the last wrong text is remembered: typing A, A, B, A counts three tries. At zero tries
    // the first wrong text counts whatever the remembered hash is.
    if (state.wrongTries == 0 || typedHash != state.lastWrongHash) {
        ++state.wrongTries;
        state.lastWrongHash = typedHash;
        save();
    }
    // The try that uses the last chance already asks for a new code.
    return state.wrongTries < MaxWrongTries ? Verdict::Wrong : Verdict::Spent;
}

MailedCodeCheck &MailedCodeCheck::recovery()
{
    static MailedCodeCheck check(Kept::Recovery);
    return check;
}

MailedCodeCheck &MailedCodeCheck::addressChange()
{
    static MailedCodeCheck check(Kept::AddressChange);
    return check;
}

} // namespace KD
