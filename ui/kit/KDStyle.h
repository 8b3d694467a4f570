#pragma once

#include <QFont>
#include <QString>

namespace KD {

// A palette colour as style-sheet text ("rgb(r,g,b)").
QString paletteText(int index);

// The screens' font: a family at a point size, optionally bold.
QFont styledFont(const QString &family, int points, bool bold = false);
inline QFont arialFont(int points, bool bold = false)
{
    return styledFont(QStringLiteral("Arial"), points, bold);
}

} // namespace KD
