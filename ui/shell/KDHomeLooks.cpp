/*
 * Supplies the pictures, style sheets and icon that the home window applies to its rows and
 * buttons. The functions keep no state: they put together fixed resource paths and palette texts,
 * and the caller decides when to apply the result. The disabled grey of the parent settings button
 * is taken from one palette entry for both its text and its gear, so the two match.
 */
#include "KDHomeLooks.h"

#include "KDStyle.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

namespace {

// Palette colour: the grey of the entries this build cannot use yet (texts
// and the gear alike).
constexpr int kDisabledText = 7;

// Palette entries are style sheet texts, while painting needs a QColor. Blanks are removed before
// matching, so "rgb(10, 20, 30)" is read as "rgb(10,20,30)" and gives QColor(10, 20, 30). Text in
// any other form gives an invalid colour.
QColor paletteColor(int index)
{
    static const QRegularExpression rgb(QStringLiteral("^rgb\\((\\d+),(\\d+),(\\d+)\\)$"));
    const QRegularExpressionMatch match
        = rgb.match(KD::paletteText(index).remove(QLatin1Char(' ')));
    if (!match.hasMatch())
        return QColor();
    return QColor(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

// The picture's shape in one colour.
QPixmap tinted(const QPixmap &source, const QColor &color)
{
    QPixmap result(source.size());
    // A new pixmap has undefined content, so it is made transparent before the source is drawn on
    // it.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, source);
    // SourceIn keeps the alpha already drawn and takes the colour from the fill: a half
    // transparent edge pixel stays half transparent in the new colour, and empty areas stay empty.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

// By protection level, 1 to 6.
const KDHomeLooks::LevelLook kLevels[] = {
    {":/images/ChildProfile.png", ":/images/ChildProfile_Disable.png", "ids_profileChild"},
    {":/images/PreTeenager.png", ":/images/PreTeenager_Disable.png", "ids_profilePreTeenager"},
    {":/images/Teenager.png", ":/images/Teenager_Disable.png", "ids_profileTeenager"},
    {":/images/AdultProfile.png", ":/images/AdultProfile_Disable.png", "ids_profileAdult"},
    {":/images/6YearsOld.png", ":/images/6YearsOld_Disable.png", "ids_profileChild6"},
    {":/images/Custom.png", ":/images/Custom_Disable.png", "ids_profileCustom"},
};

} // namespace

namespace KDHomeLooks {

const LevelLook *levelLook(int level)
{
    // The bounds match the six entries of kLevels: level 1 reads index 0 and level 6 index 5. A
    // new entry needs the upper bound raised with it.
    if (level < 1 || level > 6)
        return nullptr;
    return &kLevels[level - 1];
}

QString scrollButtonStyle(const char *name, const QString &image)
{
    // The selector names one object, so the sheet does not reach other buttons.
    const QString button = QStringLiteral("QPushButton#") + QLatin1String(name);
    return button
           + QStringLiteral("{background-color: transparent; border: none; outline: none;"
                            " image: url(")
           + image + QStringLiteral(");}") + button + QStringLiteral(":pressed{image: url(") + image
           + QStringLiteral(");}") + button + QStringLiteral(":hover{image: url(") + image
           + QStringLiteral(");}") + button + QStringLiteral(":disabled{image: url(") + image
           + QStringLiteral(");}");
}

QString listStyle()
{
    const QString hoverColor = KD::paletteText(9);
    QString style = QStringLiteral("QListWidget#listWidgetUsers{border:none;}");
    for (const char *state : {"hover", "selected", "focus"}) {
        style += QStringLiteral("QListWidget#listWidgetUsers::item:") + QLatin1String(state)
                 + QStringLiteral("{border:none; outline:none; background-color:") + hoverColor
                 + QStringLiteral(";}");
    }
    return style;
}

QString parentSettingsStyle()
{
    return QStringLiteral("QPushButton#pushButtonParentSettings{background-color: transparent;"
                          " text-align: center; border: none; outline: none; color: "
                          "rgb(255, 255, 255);}"
                          "QPushButton#pushButtonParentSettings:disabled{color: ")
           + KD::paletteText(kDisabledText) + QStringLiteral(";}");
}

QIcon parentSettingsIcon()
{
    QIcon gear(QStringLiteral(":/images/Gear.png"));
    // Without a pixmap of its own for the disabled state, QIcon would derive one from the normal
    // picture, and its grey would not match the text.
    gear.addPixmap(
        tinted(QPixmap(QStringLiteral(":/images/Gear.png")), paletteColor(kDisabledText)),
        QIcon::Disabled);
    return gear;
}

} // namespace KDHomeLooks
