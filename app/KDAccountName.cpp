/*
 * Checks an account name's length and then its characters, stopping at the first failure, and
 * separately tidies the blanks in a text; the check does no tidying, so outer blanks count toward
 * the length.
 */
#include "KDAccountName.h"

#include "KDLogLine.h"

#include <QDebug>

namespace KD {

namespace {

// Letters, digits, '-', the blank and the accented letters a French account
// name may hold; '_' and '.' are deliberately absent.
const std::u16string &accountNameCharacters()
{
    static const std::u16string characters
        = u"-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
          u"ÀÁÂÃÄÅÇÑñÇçÈÉÊËÌÍÎÏÒÓÔÕÖØÙÚÛÜÝàáâãäåæçèéêëìíîïðñòóôõöøùúûüýÿœæŒÆ ";
    return characters;
}

} // namespace

int AccountName::check(const std::u16string &name)
{
    // An empty name is also shorter than 2, so this test has to come first or the result would be
    // 1 instead of 3.
    if (name.empty()) {
        qDebug() << "Length is zero";
        return 3;
    }
    if (name.size() > 21) {
        qDebug() << "Length is too long";
        return 2;
    }
    if (name.size() < 2) {
        qDebug() << "Length is too short";
        return 1;
    }
    const std::u16string &allowed = accountNameCharacters();
    // Each UTF-16 unit must itself be in the list, so an accent stored as a separate combining
    // mark is refused.
    for (char16_t unit : name) {
        if (allowed.find(unit) == std::u16string::npos) {
            KDLogLine::info() << "[KDW-5919] - Windows account name is not valid ----------!";
            return -1;
        }
    }
    return 0;
}

QString AccountName::simplifySpaces(const QString &text)
{
    QString simplified = text.trimmed();
    // One pass only about halves a run, hence the loop: five blanks become three, then two, then
    // one.
    while (simplified.contains(QLatin1String("  ")))
        simplified.replace(QLatin1String("  "), QLatin1String(" "));
    return simplified;
}

} // namespace KD
