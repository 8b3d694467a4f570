// The rules of a Windows account name, which a profile's name follows too:
// its length and the characters a French account name may hold.
#pragma once

#include <QString>
#include <string>

namespace KD {

class AccountName
{
public:
    // 0 valid, 3 empty, 2 too long, 1 too short, -1 a character not allowed;
    // the tests run in that order.
    static int check(const std::u16string &name);
    // Trimmed at both ends, then every run of blanks (U+0020 only) merged
    // into one; tabs and other white space inside the text stay.
    static QString simplifySpaces(const QString &text);
};

} // namespace KD
