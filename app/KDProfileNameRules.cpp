/*
 * Turns a typed profile name into an accepted name or the text key of its refusal. check
 * normalises the text, looks for it among the names the caller supplies, and only then hands it to
 * the account-name test. cachedProfileNames can supply that list from the data manager, but check
 * does not fetch it itself.
 */
#include "KDProfileNameRules.h"

#include "KDAccountName.h"
#include "KDDataManager.h"

namespace {

// The C library's lower-casing in its default locale touches only A to Z.
char16_t foldAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit - u'A' + u'a') : unit;
}

} // namespace

QString KDProfileNameRules::normalise(const QString &typed)
{
    return KD::AccountName::simplifySpaces(typed);
}

bool KDProfileNameRules::sameName(const QString &a, const QString &b, Comparison comparison)
{
    if (comparison == Comparison::CaseInsensitive)
        return QString::compare(a, b, Qt::CaseInsensitive) == 0;
    // Equal sizes also keep b.at(i) in range below. Under this folding "É" and "é" differ, while
    // the full comparison above matches them.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (foldAscii(a.at(i).unicode()) != foldAscii(b.at(i).unicode()))
            return false;
    }
    return true;
}

// The name must already be normalised by the caller, since only the others are normalised here.
bool KDProfileNameRules::isTaken(const QString &name, const QStringList &others,
                                 Comparison comparison)
{
    // Stored names are compared in the form a typed name takes: a name kept
    // with blanks around it is still the same name.
    for (const QString &other : others) {
        if (sameName(name, normalise(other), comparison))
            return true;
    }
    return false;
}

QString KDProfileNameRules::accountCodeKey(int code)
{
    switch (code) {
    case 3:
        return QStringLiteral("ids_cannotEmpty");
    case 2:
        return QStringLiteral("ids_nameTooLong");
    case 1:
        return QStringLiteral("ids_nameTooShort");
    case 0:
        return QString();
    default:
        return QStringLiteral("ids_nameIncorrect");
    }
}

KDProfileNameRules::Result KDProfileNameRules::checkAccountName(const QString &name)
{
    Result result;
    result.name = name;
    // Codes without a case of their own in accountCodeKey, -1 among them, become
    // "ids_nameIncorrect"; the name is returned even when refused.
    const int code = KD::AccountName::check(name.toStdU16String());
    result.accepted = code == 0;
    result.key = accountCodeKey(code);
    return result;
}

KDProfileNameRules::Result
KDProfileNameRules::check(const QString &typed, const QStringList &others, Comparison comparison)
{
    const QString name = normalise(typed);
    // A taken name is reported as such even if it would also fail the account-name test.
    if (isTaken(name, others, comparison)) {
        Result result;
        result.name = name;
        result.key = QStringLiteral("ids_nameExisted");
        return result;
    }
    return checkAccountName(name);
}

QStringList KDProfileNameRules::cachedProfileNames(int exceptUserId)
{
    QStringList names;
    for (const auto &entry : KDDataManager::instance()->getUserInfoList()) {
        if (entry.first != exceptUserId)
            names << QString::fromStdU16String(entry.second.getName());
    }
    return names;
}
