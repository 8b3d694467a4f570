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

} // namespace KD
