#include "KDLooks.h"

namespace KD {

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
    if (!pressedPicture.isEmpty())
        style += selector + QStringLiteral(":pressed") + image(pressedPicture);
    return style + selector + QStringLiteral("{border:none;}") + noFocusFrame(selector);
}

QString revealButtonStyle(const QString &selector)
{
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
    return QStringLiteral("QScrollBar:vertical{background-color:lightgray; border: none; "
                          "width: 12px;}"
                          "QScrollBar::handle:vertical{background:gray; min-height: 0px; "
                          "max-height:20px; width: 10px;}");
}

} // namespace KD
