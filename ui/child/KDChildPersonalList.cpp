#include "KDChildPersonalList.h"

#include "KDDataManager.h"
#include "KDLanguage.h"
#include "KDLineEdit.h"
#include "KDLogLine.h"
#include "KDPushButton.h"
#include "KDSiteListPanel.h"
#include "KDStyle.h"
#include "KDURLLine.h"
#include "ui_KDChildPersonalList.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>

using KD::commonText;

namespace {

constexpr int kPanelLeft = 40;
// Below the explanation, which takes two lines within the fields' width.
constexpr int kAllowedTop = 85;
constexpr int kBlockedTop = 215;

std::u16string wide(const QString &text)
{
    return text.toStdU16String();
}

// The part of an address before its first "/", unless it starts with one.
QString hostOf(const QString &address)
{
    const int slash = address.indexOf(QLatin1Char('/'));
    return slash > 0 ? address.left(slash) : address;
}

} // namespace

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

void KDChildPersonalList::setCommonScreen(QWidget *widget)
{
    host = widget;
}

QString KDChildPersonalList::normalizeURL(const QString &text)
{
    QString url = text.simplified().toLower();
    if (url.startsWith(QLatin1String("https://")))
        url.remove(0, 8);
    else if (url.startsWith(QLatin1String("http://")))
        url.remove(0, 7);
    if (url.startsWith(QLatin1String("www.")))
        url.remove(0, 4);
    const int backslash = url.indexOf(QLatin1Char('\\'));
    if (backslash >= 0)
        url.remove(backslash, 1);
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

bool KDChildPersonalList::checkURLFormat(const QString &text)
{
    // A backtracking matcher that recurses per character ends the program on
    // a long pasted address; this engine stops at its match limit instead,
    // and an address it cannot decide on is refused. The classes hold ASCII
    // only, so matching the UTF-16 text decides as matching its UTF-8 bytes.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        R"re((http[s]?://)?(([wW]{3})[*]?[.])?([*A-Za-z\-_0-9]+[.])+[*A-Za-z0-9]+(:[0-9]+)?)re"
        R"re((/[A-Z\[a-z\-_0-9#]+)*([/][\[A-Za-z\-_0-9]+[.][A-Za-z0-9]+)?([/]?(\?([^\n\r])*))?)re")));
    if (!pattern.isValid()) {
        KDLogLine::warn() << "CheckURL Format crashed";
        return true;
    }
    const bool ok = pattern.match(text).hasMatch();
    KDLogLine::info() << (ok ? "CheckURL Format ok" : "CheckURL Format failed");
    return ok;
}

KDMessageBox::Result KDChildPersonalList::showMessage(const char *key, bool yesNo, bool onPage)
{
    KDMessageBox box(nullptr);
    box.setMessage(commonText(key));
    if (yesNo)
        box.setType(2, QString(), QString(), commonText("ids_NO"), commonText("ids_YES"));
    else
        box.setType(0, commonText("ids_OK"), QString(), QString(), QString());
    if (onPage) {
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
    allowedPanel->setButtonEnabled(!text.isEmpty() && text != QLatin1String("Adresse URL"));
}

void KDChildPersonalList::on_lineEditSiteBlock_textChanged(const QString &text)
{
    blockedPanel->setButtonEnabled(!text.isEmpty() && text != QLatin1String("Adresse URL"));
}

bool KDChildPersonalList::checkEditedURL(const QString &text, bool trimSlash)
{
    QString typed = text;
    if (trimSlash && typed.endsWith(QLatin1Char('/')))
        typed.chop(1);
    const QString normalised = normalizeURL(typed);
    KDLogLine::info() << "input url:" << wide(typed) << " " << wide(normalised);
    const char *refusal = nullptr;
    if (normalised.isEmpty())
        refusal = "ids_emptyField";
    else if (!checkURLFormat(typed))
        refusal = "ids_invalidURL";
    else if (blockedPanel->addresses.contains(normalised))
        refusal = "ids_existBlackURL";
    else if (allowedPanel->addresses.contains(normalised))
        refusal = "ids_existWhiteURL";
    if (!refusal)
        return true;
    showMessage(refusal);
    return false;
}

void KDChildPersonalList::addURL(KDSiteListPanel *panel)
{
    QString text = panel->field()->text();
    if (!checkEditedURL(text, true))
        return;
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QString normalised = normalizeURL(text);
    if (panel->isAllowedList())
        removeSameDomainBlocked(normalised);
    panel->addresses.append(normalised);
    sortAndUpdate(panel);
    panel->field()->clear();
    panel->setButtonEnabled(false);
}

void KDChildPersonalList::removeSameDomainBlocked(const QString &address)
{
    const int slash = address.indexOf(QLatin1Char('/'));
    // Only an address that names a whole domain covers the pages below it.
    if (slash >= 0 && slash + 1 < address.size())
        return;
    const QString domain = hostOf(address);
    const auto covered = [&domain](const QString &blocked) { return hostOf(blocked) == domain; };
    const QStringList &blocked = blockedPanel->addresses;
    if (std::none_of(blocked.cbegin(), blocked.cend(), covered))
        return;
    showMessage("ids_sameDomain");
    // The lists may have been reloaded while the box was up: filter them as
    // they are now.
    QStringList kept;
    for (const QString &address : qAsConst(blockedPanel->addresses)) {
        if (!covered(address))
            kept << address;
    }
    blockedPanel->addresses = kept;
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
        panel->addresses.sort(Qt::CaseSensitive);
        (panel->isAllowedList() ? allowedRebuildPending : blockedRebuildPending) = true;
        return;
    }
    (panel->isAllowedList() ? allowedRebuildPending : blockedRebuildPending) = false;
    panel->rebuild();
    rearrangeElements();
    allowedPanel->setRowsEnabled(true);
    blockedPanel->setRowsEnabled(true);
    setInputsLocked(false);
}

void KDChildPersonalList::rearrangeElements()
{
    KDLogLine::debug() << "Re-arrange elements --- IN";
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
            const QString oldText = panel->oldText;
            // The check may show boxes; the row is looked up again after them.
            row = nullptr;
            rowCheckRunning = true;
            const bool passed = checkEditedURL(typed, false);
            if (passed) {
                const QString normalised = normalizeURL(typed);
                const int index = panel->addresses.indexOf(oldText);
                if (index >= 0) {
                    panel->addresses.removeAt(index);
                    panel->addresses.append(normalised);
                }
                if (panel->isAllowedList())
                    removeSameDomainBlocked(normalised);
            }
            rowCheckRunning = false;
            if (passed) {
                sortAndUpdate(panel);
                panel->field()->clear();
                panel->setButtonEnabled(false);
            } else if (KDURLLine *current = panel->rowOf(panel->clickedItem)) {
                current->cancelEditing();
            }
            if (blockedRebuildPending)
                sortAndUpdateBlackList();
            if (allowedRebuildPending)
                sortAndUpdateWhiteList();
        }
        allowedPanel->setRowsEnabled(true);
        blockedPanel->setRowsEnabled(true);
        setInputsLocked(false);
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
    const int index = asking >= 0 ? asking : panel->list()->currentRow();
    const QString address
        = index >= 0 && index < panel->addresses.size() ? panel->addresses.at(index) : QString();
    if (showMessage("ids_confirmDeleteURL", true) != KDMessageBox::Yes)
        return;
    if (!address.isNull())
        panel->addresses.removeOne(address);
    sortAndUpdate(panel);
    panel->editing = false;
}

// ---- the container's protocol ---------------------------------------------

bool KDChildPersonalList::loadData(uint32_t id)
{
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

void KDChildPersonalList::fillFromCache()
{
    const KDPersonalList stored = KDDataManager::instance()->getPersonalList(int(userID));
    KDLogLine::debug() << "Personal list (UserID = " << userID << ") :";
    QStringList blocked;
    QStringList allowed;
    for (const auto &entry : stored) {
        KDLogLine::debug() << entry.first << " - " << int(entry.second);
        (entry.second != 0 ? allowed : blocked) << QString::fromStdU16String(entry.first);
    }
    blockedPanel->addresses = blocked;
    sortAndUpdateBlackList();
    allowedPanel->addresses = allowed;
    sortAndUpdateWhiteList();
}

namespace {

KDPersonalList currentMap(const QStringList &blocked, const QStringList &allowed)
{
    KDPersonalList map;
    for (const QString &address : blocked)
        map[wide(address)] = 0;
    for (const QString &address : allowed)
        map[wide(address)] = 1;
    return map;
}

} // namespace

bool KDChildPersonalList::isDataChanged()
{
    // An edit still open counts as confirmed: it is checked and kept or
    // rolled back before the lists are compared.
    for (KDSiteListPanel *panel : {allowedPanel, blockedPanel}) {
        if (!panel->editing)
            continue;
        if (KDURLLine *row = panel->rowOf(panel->list()->currentItem()))
            emit row->editText(false, true);
    }
    const KDPersonalList stored = KDDataManager::instance()->getPersonalList(int(userID));
    if (currentMap(blockedPanel->addresses, allowedPanel->addresses) != stored)
        return true;
    normalizeData();
    return false;
}

bool KDChildPersonalList::sendChanges(const char *method, const std::vector<std::u16string> &urls,
                                      const std::vector<bool> &allowed,
                                      const std::vector<bool> &add)
{
    if (urls.empty())
        return true;
    // The data manager sends at most 200 items per request and stops at the
    // first refusal; the items before it are then stored and cached.
    if (KDDataManager::instance()->modifyPersonalList(int(userID), urls, allowed, add, false))
        return true;
    KDLogLine::fatal() << method << "=====>: Modify personalList error!";
    KDLogLine::fatal() << "UserID: " << userID;
    KDLogLine::fatal() << "URL List count: " << static_cast<unsigned long>(urls.size());
    showMessage("ids_technical_problem", false, true);
    return false;
}

void KDChildPersonalList::normalizeData()
{
    if (userID == 0)
        return;
    std::vector<std::u16string> urls;
    std::vector<bool> allowed;
    std::vector<bool> add;
    const auto push = [&](const std::u16string &url, bool isAllowed, bool isAdd) {
        urls.push_back(url);
        allowed.push_back(isAllowed);
        add.push_back(isAdd);
    };
    const KDPersonalList stored = KDDataManager::instance()->getPersonalList(int(userID));
    for (const auto &entry : stored) {
        const std::u16string &address = entry.first;
        const bool isAllowed = entry.second != 0;
        std::u16string working = address;
        if (!address.empty() && address.back() == u'/') {
            working.pop_back();
            push(address, isAllowed, false);
            push(working, isAllowed, true);
        }
        const size_t hash = working.find(u'#');
        if (hash != std::u16string::npos) {
            push(address, isAllowed, false);
            push(working.substr(0, hash), isAllowed, true);
        }
    }
    if (urls.empty())
        return;
    sendChanges("KDChildPersonalList::normalizeData", urls, allowed, add);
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
    const KDPersonalList current = currentMap(blockedPanel->addresses, allowedPanel->addresses);
    if (current != stored) {
        std::vector<std::u16string> urls;
        std::vector<bool> allowed;
        std::vector<bool> add;
        const auto push = [&](const std::u16string &url, uint8_t flag, bool isAdd) {
            urls.push_back(url);
            allowed.push_back(flag != 0);
            add.push_back(isAdd);
        };
        for (const auto &entry : stored) {
            const auto found = current.find(entry.first);
            if (found == current.end()) {
                push(entry.first, entry.second, false);
            } else if ((found->second != 0) != (entry.second != 0)) {
                push(entry.first, entry.second, false);
                push(entry.first, found->second, true);
            }
        }
        for (const auto &entry : current) {
            if (!stored.count(entry.first))
                push(entry.first, entry.second, true);
        }
        if (!sendChanges("KDChildPersonalList::submitData", urls, allowed, add))
            fillFromCache();
    }
    setInputsLocked(false);
}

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
        panel->overlay()->setGeometry(panel->list()->geometry());
        panel->overlay()->setVisible(locked);
    }
}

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
    returnBusy = true;
    if (isDataComplete())
        emit returnPressed();
    returnBusy = false;
}
