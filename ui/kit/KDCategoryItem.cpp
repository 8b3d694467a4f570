/*
 * Shows one category line and keeps its state in the `active` flag, beside the picture the toggle
 * button holds itself. A click passes from the button through toggleActive() or toggleInactive()
 * into the flag and then out as a signal. Text colours are derived from the flag by updateStyle(),
 * which hands its sheets to setStyleSheetIfChanged(). While a CategoryStyleBatch lives, that
 * function only notes the sheets in a shared map, and the outermost batch sets them when it ends.
 */
#include "KDCategoryItem.h"
#include "ui_KDCategoryItem.h"

#include "KDButtonToggle.h"
#include "KDHelper.h"
#include "KDLooks.h"
#include "KDStyle.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>

#include <map>
#include <utility>

// A text exactly as wide as the label already counts as too wide. "Social Networks And Chat" has
// blanks at 6 and 15, so it becomes "Social Networks ...". With fewer than two blanks the whole
// name stays in front of the dots. The shortened text is not measured again.
QString KD::shortCategoryName(const QString &name, const QFont &font, int width)
{
    if (QFontMetrics(font).horizontalAdvance(name) < width)
        return name;
    const int firstBlank = name.indexOf(QLatin1Char(' '));
    const int secondBlank = firstBlank < 0 ? -1 : name.indexOf(QLatin1Char(' '), firstBlank + 1);
    return (secondBlank < 0 ? name : name.left(secondBlank)) + QStringLiteral(" ...");
}

namespace {

int batchDepth = 0;
std::map<QWidget *, std::pair<QPointer<QWidget>, QString>> pendingSheets;

} // namespace

void KD::setStyleSheetIfChanged(QWidget *widget, const QString &sheet)
{
    // A later sheet for the same widget replaces the noted one, so only the last survives.
    if (batchDepth > 0) {
        pendingSheets[widget] = {widget, sheet};
        return;
    }
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

KD::CategoryStyleBatch::CategoryStyleBatch()
{
    ++batchDepth;
}

KD::CategoryStyleBatch::~CategoryStyleBatch()
{
    // An inner batch leaves its sheets to the one around it.
    if (--batchDepth > 0)
        return;
    // The map is emptied before any sheet is set, so nothing done while setting them can disturb
    // this loop. The depth is 0 by now, so each call below takes the direct path. A widget
    // destroyed since its sheet was noted reads as null and is skipped.
    std::map<QWidget *, std::pair<QPointer<QWidget>, QString>> sheets;
    sheets.swap(pendingSheets);
    for (const auto &entry : sheets) {
        if (QWidget *widget = entry.second.first.data())
            setStyleSheetIfChanged(widget, entry.second.second);
    }
}

KDCategoryItem::KDCategoryItem(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , ui(new Ui::KDCategoryItem)
    , active(false)
    , categoryId(KD::CategoryID(0))
{
    ui->setupUi(this);
    ui->pushButtonToggle->setActiveImage(QStringLiteral(":/images/ActiveSmall.png"));
    ui->pushButtonToggle->setInactiveImage(QStringLiteral(":/images/BlockSmall.png"));
    ui->pushButtonToggle->setActiveDisabledImage(QStringLiteral(":/images/ActiveSmallDisable.png"));
    ui->pushButtonToggle->setInactiveDisabledImage(
        QStringLiteral(":/images/BlockSmallDisable.png"));
    connect(ui->pushButtonToggle, &KDButtonToggle::actived, this, &KDCategoryItem::toggleActive);
    connect(ui->pushButtonToggle, &KDButtonToggle::inactived, this,
            &KDCategoryItem::toggleInactive);
    allowedColor = KD::paletteText(9);
    blockedColor = KD::paletteText(20);
}

KDCategoryItem::~KDCategoryItem()
{
    delete ui;
}

void KDCategoryItem::setCategoryID(KD::CategoryID id)
{
    categoryId = id;
}

KD::CategoryID KDCategoryItem::getCategoryID() const
{
    return categoryId;
}

void KDCategoryItem::setName(const QString &text)
{
    name = text;
    ui->labelName->setToolTip(KD::plainToolTip(text));
    ui->labelName->setText(
        KD::shortCategoryName(text, ui->labelName->font(), ui->labelName->width()));
}

void KDCategoryItem::setDescription(const QString &text)
{
    description = text;
    ui->labelDescription->setText(text);
}

// Needs setName() first, as it shows the stored name. Passing false does not give the description
// its room back.
void KDCategoryItem::setNameOnly(bool value)
{
    if (!value)
        return;
    QRect area = ui->labelName->geometry();
    area.setRight(ui->labelDescription->geometry().right());
    ui->labelName->setGeometry(area);
    ui->labelName->setText(name);
}

void KDCategoryItem::setActive(bool value)
{
    active = value;
    ui->pushButtonToggle->setActive(value);
}

bool KDCategoryItem::isActive() const
{
    return active;
}

void KDCategoryItem::setColors(const QString &, const QString &)
{
    updateStyle();
}

void KDCategoryItem::updateStyle()
{
    const QString color = active ? allowedColor : blockedColor;
    const QString toolTip = KDHelper::instance()->getToolTipStyleSheet();
    // A widget has a single sheet, so the tool tip style must be joined to the colour or it would
    // be lost.
    KD::setStyleSheetIfChanged(
        ui->labelDescription,
        toolTip + KD::textColour(QStringLiteral("QLabel#labelDescription"), color));
    KD::setStyleSheetIfChanged(ui->labelName,
                               toolTip + KD::textColour(QStringLiteral("QLabel#labelName"), color));
}

void KDCategoryItem::enable()
{
    ui->pushButtonToggle->setEnabled(true);
    active = true;
    updateStyle();
}

void KDCategoryItem::disable()
{
    ui->pushButtonToggle->setEnabled(false);
    active = false;
    // A locked line is not allowed: its switch must not show the allowed
    // tick. Moving it is no change made by the parent, so it reports none.
    {
        const QSignalBlocker quiet(ui->pushButtonToggle);
        ui->pushButtonToggle->setActive(false);
    }
    updateStyle();
}

void KDCategoryItem::toggleActive()
{
    // The flag changes before the signal, so a slot that asks isActive() gets the new value.
    active = true;
    emit actived();
}

void KDCategoryItem::toggleInactive()
{
    active = false;
    emit inactived();
}
