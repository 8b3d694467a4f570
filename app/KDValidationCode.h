// The code that proves a person reads an e-mail address: six random digits,
// extended by two check digits by which the web service recognises a code
// made by this program, and e-mailed to the address by the web service.
#pragma once

#include <QString>

namespace KD {

class ValidationCode
{
public:
    // As many digits as asked for, from the system's cryptographic source;
    // none for a count of 0 or less.
    static QString randomDigits(int count);
    // The code followed by its two check digits.
    static QString withCheckDigits(const QString &code, int modulus, int offset);
    // Makes a 6-digit code and its check code (both filled in every case) and
    // asks the web service at url to e-mail the code to the address. True
    // when the request counts as accepted; false on a network error, an
    // explicit refusal, or no answer within the time limit.
    static bool send(const QString &email, const QString &url, QString &code, QString &checkCode);
};

} // namespace KD
