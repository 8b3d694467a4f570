#include "KDStyle.h"

#include "KDColor.h"

#include <QTextDocument>

namespace KD {

QString paletteText(int index)
{
    return QString::fromStdString(KDColor::instance().color(index));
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
