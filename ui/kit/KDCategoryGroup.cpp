/*
 * Shows a category as a header above a foldable list of subcategory rows and sums the rows up in
 * one state: 0 for not yet derived, 1 for all allowed, 2 for all blocked, 3 for mixed. Control
 * runs both ways: a row's signal makes categoryItemChanged derive the state again and report the
 * row, while changeToNextState and setState push one value down to the rows. Folding goes through
 * the arrow button or direct calls, and both set the group's height. The state picture is
 * refreshed from the rows each time the group is shown.
 */
#include "KDCategoryGroup.h"
#include "ui_KDCategoryGroup.h"

#include "KDButtonToggle.h"
#include "KDCategoryItem.h"
#include "KDHelper.h"
#include "KDLabelImage.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDPushButton.h"
#include "KDStyle.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <map>

namespace {

constexpr int kRowHeight = 22; // room for the switch, 18 pixels high
constexpr int kRowWidth = 585;

QString stateStyle(const char *image)
{
    return QStringLiteral("border:none;background-image: url(:/images/") + QLatin1String(image)
           + QStringLiteral("); background-color:transparent;");
}

// Setting a style sheet replaces the previous one entirely, so both the folded and the unfolded
// sheet append these rules; otherwise the children would lose them on a fold.
const QString &fixedRules()
{
    static const QString text
        = QStringLiteral("QPushButton {border:none; background-color:transparent;}"
                         "QPushButton:disabled {border:none; background-color:transparent;}"
                         "QLabel {border:none; color:black; background-color:transparent;}"
                         "QLabel:disabled {border:none; color:white; background-color:transparent;}"
                         "QFrame {background-color:transparent; border:none;}");
    return text;
}

QString headerImage(int id)
{
    static const std::map<int, const char *> images = {
        {100, "Parent_NewPortal"}, {101, "Parent_Others"},   {102, "Parent_Chat"},
        {103, "Parent_Risk"},      {104, "Parent_Popup"},    {105, "Parent_Unknown"},
        {106, "Parent_Messenger"}, {107, "Parent_Search"},   {111, "Parent_Sex"},
        {112, "Parent_Malicious"}, {113, "Parent_Violence"}, {114, "Parent_SocialNetwork"},
    };
    // An id without an entry gets the portrait picture: 107 finds Parent_Search, while 108 is not
    // in the map and gives Portrait.png.
    const auto found = images.find(id);
    return QStringLiteral(":/images/")
           + QLatin1String(found != images.end() ? found->second : "Portrait")
           + QStringLiteral(".png");
}

} // namespace

KDCategoryGroup::KDCategoryGroup(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , ui(new Ui::KDCategoryGroup)
    , expanded(false)
    , disabled(false)
    , allowed(false)
    , currentHeight(40)
    , state(0)
    , categoryId(KD::CategoryID(0))
    , nameColorAllowed(KD::paletteText(10))
    , nameColorBlocked(KD::paletteText(20))
    , firstRowColor(KD::paletteText(10))
    , secondRowColor(KD::paletteText(20))
    , addingRow(false)
{
    // Registering the type by name lets the group's signals carry an id through queued
    // connections.
    qRegisterMetaType<KD::CategoryID>("KD::CategoryID");
    ui->setupUi(this);

    ui->labelImage->setImage(QStringLiteral(":/images/Art.png"));
    KDButtonToggle *arrow = ui->buttonExpand;
    arrow->setActiveImage(QStringLiteral(":/images/Categories_Up.png"));
    arrow->setInactiveImage(QStringLiteral(":/images/Categories_Down.png"));
    arrow->setActiveDisabledImage(QStringLiteral(":/images/Categories_Up.png"));
    arrow->setInactiveDisabledImage(QStringLiteral(":/images/Categories_Down.png"));
    // The toggle starts active, so this really changes it. The arrow's signals are connected only
    // further down, so the fold is done by the direct call that follows.
    arrow->setActive(false);
    hideSubCategories();

    connect(arrow, &KDButtonToggle::actived, this, &KDCategoryGroup::showSubCategories);
    connect(arrow, &KDButtonToggle::inactived, this, &KDCategoryGroup::hideSubCategories);
    connect(ui->buttonState, &QPushButton::clicked, this, &KDCategoryGroup::changeToNextState);

    setNameColors(KDColor::Color(10), KDColor::Color(20));
    setItemColors(KDColor::Color(10), KDColor::Color(20));

    QListWidget *list = ui->listWidgetSubCat;
    const QString hover = KD::paletteText(17);
    list->setStyleSheet(KD::hoverRowsStyle(QStringLiteral("QListWidget#listWidgetSubCat"), hover)
                        + KD::thinScrollBarStyle());
    list->setContextMenuPolicy(Qt::NoContextMenu);
    list->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    list->setDragEnabled(false);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->setDragDropOverwriteMode(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
}

// Only the form's struct of pointers is deleted here; the widgets, rows included, are children and
// go with the frame.
KDCategoryGroup::~KDCategoryGroup()
{
    delete ui;
}

void KDCategoryGroup::setCategoryID(KD::CategoryID id)
{
    categoryId = id;
    ui->labelImage->setImage(headerImage(id));
}

KD::CategoryID KDCategoryGroup::getCategoryID() const
{
    return categoryId;
}

void KDCategoryGroup::setName(const QString &text)
{
    name = text;
    ui->labelName->setToolTip(KD::plainToolTip(text));
    // The text is shortened to the label's width at this moment. If the label is resized later,
    // the name must be set again to fit; the tooltip keeps the full text.
    ui->labelName->setText(
        KD::shortCategoryName(text, ui->labelName->font(), ui->labelName->width()));
}

// Adds a row at the end and grows the list to hold it. With two rows present, the third is placed
// at y 44 and the list becomes 66 high. The group's own height is not touched: it takes the new
// list height at the next unfold.
void KDCategoryGroup::addSubCategory(KD::CategoryID id, const QString &text, bool isAllow,
                                     const QString &description)
{
    QListWidget *list = ui->listWidgetSubCat;
    const int count = static_cast<int>(rows.size());
    auto *row = new KDCategoryItem(list);
    row->setCategoryID(id);
    row->setName(text);
    row->setActive(isAllow);
    row->setDescription(description);
    if (description.isEmpty())
        row->setNameOnly(true);

    row->setGeometry(0, kRowHeight * count, kRowWidth, kRowHeight);
    list->resize(kRowWidth, kRowHeight * count + kRowHeight);

    // Appending the entry reports an inserted row before the line is set on
    // it; the repair would take that entry for a broken one and delete it.
    addingRow = true;
    auto *entry = new QListWidgetItem(list);
    addingRow = false;
    // The list lays its entries out by their size hints: the lines keep their
    // height only if the entries say so.
    entry->setSizeHint(QSize(kRowWidth, kRowHeight));
    list->setItemWidget(entry, row);

    // Connected after the row got its first value, so filling the group reports no change to the
    // outside. The state is derived later, by updateState or by a row's signal.
    connect(row, &KDCategoryItem::actived, this, &KDCategoryGroup::categoryItemChanged);
    connect(row, &KDCategoryItem::inactived, this, &KDCategoryGroup::categoryItemChanged);
    rows.push_back(row);
}

void KDCategoryGroup::applyStateStyle(int value)
{
    switch (value) {
    case 1:
        KD::setStyleSheetIfChanged(ui->buttonState, stateStyle("Authorise.png"));
        break;
    case 2:
        KD::setStyleSheetIfChanged(ui->buttonState, stateStyle("Blocked.png"));
        break;
    case 3:
        KD::setStyleSheetIfChanged(ui->buttonState, stateStyle("Personality.png"));
        break;
    // Other values, 0 among them, leave the current picture in place.
    default:
        break;
    }
}

// Derives the state from nothing, ignoring the stored one, so a mixed group can become uniform
// again. Rows allowed, allowed, blocked give 1, 1, then 3, and the loop stops since no later row
// can change that.
void KDCategoryGroup::categoryItemChanged()
{
    auto *row = qobject_cast<KDCategoryItem *>(sender());
    if (!row)
        return;
    int derived = 0;
    for (const KDCategoryItem *item : rows) {
        const int value = item->isActive() ? 1 : 2;
        if (derived == 0) {
            derived = value;
        } else if (value != derived) {
            derived = 3;
            break;
        }
    }
    if (derived != state) {
        state = derived;
        applyStateStyle(state);
    }
    // Sent even when the summary stayed the same: in a mixed group one more blocked row leaves 3
    // as it is, but the listener still has to learn of that row.
    emit subCategoryChanged(row->getCategoryID(), row->isActive());
}

// Unlike categoryItemChanged, this starts from the stored state. With 0 the first row decides; a
// stored 1 and a blocked row give 3; a stored 3 stays.
void KDCategoryGroup::updateState()
{
    // The arrow's pictures were set once, when the group was built: a group
    // is shown again on every visit of the page, and its arrow stays as it is.
    for (const KDCategoryItem *item : rows) {
        const int value = item->isActive() ? 1 : 2;
        if (state == 0) {
            state = value;
        } else if (state != 3 && value != state) {
            state = 3;
            break;
        }
    }

    ui->buttonState->setText(QString());
    if (state == 2 && disabled)
        KD::setStyleSheetIfChanged(ui->buttonState, stateStyle("CategoryGroupBlockedDisabled.png"));
    else
        applyStateStyle(state);
}

void KDCategoryGroup::changeToNextState()
{
    // The first click on a folded group only opens it, so no rows change while they are out of
    // sight.
    if (!expanded) {
        showSubCategories();
        return;
    }
    if (state == 1) {
        for (KDCategoryItem *item : rows) {
            if (item->isActive())
                item->setActive(false);
        }
        // Every line is blocked now, whatever the lines reported on the way.
        state = 2;
        applyStateStyle(2);
    } else if (state == 2 || state == 3) {
        for (KDCategoryItem *item : rows) {
            if (!item->isActive())
                item->setActive(true);
        }
        state = 1;
        applyStateStyle(1);
    }
}

void KDCategoryGroup::setState(int value)
{
    // Mixed does not say which rows are allowed, so it cannot be pushed down to them.
    if (value == 3)
        return;
    // The value is stored without touching rows or picture. Storing 0 makes the next updateState
    // derive the state from the rows alone.
    if (value != 1 && value != 2) {
        state = value;
        return;
    }
    const bool allow = value == 1;
    for (KDCategoryItem *item : rows) {
        if (item->isActive() != allow)
            item->setActive(allow);
    }
    // Every line now has the value, whatever the lines reported on the way.
    state = value;
    applyStateStyle(value);
    allowed = allow;
    updateNameStyle();
}

// Stores the flag only; the name takes its colour the next time updateNameStyle runs.
void KDCategoryGroup::setAllowed(bool value)
{
    allowed = value;
}

void KDCategoryGroup::setNameColors(KDColor::Color allowedColor, KDColor::Color blockedColor)
{
    nameColorAllowed = KD::paletteText(allowedColor);
    nameColorBlocked = KD::paletteText(blockedColor);
    updateNameStyle();
}

void KDCategoryGroup::updateNameStyle()
{
    KD::setStyleSheetIfChanged(
        ui->labelName, KDHelper::instance()->getToolTipStyleSheet()
                           + KD::transparentText(QStringLiteral("QLabel#labelName"),
                                                 allowed ? nameColorAllowed : nameColorBlocked));
}

// The colours go to the rows present now. Rows added afterwards receive them only at the next
// call, so set the colours once the group is filled.
void KDCategoryGroup::setItemColors(KDColor::Color first, KDColor::Color second)
{
    firstRowColor = KD::paletteText(first);
    secondRowColor = KD::paletteText(second);
    applyItemColors();
}

void KDCategoryGroup::applyItemColors()
{
    for (KDCategoryItem *item : rows)
        item->setColors(firstRowColor, secondRowColor);
}

// Moves the arrow next to the state button and ends the name before it. With the state button at x
// 500 the arrow goes to 460 and the name's last pixel is 419, which leaves a gap of 40. Passing
// false does not undo an earlier alignment.
void KDCategoryGroup::alignExpandButton(bool value)
{
    if (!value)
        return;
    const int stateX = ui->buttonState->x();
    ui->buttonExpand->move(stateX - 40, ui->buttonExpand->y());
    QRect area = ui->labelName->geometry();
    area.setRight(stateX - 81);
    ui->labelName->setGeometry(area);
}

bool KDCategoryGroup::isExpanded() const
{
    return expanded;
}

int KDCategoryGroup::getHeight() const
{
    return currentHeight;
}

QScrollBar *KDCategoryGroup::subCategoryScrollBar() const
{
    return ui->listWidgetSubCat->verticalScrollBar();
}

void KDCategoryGroup::connectRowsInserted()
{
    QAbstractItemModel *model = ui->listWidgetSubCat->model();
    // Disconnecting first keeps a single connection however often this is called.
    disconnect(model, &QAbstractItemModel::rowsInserted, this, &KDCategoryGroup::rowAdded);
    connect(model, &QAbstractItemModel::rowsInserted, this, &KDCategoryGroup::rowAdded);
}

void KDCategoryGroup::rowAdded()
{
    if (addingRow)
        return;
    repairRows();
}

void KDCategoryGroup::repairRows()
{
    QListWidget *list = ui->listWidgetSubCat;
    // Each row in the vector belongs to one list entry, so only a list with more entries than rows
    // can hold an entry without a widget.
    if (static_cast<int>(rows.size()) >= list->count())
        return;
    for (int index = 0; index < list->count();) {
        QListWidgetItem *entry = list->item(index);
        if (list->itemWidget(entry)) {
            ++index;
            continue;
        }
        KDLogLine::debug() << "Found null category:---CategoryGroup";
        list->removeItemWidget(entry);
        // takeItem hands the entry over to the caller, so it must be deleted here. The index stays
        // put, because the next entry has moved into this place.
        delete list->takeItem(index);
        KDLogLine::debug() << "Removed incorrect item:---CategoryGroup";
    }
    list->repaint();
    // Pending events are handled before this returns, so other slots may run in the middle of the
    // repair's caller.
    QCoreApplication::processEvents();
}

void KDCategoryGroup::showSubCategories()
{
    expanded = true;
    // When the call did not come from the arrow, this makes the arrow emit actived(), which enters
    // this slot again. The nested call finds the arrow already active, so it goes no deeper.
    ui->buttonExpand->setActive(true);
    ui->listWidgetSubCat->show();
    KD::setStyleSheetIfChanged(this, QStringLiteral("QWidget#KDCategoryGroup{background-color:")
                                         + KD::paletteText(8) + QStringLiteral(";")
                                         + QStringLiteral("border-top: 1px solid;")
                                         + QStringLiteral("border-top-color:") + KD::paletteText(20)
                                         + QStringLiteral(";}") + fixedRules());
    // With a header 40 high and three rows, the height is 40 + 66 = 106. getHeight returns this
    // value until the next fold or unfold.
    currentHeight = ui->frameCategory->height() + ui->listWidgetSubCat->height();
    resize(ui->frameCategory->width(), currentHeight);
    emit subCategoriesShowed(categoryId);
}

void KDCategoryGroup::hideSubCategories()
{
    expanded = false;
    ui->buttonExpand->setActive(false);
    ui->listWidgetSubCat->hide();
    // Folding a folded group (every load resets the rows) keeps its sheet.
    KD::setStyleSheetIfChanged(
        this, QStringLiteral("QWidget#KDCategoryGroup{background-color:transparent;")
                  + QStringLiteral("border-top: 1px solid;") + QStringLiteral("border-top-color:")
                  + KD::paletteText(20) + QStringLiteral(";}") + fixedRules());
    currentHeight = ui->frameCategory->height();
    resize(ui->frameCategory->width(), currentHeight);
    emit subCategoriesHidden(categoryId);
}

// Returns the first row with the id, or null when there is none; the callers then do nothing, so
// an unknown id is ignored.
KDCategoryItem *KDCategoryGroup::findRow(KD::CategoryID id) const
{
    for (KDCategoryItem *item : rows) {
        if (item->getCategoryID() == id)
            return item;
    }
    return nullptr;
}

void KDCategoryGroup::enable()
{
    disabled = false;
    ui->buttonState->setEnabled(true);
    setNameColors(KDColor::Color(11), KDColor::Color(7));
    for (KDCategoryItem *item : rows)
        item->enable();
}

void KDCategoryGroup::disable()
{
    disabled = true;
    ui->buttonState->setEnabled(false);
    setNameColors(KDColor::Color(20), KDColor::Color(7));
    // Only the picture turns to blocked; the stored state keeps its value.
    applyStateStyle(2);
    for (KDCategoryItem *item : rows)
        item->disable();
}

void KDCategoryGroup::enableSubCategory(KD::CategoryID id)
{
    if (KDCategoryItem *item = findRow(id))
        item->enable();
}

void KDCategoryGroup::disableSubCategory(KD::CategoryID id)
{
    if (KDCategoryItem *item = findRow(id))
        item->disable();
}

// The group's state is not set here; it follows through categoryItemChanged when the row reports
// the change.
void KDCategoryGroup::allowSubCategory(KD::CategoryID id, bool isAllow)
{
    if (KDCategoryItem *item = findRow(id))
        item->setActive(isAllow);
}

void KDCategoryGroup::reset()
{
    hideSubCategories();
    enable();
    for (KDCategoryItem *item : rows)
        item->setActive(true);
}

void KDCategoryGroup::showEvent(QShowEvent *event)
{
    updateState();
    QFrame::showEvent(event);
}
