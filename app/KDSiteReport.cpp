/*
 * Builds the JSON text of a site report and hands it to the web service client. Each value goes
 * through jsonStringContent before it is put between quotation marks, and body gives an empty text
 * instead of one over the limit, so its result must be checked before send.
 */
#include "KDSiteReport.h"

#include "KDTextConversion.h"
#include "KDWebServiceClient.h"
#include "KDWinRegistry.h"
#include "KdCodePage.h"

namespace KD {

namespace {

// One written byte without the default character means the unit fits. A failed call writes 0 bytes
// and a double-byte character 2, so both count as not fitting and are escaped.
bool fitsCodePage(char16_t unit)
{
    char bytes[4] = {};
    kdwin::BOOL usedDefault = 0;
    const int written = kdwin::WideCharToMultiByte(kdwin::CP_ACP, 0, &unit, 1, bytes, sizeof bytes,
                                                   nullptr, &usedDefault);
    return written == 1 && !usedDefault;
}

} // namespace

QString SiteReport::jsonStringContent(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (unit < 0x20 || (unit > 0x7E && !fitsCodePage(unit)))
                out += QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString SiteReport::body(const QString &date, const QString &address, const QString &category)
{
    const QString machine
        = QString::fromStdU16String(WinHelper::fromUtf8(WinHelper::getMachineGuid()));
    // All four values go into one arg call, which fills the places in a single pass. With chained
    // calls a "%20" in the address would be taken for a place to fill.
    const QString text
        = QStringLiteral(
              "{\"iduser\": \"%1\", \"date\": \"%2\", \"url\": \"%3\", \"category\": \"%4\"}")
              .arg(jsonStringContent(machine), jsonStringContent(date), jsonStringContent(address),
                   jsonStringContent(category));
    return text.size() > MaxBodyLength ? QString() : text;
}

void SiteReport::send(const QString &body)
{
    KDWebServiceClient().sendSiteReport(body);
}

} // namespace KD
