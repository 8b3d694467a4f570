/*
 * Edits a child's allowed and blocked addresses in two panels, each holding its address list and
 * the rows drawn from it. loadData fills both from the data manager; adding, editing and deleting
 * change a panel's addresses first and then redraw through sortAndUpdate; submitData sends the
 * difference from the stored list. Message boxes run their own event loop, so a reload can happen
 * in the middle of an operation. That is why addresses are copied before a box, rows are looked up
 * again after it, and redraws wait while rowCheckRunning is set.
 */
#include "KDChildPersonalList.h"

#include "KDDataManager.h"
#include "KDLanguage.h"
#include "KDLineEdit.h"
#include "KDLogLine.h"
#include "KDPushButton.h"
#include "KDSiteListPanel.h"
#include "KDSiteListRules.h"
#include "KDStyle.h"
#include "KDURLLine.h"
#include "ui_KDChildPersonalList.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

using KD::commonText;
using KD::SiteListRules;

namespace {

constexpr int kPanelLeft = 40;
// Below the explanation, which takes two lines within the fields' width.
constexpr int kAllowedTop = 85;
// The top while the allowed list is not shown; rearrangeElements moves the blocked panel further
// down when it is.
constexpr int kBlockedTop = 215;

} // namespace

// The panels are created before setupUi runs, so its connection by object name can also reach the
// widgets inside them; the on_... slots have no connect call here. rowCreated is connected before
// the first redraw so that new rows get their handlers through connectRow.
KDChildPersonalList::KDChildPersonalList(QWidget *parent)
    : QWidget(parent)
    , allowedPanel(new KDSiteListPanel(true, this))
    , blockedPanel(new KDSiteListPanel(false, this))
    , ui(new Ui::KDChildPersonalList)
{
    ui->setupUi(this);
    allowedPanel->move(kPanelLeft, kAllowedTop);
    blockedPanel->move(kPanelLeft, kBlockedTop);
    setupLanguage(this, children());
    for (KDSiteListPanel *panel : {allowedPanel, blockedPanel})
        panel->setButtonEnabled(false);

    connect(allowedPanel, &KDSiteListPanel::rowCreated, this,
            [this](KDURLLine *row) { connectRow(row, true); });
    connect(blockedPanel, &KDSiteListPanel::rowCreated, this,
            [this](KDURLLine *row) { connectRow(row, false); });

    sortAndUpdateBlackList();
    sortAndUpdateWhiteList();
    ui->pushButtonHelp->hide();
    ui->pushButtonReturn->hide();

    connect(allowedPanel->list(), &QListWidget::itemClicked, this,
            &KDChildPersonalList::selectedWhiteItem);
    connect(blockedPanel->list(), &QListWidget::itemClicked, this,
            &KDChildPersonalList::selectedBlackItem);
}

KDChildPersonalList::~KDChildPersonalList()
{
    delete ui;
}

// Gives a new row the delete and edit handlers of its own list. Rows are replaced on a rebuild, so
// this has to happen for each row and not once per list.
void KDChildPersonalList::connectRow(KDURLLine *row, bool allowed)
{
    if (allowed) {
        connect(row, &KDURLLine::deleteThis, this, &KDChildPersonalList::deleteAuthoriseItem);
        connect(row, &KDURLLine::editText, this, &KDChildPersonalList::editingTextWhiteList);
    } else {
        connect(row, &KDURLLine::deleteThis, this, &KDChildPersonalList::deleteBlockItem);
        connect(row, &KDURLLine::editText, this, &KDChildPersonalList::editingTextBlackList);
    }
}

// Sets the widget that message boxes are centred over; with null, showMessage falls back to the
// page's window.
void KDChildPersonalList::setCommonScreen(QWidget *widget)
{
    host = widget;
}

QString KDChildPersonalList::normalizeURL(const QString &text)
{
    return SiteListRules::normalizeURL(text);
}

bool KDChildPersonalList::checkURLFormat(const QString &text)
{
    return SiteListRules::checkURLFormat(text);
}

// Blocks until the box is closed, while other events go on being handled, so callers must not rely
// on row pointers or list positions taken before the call. The result matters for the yes/no form;
// the plain form only informs.
KDMessageBox::Result KDChildPersonalList::showMessage(const char *key, bool yesNo, bool onPage)
{
    KDMessageBox box(nullptr);
    box.setMessage(commonText(key));
    if (yesNo)
        box.setType(2, QString(), QString(), commonText("ids_NO"), commonText("ids_YES"));
    else
        box.setType(0, commonText("ids_OK"), QString(), QString(), QString());
    if (onPage) {
        // The box has no parent, so the page's corner is first turned into screen coordinates. A
        // page 600 wide and a box 300 wide give an offset of 150.
        const QPoint corner = mapToGlobal(QPoint(0, 0));
        box.move(corner + QPoint((width() - box.width()) / 2, (height() - box.height()) / 2));
    } else if (QWidget *centre = host ? host : (window() != this ? window() : nullptr)) {
        // Without a host set, the window the page is shown in stands for it.
        box.move(
            centre->pos()
            + QPoint((centre->width() - box.width()) / 2, (centre->height() - box.height()) / 2));
    }
    box.exec();
    return box.result;
}

// ---- adding and checking --------------------------------------------------

void KDChildPersonalList::on_pushButtonSiteAuthorise_clicked()
{
    // addURL may show a box, and a second click handled meanwhile would start another addition; it
    // is dropped instead.
    if (allowBusy)
        return;
    allowBusy = true;
    addURL(allowedPanel);
    allowBusy = false;
}

void KDChildPersonalList::on_pushButtonSiteBlock_clicked()
{
    if (blockBusy)
        return;
    blockBusy = true;
    addURL(blockedPanel);
    blockBusy = false;
}

void KDChildPersonalList::on_lineEditSiteAuthorise_returnPressed()
{
    addURL(allowedPanel);
}

void KDChildPersonalList::on_lineEditSiteBlock_returnPressed()
{
    addURL(blockedPanel);
}

void KDChildPersonalList::on_lineEditSiteAuthorise_textChanged(const QString &text)
{
    // The literal text "Adresse URL" is treated like an empty field, so it does not enable the
    // button.
    allowedPanel->setButtonEnabled(!text.isEmpty() && text != QLatin1String("Adresse URL"));
}

void KDChildPersonalList::on_lineEditSiteBlock_textChanged(const QString &text)
{
    blockedPanel->setButtonEnabled(!text.isEmpty() && text != QLatin1String("Adresse URL"));
}

// Checks the text against both lists. refusal returns the key of the message to show, or null when
// the address is acceptable. Additions pass trimSlash as true and row edits as false, and listForm
// must get the same value afterwards.
bool KDChildPersonalList::checkEditedURL(const QString &text, bool trimSlash)
{
    const char *refusal
        = SiteListRules::refusal(text, trimSlash, blockedPanel->addresses, allowedPanel->addresses);
    if (!refusal)
        return true;
    showMessage(refusal);
    return false;
}

// A refused address stays in the field so that it can be corrected. For the allowed list, blocked
// entries covered by the new address are removed before it is added.
void KDChildPersonalList::addURL(KDSiteListPanel *panel)
{
    const QString text = panel->field()->text();
    if (!checkEditedURL(text, true))
        return;
    const QString normalised = SiteListRules::listForm(text, true);
    if (panel->isAllowedList())
        removeSameDomainBlocked(normalised);
    panel->addresses.append(normalised);
    sortAndUpdate(panel);
    panel->field()->clear();
    panel->setButtonEnabled(false);
}

// The box only informs: its result is ignored and the covered entries go in any case. During a row
// edit the redraw at the end is merely noted, because rowCheckRunning is set.
void KDChildPersonalList::removeSameDomainBlocked(const QString &address)
{
    if (!SiteListRules::coversAny(address, blockedPanel->addresses))
        return;
    showMessage("ids_sameDomain");
    // The lists may have been reloaded while the box was up: filter them as
    // they are now.
    blockedPanel->addresses = SiteListRules::uncovered(address, blockedPanel->addresses);
    sortAndUpdateBlackList();
}

// ---- the lists on screen --------------------------------------------------

void KDChildPersonalList::sortAndUpdateBlackList()
{
    sortAndUpdate(blockedPanel);
}

void KDChildPersonalList::sortAndUpdateWhiteList()
{
    sortAndUpdate(allowedPanel);
}

void KDChildPersonalList::sortAndUpdate(KDSiteListPanel *panel)
{
    // A row whose edit is being checked is still inside its own signal; a
    // rebuild now (a reload while a box is up) would delete it under it.
    if (rowCheckRunning) {
        // The addresses are put in order at once and only the widgets wait. The flag tells
        // editingText which list to redraw when the check is over.
        panel->addresses.sort(Qt::CaseSensitive);
        (panel->isAllowedList() ? allowedRebuildPending : blockedRebuildPending) = true;
        return;
    }
    (panel->isAllowedList() ? allowedRebuildPending : blockedRebuildPending) = false;
    // The rebuild comes before the layout, which depends on whether the allowed list is shown.
    // Afterwards rows and inputs of both panels are enabled again, so a redraw also ends the
    // locking done by an open edit.
    panel->rebuild();
    rearrangeElements();
    allowedPanel->setRowsEnabled(true);
    blockedPanel->setRowsEnabled(true);
    setInputsLocked(false);
}

void KDChildPersonalList::rearrangeElements()
{
    KDLogLine::debug() << "Re-arrange elements --- IN";
    // The allowed panel is arranged first because its isShown result decides the blocked panel's
    // top: 215 without the list, 215 plus kGrowth with it.
    allowedPanel->arrange();
    blockedPanel->move(kPanelLeft,
                       kBlockedTop + (allowedPanel->isShown() ? KDSiteListPanel::kGrowth : 0));
    blockedPanel->arrange();
    KDLogLine::debug() << "Re-arrange elements --- OUT";
}

void KDChildPersonalList::setInputsLocked(bool locked)
{
    for (KDSiteListPanel *panel : {allowedPanel, blockedPanel})
        panel->setInputLocked(locked);
}

// ---- selecting, editing and deleting rows ---------------------------------

void KDChildPersonalList::selectedWhiteItem(QListWidgetItem *item)
{
    // editingText finds the edited row through this item, so the click has to be recorded before
    // the row reports its edit.
    allowedPanel->clickedItem = item;
}

void KDChildPersonalList::selectedBlackItem(QListWidgetItem *item)
{
    blockedPanel->clickedItem = item;
}

void KDChildPersonalList::on_listWidgetListSiteAuthorise_currentItemChanged(
    QListWidgetItem *current, QListWidgetItem * /*previous*/)
{
    selectRow(allowedPanel, blockedPanel, current);
}

void KDChildPersonalList::on_listWidgetListSiteBlock_currentItemChanged(
    QListWidgetItem *current, QListWidgetItem * /*previous*/)
{
    selectRow(blockedPanel, allowedPanel, current);
}

// Keeps the selection in one list at a time: both lists are cleared, an edit open in the other
// list is cancelled, and the row of the new current item is marked if there is one.
void KDChildPersonalList::selectRow(KDSiteListPanel *panel, KDSiteListPanel *other,
                                    QListWidgetItem *current)
{
    for (KDSiteListPanel *each : {panel, other}) {
        each->list()->clearSelection();
        each->list()->clearFocus();
        each->unselectRows();
    }
    if (KDURLLine *row = other->rowOf(other->list()->currentItem())) {
        if (row->isEditing())
            row->cancelEditing();
        row->setSelected(false);
        // An open edit disables the rows of both lists, so they are enabled again once it is
        // cancelled.
        other->setRowsEnabled(true);
    }
    if (KDURLLine *row = panel->rowOf(current))
        row->setSelected(true);
}

void KDChildPersonalList::editingTextWhiteList(bool editing, bool changed)
{
    editingText(allowedPanel, blockedPanel, editing, changed);
}

void KDChildPersonalList::editingTextBlackList(bool editing, bool changed)
{
    editingText(blockedPanel, allowedPanel, editing, changed);
}

// Called with editing true when a row's edit opens and false when it closes. Opening remembers the
// old text and locks everything else; closing checks the new text if it changed, then unlocks. An
// edit closed without a change skips the check and leaves the addresses alone.
void KDChildPersonalList::editingText(KDSiteListPanel *panel, KDSiteListPanel *other, bool editing,
                                      bool changed)
{
    panel->editing = editing;
    if (editing) {
        if (KDURLLine *row = panel->rowOf(panel->clickedItem)) {
            panel->oldText = row->text();
            panel->setRowsEnabled(false);
            other->setRowsEnabled(false);
            panel->clickedItem->setFlags(panel->clickedItem->flags()
                                         | Qt::ItemFlags(KDSiteListPanel::RowFlags));
            setInputsLocked(true);
        }
    } else {
        KDURLLine *row = panel->rowOf(panel->clickedItem);
        if (changed && row) {
            const QString typed = row->text();
            // Copied because the panel's own value may be replaced while a box is up.
            const QString oldText = panel->oldText;
            // The check may show boxes; the row is looked up again after them.
            row = nullptr;
            // From here until the flag is cleared, sortAndUpdate only notes redraws, which keeps
            // the row alive while its signal is still being handled.
            rowCheckRunning = true;
            const bool passed = checkEditedURL(typed, false);
            if (passed) {
                const QString normalised = SiteListRules::listForm(typed, false);
                // The entry is found by its old text, not by position. Changing a.com to b.com
                // removes a.com and appends b.com, and the sort then places it. If a reload has
                // dropped a.com meanwhile, the index is -1 and b.com is not added.
                const int index = panel->addresses.indexOf(oldText);
                if (index >= 0) {
                    panel->addresses.removeAt(index);
                    panel->addresses.append(normalised);
                }
                if (panel->isAllowedList())
                    removeSameDomainBlocked(normalised);
            }
            // Must be cleared before the redraws below, or sortAndUpdate would put them off again.
            rowCheckRunning = false;
            if (passed) {
                sortAndUpdate(panel);
                panel->field()->clear();
                panel->setButtonEnabled(false);
            } else if (KDURLLine *current = panel->rowOf(panel->clickedItem)) {
                // After a refusal the addresses are unchanged, so only the row's edit has to be
                // cancelled.
                current->cancelEditing();
            }
            // Carries out the redraws put off during the check, for example after an allowed
            // address removed blocked ones. The sortAndUpdate call above has already reset the
            // flag of its own list, so that list is not redrawn twice.
            if (blockedRebuildPending)
                sortAndUpdateBlackList();
            if (allowedRebuildPending)
                sortAndUpdateWhiteList();
        }
        allowedPanel->setRowsEnabled(true);
        blockedPanel->setRowsEnabled(true);
        setInputsLocked(false);
        // A redraw may have deleted the item, so the pointer is dropped; the next click sets it
        // again.
        panel->clickedItem = nullptr;
    }
    QCoreApplication::processEvents();
}

void KDChildPersonalList::deleteAuthoriseItem()
{
    deleteItem(allowedPanel);
}

void KDChildPersonalList::deleteBlockItem()
{
    deleteItem(blockedPanel);
}

void KDChildPersonalList::deleteItem(KDSiteListPanel *panel)
{
    // The address is taken before the question: the list may be rebuilt
    // while the box is up, and its rows and positions with it.
    const int asking = panel->indexOfRow(sender());
    // The row that sent the signal decides which entry goes; the list's current row is used when
    // the sender is not one of the panel's rows.
    const int index = asking >= 0 ? asking : panel->list()->currentRow();
    const QString address
        = index >= 0 && index < panel->addresses.size() ? panel->addresses.at(index) : QString();
    if (showMessage("ids_confirmDeleteURL", true) != KDMessageBox::Yes)
        return;
    // A null string means that no entry was found. Removal is by value, so if a reload has already
    // dropped the address, nothing else is removed in its place.
    if (!address.isNull())
        panel->addresses.removeOne(address);
    sortAndUpdate(panel);
    // Deleting the row that was being edited ends the edit too; otherwise isDataComplete would
    // keep reporting it as open.
    panel->editing = false;
}

// ---- the container's protocol ---------------------------------------------

bool KDChildPersonalList::loadData(uint32_t id)
{
    // An id of 0 is accepted here, but normalizeData and submitData then do nothing.
    userID = id;
    for (KDSiteListPanel *panel : {allowedPanel, blockedPanel}) {
        panel->overlay()->hide();
        panel->field()->clear();
    }
    fillFromCache();
    // A child's lists open at their top; an add or a removal keeps the place.
    for (KDSiteListPanel *panel : {allowedPanel, blockedPanel})
        panel->list()->scrollToTop();
    return true;
}

// Replaces both lists by the stored entries and discards unsaved changes. Each panel gets its
// addresses before its redraw.
void KDChildPersonalList::fillFromCache()
{
    const KDPersonalList stored = KDDataManager::instance()->getPersonalList(int(userID));
    KDLogLine::debug() << "Personal list (UserID = " << userID << ") :";
    for (const auto &entry : stored)
        KDLogLine::debug() << entry.first << " - " << int(entry.second);
    QStringList blocked;
    QStringList allowed;
    SiteListRules::split(stored, blocked, allowed);
    blockedPanel->addresses = blocked;
    sortAndUpdateBlackList();
    allowedPanel->addresses = allowed;
    sortAndUpdateWhiteList();
}

bool KDChildPersonalList::isDataChanged()
{
    // An edit still open counts as confirmed: it is checked and kept or
    // rolled back before the lists are compared.
    for (KDSiteListPanel *panel : {allowedPanel, blockedPanel}) {
        if (!panel->editing)
            continue;
        // Sends the row's own signal, which reaches editingText through connectRow. That call
        // finishes before the comparison below, so the comparison sees the edit's outcome.
        if (KDURLLine *row = panel->rowOf(panel->list()->currentItem()))
            emit row->editText(false, true);
    }
    const KDPersonalList stored = KDDataManager::instance()->getPersonalList(int(userID));
    // Unsaved changes return here, before normalizeData, whose refill would overwrite them.
    if (SiteListRules::currentMap(blockedPanel->addresses, allowedPanel->addresses) != stored)
        return true;
    normalizeData();
    return false;
}

// Having nothing to send counts as success and makes no request. On failure the parent is told,
// but the lists stay as they are; the callers refill them.
bool KDChildPersonalList::sendChanges(const char *method, const KD::SiteListChanges &changes)
{
    if (changes.empty())
        return true;
    // The data manager sends at most 200 items per request and stops at the
    // first refusal; the items before it are then stored and cached.
    if (KDDataManager::instance()->modifyPersonalList(int(userID), changes.urls, changes.allowed,
                                                      changes.add, false))
        return true;
    KDLogLine::fatal() << method << "=====>: Modify personalList error!";
    KDLogLine::fatal() << "UserID: " << userID;
    KDLogLine::fatal() << "URL List count: " << static_cast<unsigned long>(changes.size());
    showMessage("ids_technical_problem", false, true);
    return false;
}

// Corrects stored entries that SiteListRules::repairs reports. isDataChanged calls it once the
// lists match the store, so the refill at the end loses no edit.
void KDChildPersonalList::normalizeData()
{
    if (userID == 0)
        return;
    const KD::SiteListChanges repairs
        = SiteListRules::repairs(KDDataManager::instance()->getPersonalList(int(userID)));
    if (repairs.empty())
        return;
    sendChanges("KDChildPersonalList::normalizeData", repairs);
    // What the service stores now, repaired or not, is what the lists show,
    // so the next comparison finds nothing left to repair.
    fillFromCache();
}

void KDChildPersonalList::submitData()
{
    if (userID == 0)
        return;
    setInputsLocked(true);
    const KDPersonalList stored = KDDataManager::instance()->getPersonalList(int(userID));
    const KDPersonalList current
        = SiteListRules::currentMap(blockedPanel->addresses, allowedPanel->addresses);
    // Equal maps send nothing. After a failure the lists are refilled because part of the changes
    // may be stored: of 250 changes with the second request refused, the first 200 are kept and
    // the other 50 disappear from the lists.
    if (current != stored
        && !sendChanges("KDChildPersonalList::submitData",
                        SiteListRules::changesToSave(stored, current)))
        fillFromCache();
    setInputsLocked(false);
}

// Drops an open edit without checking it. The addresses still hold the old text, as they change
// only after a passed check, so redrawing the rows discards what was typed. The position is
// ignored and the answer is true in every case.
bool KDChildPersonalList::endEditing(const QPoint & /*position*/)
{
    if (blockedPanel->editing) {
        blockedPanel->editing = false;
        sortAndUpdateBlackList();
    }
    if (allowedPanel->editing) {
        allowedPanel->editing = false;
        sortAndUpdateWhiteList();
    }
    return true;
}

void KDChildPersonalList::setLocked(bool locked)
{
    for (KDSiteListPanel *panel : {allowedPanel, blockedPanel}) {
        panel->setRowsEnabled(!locked);
        panel->list()->setEnabled(!locked);
        // The list's size and place change with the layout, so the overlay is fitted to it each
        // time before it is shown or hidden.
        panel->overlay()->setGeometry(panel->list()->geometry());
        panel->overlay()->setVisible(locked);
    }
}

// An edit still open in either list makes the page incomplete; the parent gets a message and the
// edit stays open.
bool KDChildPersonalList::isDataComplete()
{
    if (!blockedPanel->editing && !allowedPanel->editing)
        return true;
    showMessage("ids_incompleteWhenPass");
    return false;
}

void KDChildPersonalList::on_pushButtonHelp_clicked()
{
    showMessage("ids_inConstruction");
}

void KDChildPersonalList::on_pushButtonReturn_clicked()
{
    if (returnBusy)
        return;
    // isDataComplete may show a box, and a slot connected to returnPressed may run an event loop
    // too; a second click during either is dropped.
    returnBusy = true;
    if (isDataComplete())
        emit returnPressed();
    returnBusy = false;
}
