// The program's calls to the maker's web service, kept apart from the
// screens: the request that has a validation code e-mailed, the site report
// and the changelog check. Each call blocks the calling thread until the
// answer or its time limit; the e-mail request runs a local event loop
// meanwhile, so it belongs on a thread with a Qt event dispatcher.
#pragma once

#include "../platform/KdWinTypes.h"

#include <QString>
#include <string>

class KDWebServiceClient
{
public:
    // Asks the web service at url to e-mail the code to the address; the
    // service recognises the program's request by the check code (the code
    // and its check digits). True when the request counts as accepted: an
    // answer without an explicit refusal; false on a network or HTTP error,
    // a "result" of "false", or no answer within the validation time limit.
    // The check code is never logged.
    bool requestValidationCode(const QString &email, const QString &url,
                               const QString &checkCode) const;

    // Posts the report's JSON text to "/blockurl.php" as text/plain; the
    // result of the exchange (0 when an answer of any status arrived).
    kdwin::HRESULT sendSiteReport(const QString &body) const;

    // Posts the changelog question's JSON text to "/api/check_changelog";
    // true when the answer is JSON whose "message" is the boolean true.
    bool hasChangeLog(const std::u16string &body) const;
};
