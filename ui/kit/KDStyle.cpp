#include "KDStyle.h"

#include "KDColor.h"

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

} // namespace KD
