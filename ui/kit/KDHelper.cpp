/*
 * Forwards each call to the function that does the work, converting argument or result types where
 * the two sides differ. The object holds no data of its own, so calls need no particular order and
 * one shared instance serves every caller.
 */
#include "KDHelper.h"

#include "KDAccountName.h"
#include "KDBrowserProcesses.h"
#include "KDLooks.h"
#include "KDMessageBox.h"
#include "KDValidationCode.h"

KDHelper *KDHelper::instance()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static KDHelper helper;
    return &helper;
}

int KDHelper::confirmQuit(const std::u16string &text, const QRect &area)
{
    // The box answers with a bool, which becomes 1 or -1, never 0.
    return KDMessageBox::askQuit(QString::fromStdU16String(text), area) ? 1 : -1;
}

bool KDHelper::isValidEmail(const QString &text) const
{
    return KD::ParentEmail::isValid(text);
}

QString KDHelper::makeCheckCode(const QString &code, int modulus, int offset) const
{
    return KD::ValidationCode::withCheckDigits(code, modulus, offset);
}

QString KDHelper::generateRandomDigits(int count) const
{
    return KD::ValidationCode::randomDigits(count);
}

QString KDHelper::getStoredEmail() const
{
    return KD::ParentEmail::stored();
}

bool KDHelper::readRegistryString(kdwin::HKEY key, const QString &valueName, QString &result) const
{
    return KD::ParentEmail::readRegistryString(key, valueName, result);
}

// No screen of this program closes the browsers; the list stays reachable
// here under its usual name.
std::vector<std::u16string> KDHelper::getBrowserProcessNames() const
{
    return KD::browserProcessNames();
}

bool KDHelper::sendValidationCode(const QString &email, const QString &url, QString &code,
                                  QString &checkCode) const
{
    return KD::ValidationCode::send(email, url, code, checkCode);
}

QString KDHelper::elideText(const QString &text, const QWidget *widget) const
{
    return KD::elideToWidth(text, widget);
}

int KDHelper::checkWindowsAccountName(const std::u16string &name) const
{
    // The name is checked as given; simplifySpaces() is not applied to it here.
    return KD::AccountName::check(name);
}

bool KDHelper::isNotEmpty(const std::string &text) const
{
    // Blanks count as content: " " gives true.
    return !text.empty();
}

QString KDHelper::simplifySpaces(const QString &text) const
{
    return KD::AccountName::simplifySpaces(text);
}

QString KDHelper::getToolTipStyleSheet() const
{
    return KD::toolTipStyle();
}
