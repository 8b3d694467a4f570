/*
 * Draws a random digit code, derives check digits from its numeric value and passes the extended
 * code to the web service client. The service must use the same modulus and offset to recognise
 * it.
 */
#include "KDValidationCode.h"

#include "KDWebService.h"
#include "KDWebServiceClient.h"

#include <QRandomGenerator>
#include <cstdlib>

namespace KD {

QString ValidationCode::randomDigits(int count)
{
    QString digits;
    if (count <= 0)
        return digits;
    digits.reserve(count);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        digits.append(QChar(u'0' + random->bounded(10)));
    return digits;
}

QString ValidationCode::withCheckDigits(const QString &code, int modulus, int offset)
{
    // A modulus of 0 would divide by zero below.
    if (modulus == 0)
        return code + QStringLiteral("00");
    bool ok = false;
    qint64 number = code.toLongLong(&ok);
    if (!ok)
        number = 0;
    // 64-bit so that no constant can overflow the subtraction or the sign flip.
    const qint64 remainder = number % static_cast<qint64>(modulus);
    // With modulus 97 and offset 5, "123456" leaves 72, so 67 is appended: "12345667". "000003"
    // gives 2, padded to "00000302". A result of 100 or more would be appended in full.
    const qint64 check = std::llabs(remainder - static_cast<qint64>(offset));
    return code + (check < 10 ? QStringLiteral("0") : QString()) + QString::number(check);
}

bool ValidationCode::send(const QString &email, const QString &url, QString &code,
                          QString &checkCode)
{
    code = randomDigits(6);
    checkCode = withCheckDigits(code, checkModulus(), checkOffset());
    return KDWebServiceClient().requestValidationCode(email, url, checkCode);
}

} // namespace KD
