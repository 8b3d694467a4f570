/*
 * Fills the list once, in an order that makes each value its index plus one; getQuota() and
 * setQuota() rely on that order and never read the entry texts. The colours and the arrow image
 * are put into a style template by resetStyleSheet().
 */
#include "KDComboBoxQuota.h"

#include "KDLanguage.h"
#include "KDStyle.h"

namespace {

const QString &styleTemplate()
{
    static const QString text = QStringLiteral(
        " QComboBox { \tbackground-color: BACKGROUND_COLOR; \tcolor: FONT_COLOR; \tborder: 1px "
        "solid gray; } QComboBox::down-arrow { \timage: url(DOWN_ARROW_SOURCE); \twidth: 16px; "
        "\theight: 16px; } QComboBox::drop-down { \tborder:none; \tpadding-left: -10px; } "
        "QComboBox QAbstractItemView { \tbackground-color: BACKGROUND_COLOR; \tcolor: "
        "FONT_COLOR; } ");
    return text;
}

constexpr int kEntries = 24;

} // namespace

KDComboBoxQuota::KDComboBoxQuota(QWidget *parent)
    : QComboBox(parent)
    , backgroundColor(13)
    , fontColor(10)
    , downArrowSource(QStringLiteral(":/images/CBDownArrow.png"))
{
    const KDLanguage *store = KDLanguage::getInstance();
    QStringList entries;
    entries << store->getCommonText(QStringLiteral("ids_oneHour"));
    const QString hours = store->getCommonText(QStringLiteral("ids_hours"));
    // One hour, then 2 to 23, then unlimited: 1 + 22 + 1 makes the 24 entries of kEntries.
    for (int value = 2; value < kEntries; ++value)
        entries << QString::number(value) + hours;
    entries << store->getCommonText(QStringLiteral("ids_unlimitedHour"));
    addItems(entries);
    // The last entry, unlimited, is the choice until setQuota() changes it.
    setCurrentIndex(count() - 1);
    setMaxVisibleItems(kEntries);
    resetStyleSheet();
}

int KDComboBoxQuota::getQuota() const
{
    return currentIndex() + 1;
}

void KDComboBoxQuota::setQuota(uint8_t hours)
{
    // 5 selects index 4, which getQuota() returns as 5; 0 and 25 leave the choice alone.
    if (hours >= 1 && hours <= kEntries)
        setCurrentIndex(hours - 1);
}

void KDComboBoxQuota::resetStyleSheet()
{
    // Works on a copy, because replacing uses up the placeholders and the shared template must
    // keep them for the next call.
    QString style = styleTemplate();
    style.replace(QLatin1String("BACKGROUND_COLOR"), KD::paletteText(backgroundColor));
    style.replace(QLatin1String("FONT_COLOR"), KD::paletteText(fontColor));
    style.replace(QLatin1String("DOWN_ARROW_SOURCE"), downArrowSource);
    setStyleSheet(style);
}
