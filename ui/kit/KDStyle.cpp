/*
 * Turns palette entries into style-sheet text, colours and ready-made looks for the screens.
 * paletteText() is the one place that asks KDColor for an entry; paletteColor() parses its text,
 * and the style builders paste it into their rules.
 */
#include "KDStyle.h"

#include "KDColor.h"
#include "KDHelper.h"

#include <QStringList>
#include <QTextDocument>
#include <QWidget>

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
    // Text of another shape gives an invalid QColor, which callers can tell by isValid(). "rgb(10,
    // 20, 30)" splits into three parts, trimmed before conversion; a fourth number would end here.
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
    // Only text that Qt would read as markup is wrapped. "<b>Max</b>" is escaped so that its tags
    // show as typed, and white-space:pre keeps its spaces and line breaks. The result is itself
    // markup, so a second pass would show the wrapper too.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped()
           + QStringLiteral("</p>");
}

QString quotaComboStyle(const QString &name, const QString &popupBackground)
{
    // The open list highlights its row with the combo's own selection
    // colour: the program's blue, as the list's rule, not a pure blue.
    const QString highlight = paletteText(1);
    const QString c1 = paletteText(1);
    const QString c13 = paletteText(13);
    const QString self = QStringLiteral("QComboBox#") + name;
    // Unlike the rules built on self, this one names no combo: it reaches the list of each combo
    // under the widget that gets the sheet.
    QString view = QStringLiteral("QComboBox QAbstractItemView{");
    if (!popupBackground.isEmpty())
        view += QStringLiteral("background-color:") + popupBackground + QStringLiteral(";");
    return view + QStringLiteral("selection-background-color:") + c1 + QStringLiteral(";")
           + QStringLiteral("color:") + c1 + QStringLiteral(";") + QStringLiteral("font: 11px;}")
           + self + QStringLiteral("{font: normal 11px;}") + self + QStringLiteral("{color:") + c1
           + QStringLiteral(";}") + self + QStringLiteral("{border: 1px solid gray;}") + self
           + QStringLiteral("{selection-color:") + c13 + QStringLiteral(";}") + self
           + QStringLiteral("{selection-background-color:") + highlight + QStringLiteral(";}")
           + self + QStringLiteral(":down-arrow{image:url(:/images/CBDownArrow.png);")
           + QStringLiteral("width:12px; height:12px; border:none;}") + self
           + QStringLiteral(":drop-down{border: none; padding-left: 0px; color:") + c1
           + QStringLiteral(";") + QStringLiteral("selection-color:") + c13 + QStringLiteral(";")
           + QStringLiteral("selection-background-color:") + highlight + QStringLiteral(";}");
}

void styleReturnButton(QWidget *button)
{
    // This replaces the button's whole sheet, so the tool tip rules are added here again. The
    // selector matches only a button whose object name is pushButtonReturn.
    button->setStyleSheet(
        QStringLiteral("QPushButton#pushButtonReturn{background-color:transparent;")
        + QStringLiteral("background-image:url(") + QStringLiteral(":/images/Retour.png")
        + QStringLiteral(");") + QStringLiteral("border:none; color:") + paletteText(10)
        + QStringLiteral(";}") + KDHelper::instance()->getToolTipStyleSheet());
    button->hide();
}

} // namespace KD
