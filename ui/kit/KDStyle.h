#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace KD {

// A palette colour as style-sheet text ("rgb(r,g,b)").
QString paletteText(int index);
// The same palette colour for the code that paints or sets palettes.
QColor paletteColor(int index);

// The screens' font: a family at a point size, optionally bold.
QFont styledFont(const QString &family, int points, bool bold = false);
inline QFont arialFont(int points, bool bold = false)
{
    return styledFont(QStringLiteral("Arial"), points, bold);
}

// A tool tip that shows `text` as typed: Qt takes a tool tip that looks like
// markup for rich text, and names come from the service.
QString plainToolTip(const QString &text);

} // namespace KD
