#include "KDStyle.h"

#include "KDColor.h"

#include <QStringList>
#include <QTextDocument>

namespace KD {

QString paletteText(int index)
{
    return QString::fromStdString(KDColor::instance().color(index));
}

QColor paletteColor(int index)
{
    // "rgb(r,g,b)": the three numbers in order.
    const QStringList parts = paletteText(index)
                                  .section(QLatin1Char('('), 1)
                                  .section(QLatin1Char(')'), 0, 0)
                                  .split(QLatin1Char(','));
    if (parts.size() != 3)
        return QColor();
    return QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(),
                  parts[2].trimmed().toInt());
}

QFont styledFont(const QString &family, int points, bool bold)
{
    QFont font(family, points);
    font.setBold(bold);
    return font;
}

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped()
           + QStringLiteral("</p>");
}

} // namespace KD
