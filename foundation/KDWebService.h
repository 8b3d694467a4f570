// Where the maker's web service is and what it shares with the program: its
// base address (scheme and host) and the two check-digit constants of the
// validation codes. All are installation settings in <root>/settings.ini.
#pragma once

#include <QString>

namespace KD {

// "WebService/BaseUrl", without a trailing slash.
QString webServiceBaseUrl();
// The base address followed by an absolute path ("/blockurl.php").
QString webServiceUrl(const QString &path);

// "WebService/CheckModulus" and "WebService/CheckOffset": they must equal the
// web service's, and keep every check value below 100.
int checkModulus();
int checkOffset();

// "WebService/ValidationTimeoutMs": how long a validation-code request may take.
int validationTimeoutMs();

} // namespace KD
