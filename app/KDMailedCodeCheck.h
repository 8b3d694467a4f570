// The code last mailed to the parent for one purpose, and the tries made on
// it; its limits are kept for the account (KDGuessLimits.h).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace KD {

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

} // namespace KD
