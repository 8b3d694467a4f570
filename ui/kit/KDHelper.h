// The one object through which many screens reach small shared operations:
// the quit question, the e-mail address and account-name checks, check
// digits and random digits, the parent's e-mail address stored at
// installation, the browsers to close before protection changes, text
// elision and the tooltip style. Each operation lives with its subject (the
// decisions and the registry and web calls in the application layer, the
// looks and the question in the kit); this object only forwards to it.
#pragma once

#include "KDParentEmail.h"

#include <QRect>
#include <QString>
#include <string>
#include <vector>

class QWidget;

class KDHelper
{
public:
    static KDHelper *instance();

    // 1 when the user answered Yes, -1 for any other way of closing the box.
    static int confirmQuit(const std::u16string &text, const QRect &area);

    bool isValidEmail(const QString &text) const;
    // The code followed by its two check digits.
    QString makeCheckCode(const QString &code, int modulus, int offset) const;
    QString generateRandomDigits(int count) const;
    QString getStoredEmail() const;
    bool readRegistryString(kdwin::HKEY key, const QString &valueName, QString &result) const;
    std::vector<std::u16string> getBrowserProcessNames() const;
    // Makes a 6-digit code and its check code (both filled in every case) and
    // asks the web service at url to e-mail the code to the address. True
    // when the request counts as accepted; false on a network error, an
    // explicit refusal, or no answer within the time limit.
    bool sendValidationCode(const QString &email, const QString &url, QString &code,
                            QString &checkCode) const;
    QString elideText(const QString &text, const QWidget *widget) const;
    // 0 valid, 3 empty, 2 too long, 1 too short, -1 a character not allowed.
    int checkWindowsAccountName(const std::u16string &name) const;
    bool isNotEmpty(const std::string &text) const;
    QString simplifySpaces(const QString &text) const;
    QString getToolTipStyleSheet() const;

private:
    KDHelper() = default;
};
