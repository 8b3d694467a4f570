/*
 * Judges a typed password against a policy that captures how one screen differs from the others. A
 * screen takes a Policy from one of the factories and passes it to evaluate, which stops at the
 * first failing test or grades the length, and returns a text key with the verdict. The
 * confirmation field is judged separately, by confirmationMatches and matchKey. Nothing is stored
 * between calls.
 */
#include "KDPasswordRules.h"

KDPasswordRules::Policy KDPasswordRules::wizardPolicy()
{
    Policy policy;
    // The texts file has no entry for this key: the strength text goes blank
    // while the frame still shows the refusal.
    policy.emptyKey = QStringLiteral("ids_passwordLoginInEmpty");
    return policy;
}

KDPasswordRules::Policy KDPasswordRules::accountTabPolicy(bool required)
{
    Policy policy;
    policy.empty = required ? EmptyPassword::Refused : EmptyPassword::Accepted;
    policy.emptyKey = required ? QStringLiteral("ids_cannotEmpty") : QString();
    return policy;
}

KDPasswordRules::Policy KDPasswordRules::parentEditorPolicy()
{
    Policy policy;
    policy.empty = EmptyPassword::Accepted;
    policy.spaceKey = QStringLiteral("ids_passwordIncorrect");
    policy.upperBoundTested = false;
    return policy;
}

KDPasswordRules::Policy KDPasswordRules::newPasswordPolicy()
{
    Policy policy;
    // An empty text skips the early exit in evaluate, holds no space and fails as length 0 < 4, so
    // it gets the too-short text. With the upper bound untested, 25 characters are accepted as
    // Strong.
    policy.empty = EmptyPassword::LengthRule;
    policy.upperBoundTested = false;
    return policy;
}

KDPasswordRules::Result KDPasswordRules::evaluate(const QString &password, const Policy &policy)
{
    Result result;
    if (password.isEmpty() && policy.empty != EmptyPassword::LengthRule) {
        result.verdict = Verdict::Empty;
        result.accepted = policy.empty == EmptyPassword::Accepted;
        result.key = result.accepted ? QString() : policy.emptyKey;
        return result;
    }
    if (password.contains(QChar(u' '))) {
        result.verdict = Verdict::Space;
        result.key = policy.spaceKey;
        return result;
    }
    const int length = password.size();
    if (length < MinimumLength || (policy.upperBoundTested && length > MaximumLength)) {
        result.verdict = Verdict::Length;
        result.key = QStringLiteral("ids_passwordTooShort");
        return result;
    }
    // The length is at least 4 here, so grade never sees a refused one: 4 and 5 give Low, 6 to 9
    // Average, 10 and up Strong.
    result.verdict = grade(length);
    result.accepted = true;
    result.key = gradeKey(result.verdict);
    return result;
}

KDPasswordRules::Verdict KDPasswordRules::grade(int length)
{
    if (length >= 10)
        return Verdict::Strong;
    if (length >= 6)
        return Verdict::Average;
    return Verdict::Low;
}

QString KDPasswordRules::gradeKey(Verdict grade)
{
    switch (grade) {
    case Verdict::Low:
        return QStringLiteral("ids_passwordLow");
    case Verdict::Average:
        return QStringLiteral("ids_passwordAverage");
    case Verdict::Strong:
        return QStringLiteral("ids_passwordStrong");
    default:
        return QString();
    }
}

bool KDPasswordRules::confirmationMatches(const QString &password, const QString &confirmation,
                                          MatchRule rule)
{
    if (password != confirmation)
        return false;
    switch (rule) {
    case MatchRule::Exact:
        return true;
    case MatchRule::NonEmpty:
        return !password.isEmpty();
    case MatchRule::NonBlank:
        // Both texts are equal here, so trimming one is enough: four spaces pass NonEmpty but fail
        // NonBlank.
        return !password.trimmed().isEmpty();
    }
    return false;
}

QString KDPasswordRules::matchKey(bool matches)
{
    return matches ? QStringLiteral("ids_validated") : QStringLiteral("ids_passwordNotMatch");
}
