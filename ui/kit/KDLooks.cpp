/*
 * Builds pieces of style sheet as plain strings, and shortens a text to a widget's width. The
 * style functions join the caller's selector to fixed rules and apply nothing themselves; the
 * caller sets the result on a widget. Larger looks are made of smaller ones: revealButtonStyle
 * extends pictureButtonStyle, which ends with noFocusFrame, and plainLinkStyle extends linkStyle.
 * Selectors, colours and picture paths go in unchecked, so they must already be valid style-sheet
 * text.
 */
#include "KDLooks.h"

#include "KDStyle.h"

#include <QFontMetrics>
#include <QWidget>

namespace KD {

QString toolTipStyle()
{
    return QStringLiteral("QToolTip{color:") + paletteText(10) + QStringLiteral(";")
           + QStringLiteral("background-color:") + paletteText(13) + QStringLiteral(";}");
}

QString elideToWidth(const QString &text, const QWidget *widget)
{
    const int length = text.size();
    if (length == 0)
        return QString();
    if (!widget)
        return text;
    const QFontMetrics metrics = widget->fontMetrics();
    const int available = widget->width();
    const int textWidth = metrics.horizontalAdvance(text);
    // A text exactly as wide as the widget does not count as fitting and is cut.
    if (textWidth < available)
        return text;
    // Whole-number division: 30 characters measuring 25 pixels give 0, which the test below must
    // catch before it is used as a divisor.
    const int average = textWidth / length;
    // Nothing sensible can be cut for a widget without width or a text whose
    // characters measure less than a pixel on average.
    if (available <= 0 || average == 0)
        return text;
    const int dotsWidth = metrics.horizontalAdvance(QStringLiteral("..."));
    // The cut is estimated from the average character. For 20 characters measuring 200 pixels, a
    // width of 100 and dots of 9, the average is 10 and (100 - 9) / 10 keeps 9 characters before
    // the dots.
    const int keep = (available - dotsWidth) / average;
    QString elided = (keep < 0 ? text : text.left(keep)) + QStringLiteral("...");
    // Wide letters at the start can make the estimate too long, so the result is measured and one
    // character at most is taken out, the one just before the dots. A result of dots alone has
    // none to give.
    if (metrics.horizontalAdvance(elided) >= available && elided.size() > 3)
        elided.remove(elided.size() - 4, 1);
    return elided;
}

QString noFocusFrame(const QString &selector)
{
    return selector + QStringLiteral(":focus{border:none; outline:none;}");
}

QString pictureButtonStyle(const QString &selector, const QString &picture,
                           const QString &hoverPicture, const QString &pressedPicture)
{
    const auto image = [](const QString &url) {
        return QStringLiteral("{background-image:url(") + url + QStringLiteral(");}");
    };
    QString style = selector + image(picture);
    if (!hoverPicture.isEmpty())
        style += selector + QStringLiteral(":hover") + image(hoverPicture);
    // Must come after the hover rule: a button pressed with the mouse is also under it, both rules
    // match with equal weight, and the later one wins.
    if (!pressedPicture.isEmpty())
        style += selector + QStringLiteral(":pressed") + image(pressedPicture);
    return style + selector + QStringLiteral("{border:none;}") + noFocusFrame(selector);
}

QString revealButtonStyle(const QString &selector)
{
    // The added rule names other properties than the picture rules, so it completes them for all
    // three pictures instead of replacing them.
    return pictureButtonStyle(selector, QStringLiteral(":/images/Eye_Normal.png"),
                              QStringLiteral(":/images/Eye_Blue.png"),
                              QStringLiteral(":/images/Eye_White.png"))
           + selector
           + QStringLiteral("{background-repeat:no-repeat; background-position:center;}");
}

QString textColour(const QString &selector, const QString &colour)
{
    return selector + QStringLiteral("{color:") + colour + QStringLiteral(";}");
}

QString transparentText(const QString &selector, const QString &colour)
{
    return selector + QStringLiteral("{background-color:transparent; color:") + colour
           + QStringLiteral(";}");
}

QString backgroundColour(const QString &selector, const QString &colour)
{
    return selector + QStringLiteral("{background-color:") + colour + QStringLiteral(";}");
}

QString linkStyle(const QString &selector, const QString &colour)
{
    return selector + QStringLiteral("{text-decoration:underline; color:") + colour
           + QStringLiteral(";}");
}

QString plainLinkStyle(const QString &selector, const QString &colour)
{
    // The second rule comes last so that it adds to the link's colour and underline without
    // touching them.
    return linkStyle(selector, colour) + selector
           + QStringLiteral("{border:none; background-color:transparent;}");
}

QString focusFrame(const QString &selector, const QString &colour)
{
    return selector + QStringLiteral(":focus{border:1px dotted ") + colour + QStringLiteral(";}");
}

QString hoverRowsStyle(const QString &selector, const QString &colour)
{
    const QString fill = QStringLiteral("{background:") + colour + QStringLiteral(";}");
    return selector + QStringLiteral("{border:none;}") + selector + QStringLiteral("::item:hover")
           + fill + selector + QStringLiteral("::item:selected") + fill;
}

QString thinScrollBarStyle()
{
    // There is no selector to narrow this: it reaches every vertical scroll bar of the widget that
    // gets the sheet and of its children.
    return QStringLiteral("QScrollBar:vertical{background-color:lightgray; border: none; "
                          "width: 12px;}"
                          "QScrollBar::handle:vertical{background:gray; min-height: 0px; "
                          "max-height:20px; width: 10px;}");
}

} // namespace KD
