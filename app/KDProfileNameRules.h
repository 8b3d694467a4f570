// The rules a profile's name passes when a profile is created or renamed:
// spaces simplified, not the name of another cached profile, and the
// character set and length of a Windows account name. The wizard and the
// account tab compare names differently (ASCII-only case folding against a
// full case-insensitive comparison); the comparison is therefore a choice of
// the caller, never folded into one.
#pragma once

#include <QString>
#include <QStringList>

class KDProfileNameRules
{
public:
    // The most a name field lets the user type.
    static constexpr int MaximumLength = 20;

    enum class Comparison {
        AsciiCaseFolded, // A to Z match a to z; every other character exactly
        CaseInsensitive, // the toolkit's full comparison, accented letters too
    };

    struct Result
    {
        bool accepted = false;
        QString name; // the normalised name, the one to keep when accepted
        QString key;  // common-text key of the refusal; empty when accepted
    };

    // Trimmed at both ends, runs of spaces (U+0020 only) merged into one.
    static QString normalise(const QString &typed);
    static bool sameName(const QString &a, const QString &b, Comparison comparison);
    static bool isTaken(const QString &name, const QStringList &others, Comparison comparison);
    // The character-set and length test alone, for a name already normalised.
    static Result checkAccountName(const QString &name);
    // "ids_cannotEmpty", "ids_nameTooLong", "ids_nameTooShort",
    // "ids_nameIncorrect" for the account-name codes 3, 2, 1, -1; empty for 0.
    static QString accountCodeKey(int code);

    // Every rule in order: normalise, uniqueness among `others`, account-name
    // test. The first refusal decides the key.
    static Result check(const QString &typed, const QStringList &others, Comparison comparison);

    // The names of the profiles in the data manager's cache, leaving out the
    // profile `exceptUserId` (a profile being renamed is not its own rival).
    static QStringList cachedProfileNames(int exceptUserId = -1);
};
