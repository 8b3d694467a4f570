#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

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

// The look of a day's quota combo (by its object name) on the planning
// screens; a non-empty popupBackground also paints the open list.
QString quotaComboStyle(const QString &objectName, const QString &popupBackground = QString());

// The hidden "Return" button that the categories and planning pages share:
// a transparent picture button in the palette's link colour.
void styleReturnButton(QWidget *button);

} // namespace KD
