// The password rules of every screen that sets a profile's or the parent's
// password: no space character, 4 to 20 UTF-16 code units as typed (nothing
// trimmed), a strength grade by length, and a confirmation equal to the
// password. The screens part ways only on an empty field, the text a space
// shows, whether the upper bound is tested and what a confirmation needs
// beyond equality; those choices are the Policy's and the MatchRule's.
#pragma once

#include <QString>

class KDPasswordRules
{
public:
    static constexpr int MinimumLength = 4;
    static constexpr int MaximumLength = 20; // also every password field's limit

    // Palette indices of a verdict and of a field that holds nothing to judge.
    static constexpr int AcceptedColour = 6;
    static constexpr int RefusedColour = 3;
    // A weak password is accepted, but shown in a warning colour, not the
    // green of a good one.
    static constexpr int WeakColour = 16;
    static constexpr int NeutralColour = 10;

    // What decided the verdict, in the order the tests run.
    enum class Verdict { Empty, Space, Length, Low, Average, Strong };

    enum class EmptyPassword {
        Refused,    // refused with the policy's emptyKey
        Accepted,   // accepted without a text: the screen keeps its password
        LengthRule, // not tested apart: refused as too short
    };

    struct Policy
    {
        EmptyPassword empty = EmptyPassword::Refused;
        QString emptyKey;
        QString spaceKey = QStringLiteral("ids_passwordLoginIncorrect");
        bool upperBoundTested = true;
    };

    // The screens' choices, kept side by side so their differences stay in
    // one place.
    static Policy wizardPolicy();
    // `required`: a Child 3+ profile moved to a level that needs a password.
    static Policy accountTabPolicy(bool required);
    static Policy parentEditorPolicy();
    static Policy newPasswordPolicy();

    struct Result
    {
        Verdict verdict = Verdict::Empty;
        bool accepted = false;
        QString key; // common-text key of the text shown; empty shows nothing
        int colour() const
        {
            if (!accepted)
                return RefusedColour;
            return verdict == Verdict::Low ? WeakColour : AcceptedColour;
        }
    };

    static Result evaluate(const QString &password, const Policy &policy);
    // The grade of an accepted length (at least the minimum).
    static Verdict grade(int length);
    static QString gradeKey(Verdict grade);

    enum class MatchRule {
        Exact,    // equal texts, two empty texts included
        NonEmpty, // equal and not empty
        NonBlank, // equal and each keeps a character once white space is trimmed
    };
    static bool confirmationMatches(const QString &password, const QString &confirmation,
                                    MatchRule rule);
    // "ids_validated" or "ids_passwordNotMatch".
    static QString matchKey(bool matches);
};
