#include "KDWebService.h"

#include "KdSystemConfig.h"

namespace KD {

namespace {
// The real host is set by the installation; this default names no one's
// server, so an unconfigured program sends nothing anywhere.
const char *const kDefaultBaseUrl = "https://services.tutelio.example";
} // namespace

QString webServiceBaseUrl()
{
    QString base
        = kdwin::setting(QStringLiteral("WebService/BaseUrl"), QString::fromLatin1(kDefaultBaseUrl))
              .trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString webServiceUrl(const QString &path)
{
    return webServiceBaseUrl() + path;
}

int checkModulus()
{
    return kdwin::settingInt(QStringLiteral("WebService/CheckModulus"), 97);
}

int checkOffset()
{
    return kdwin::settingInt(QStringLiteral("WebService/CheckOffset"), 3);
}

int validationTimeoutMs()
{
    return kdwin::settingInt(QStringLiteral("WebService/ValidationTimeoutMs"), 15000);
}

} // namespace KD
