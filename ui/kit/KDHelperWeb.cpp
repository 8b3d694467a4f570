// The validation-code request of the shared helper: the web service e-mails
// the code to the address, and recognises the program's requests by the
// check digits that follow the code.
#include "KDHelper.h"
#include "KDWebService.h"
#include "KDWebServiceClient.h"

bool KDHelper::sendValidationCode(const QString &email, const QString &url, QString &code,
                                  QString &checkCode) const
{
    code = generateRandomDigits(6);
    checkCode = makeCheckCode(code, KD::checkModulus(), KD::checkOffset());
    return KDWebServiceClient().requestValidationCode(email, url, checkCode);
}
