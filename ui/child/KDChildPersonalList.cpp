#include "KDChildPersonalList.h"

#include "KDDataManager.h"
#include "KDLanguage.h"
#include "KDLineEdit.h"
#include "KDLogLine.h"
#include "KDPushButton.h"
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

constexpr int kRowHeight = 20;
constexpr int kGrowth = 60;
const Qt::ItemFlags kRowFlags = Qt::ItemFlags(0x35);

std::u16string wide(const QString &text)
{
    return text.toStdU16String();
}

KDURLLine *rowOf(QListWidget *list, QListWidgetItem *item)
{
    return item ? qobject_cast<KDURLLine *>(list->itemWidget(item)) : nullptr;
}

// The part of an address before its first "/", unless it starts with one.
QString hostOf(const QString &address)
{
    const int slash = address.indexOf(QLatin1Char('/'));
    return slash > 0 ? address.left(slash) : address;
}

QString buttonStyle(const char *name, int background)
{
    return QStringLiteral("QPushButton#") + QLatin1String(name)
           + QStringLiteral("{border:none; color:") + KD::paletteText(13) + QStringLiteral(";")
           + QStringLiteral("background-color:") + KD::paletteText(background)
           + QStringLiteral(";}");
}

} // namespace

KDChildPersonalList::KDChildPersonalList(QWidget *parent)
    : QWidget(parent), ui(new Ui::KDChildPersonalList)
{
    ui->setupUi(this);
    for (QLineEdit *site : {ui->lineEditSiteAuthorise, ui->lineEditSiteBlock})
        KD::keepPlaceholderGrey(site);
    setupLanguage(this, children());

    blockDisabledStyle = buttonStyle("pushButtonSiteBlock", 8);
    blockEnabledStyle = buttonStyle("pushButtonSiteBlock", 1);
    allowDisabledStyle = buttonStyle("pushButtonSiteAuthorise", 8);
    allowEnabledStyle = buttonStyle("pushButtonSiteAuthorise", 1);
    ui->pushButtonSiteBlock->setStyleSheet(blockDisabledStyle);
    ui->pushButtonSiteBlock->setEnabled(false);
    ui->pushButtonSiteAuthorise->setStyleSheet(allowDisabledStyle);
    ui->pushButtonSiteAuthorise->setEnabled(false);

    for (QListWidget *list : {ui->listWidgetListSiteAuthorise, ui->listWidgetListSiteBlock}) {
        list->setStyleSheet(QStringLiteral("QListWidget#") + list->objectName()
                            + QStringLiteral("::item:selected:!active{background:")
                            + KD::paletteText(17) + QStringLiteral(";}")
                            + QStringLiteral("QScrollBar:vertical{background-color:lightgray; "
                                             "border: none; width: 12px;}")
                            + QStringLiteral("QScrollBar::handle:vertical{background:gray; "
                                             "min-height: 0px; max-height:20px; width: 10px;}"));
        // A widget with a style sheet takes the application's font, not the
        // page's; the rows take theirs from the list.
        list->setFont(KD::arialFont(10));
        list->setContextMenuPolicy(Qt::NoContextMenu);
        list->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    }
    for (QLabel *overlay : {ui->labelWListOverlay, ui->labelBListOverlay}) {
        overlay->setAttribute(Qt::WA_TranslucentBackground);
        overlay->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 150);"));
        overlay->hide();
    }

    initialAllowedList = ui->listWidgetListSiteAuthorise->geometry();
    initialBlockedList = ui->listWidgetListSiteBlock->geometry();
    initialBlockButton = ui->pushButtonSiteBlock->geometry();
    initialBlockField = ui->lineEditSiteBlock->geometry();
    initialBlockLabel = ui->labelSiteBlock->geometry();

    sortAndUpdateBlackList();
    sortAndUpdateWhiteList();
    ui->pushButtonHelp->hide();
    ui->pushButtonReturn->hide();

    connect(ui->listWidgetListSiteAuthorise, &QListWidget::itemClicked, this,
            &KDChildPersonalList::selectedWhiteItem);
    connect(ui->listWidgetListSiteBlock, &QListWidget::itemClicked, this,
            &KDChildPersonalList::selectedBlackItem);
}

KDChildPersonalList::~KDChildPersonalList()
{
    delete ui;
}

KDChildPersonalList::Side KDChildPersonalList::blockedSide()
{
    return {&blockedAddresses,
            &oldBlockedText,
            &editingBlocked,
            &clickedBlockedItem,
            &blockedShown,
            ui->listWidgetListSiteBlock,
            ui->lineEditSiteBlock,
            ui->pushButtonSiteBlock,
            &blockEnabledStyle,
            &blockDisabledStyle,
            false};
}

KDChildPersonalList::Side KDChildPersonalList::allowedSide()
{
    return {&allowedAddresses,
            &oldAllowedText,
            &editingAllowed,
            &clickedAllowedItem,
            &allowedShown,
            ui->listWidgetListSiteAuthorise,
            ui->lineEditSiteAuthorise,
            ui->pushButtonSiteAuthorise,
            &allowEnabledStyle,
            &allowDisabledStyle,
            true};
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
    addURL(true);
    allowBusy = false;
}

void KDChildPersonalList::on_pushButtonSiteBlock_clicked()
{
    if (blockBusy)
        return;
    blockBusy = true;
    addURL(false);
    blockBusy = false;
}

void KDChildPersonalList::on_lineEditSiteAuthorise_returnPressed()
{
    addURL(true);
}

void KDChildPersonalList::on_lineEditSiteBlock_returnPressed()
{
    addURL(false);
}

void KDChildPersonalList::on_lineEditSiteAuthorise_textChanged(const QString &text)
{
    setButtonEnabled(allowedSide(), !text.isEmpty() && text != QLatin1String("Adresse URL"));
}

void KDChildPersonalList::on_lineEditSiteBlock_textChanged(const QString &text)
{
    setButtonEnabled(blockedSide(), !text.isEmpty() && text != QLatin1String("Adresse URL"));
}

void KDChildPersonalList::setButtonEnabled(const Side &side, bool enabled)
{
    side.button->setEnabled(enabled);
    side.button->setStyleSheet(enabled ? *side.enabledStyle : *side.disabledStyle);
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
    else if (blockedAddresses.contains(normalised))
        refusal = "ids_existBlackURL";
    else if (allowedAddresses.contains(normalised))
        refusal = "ids_existWhiteURL";
    if (!refusal)
        return true;
    showMessage(refusal);
    return false;
}

void KDChildPersonalList::addURL(bool allowed)
{
    const Side side = allowed ? allowedSide() : blockedSide();
    QString text = side.field->text();
    if (!checkEditedURL(text, true))
        return;
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QString normalised = normalizeURL(text);
    if (allowed)
        removeSameDomainBlocked(normalised);
    side.addresses->append(normalised);
    sortAndUpdate(side);
    side.field->clear();
    setButtonEnabled(side, false);
}

void KDChildPersonalList::removeSameDomainBlocked(const QString &address)
{
    const int slash = address.indexOf(QLatin1Char('/'));
    // Only an address that names a whole domain covers the pages below it.
    if (slash >= 0 && slash + 1 < address.size())
        return;
    const QString domain = hostOf(address);
    const auto covered = [&domain](const QString &blocked) { return hostOf(blocked) == domain; };
    if (std::none_of(blockedAddresses.cbegin(), blockedAddresses.cend(), covered))
        return;
    showMessage("ids_sameDomain");
    // The lists may have been reloaded while the box was up: filter them as
    // they are now.
    QStringList kept;
    for (const QString &blocked : qAsConst(blockedAddresses)) {
        if (!covered(blocked))
            kept << blocked;
    }
    blockedAddresses = kept;
    sortAndUpdateBlackList();
}

// ---- the lists on screen --------------------------------------------------

void KDChildPersonalList::sortAndUpdateBlackList()
{
    sortAndUpdate(blockedSide());
}

void KDChildPersonalList::sortAndUpdateWhiteList()
{
    sortAndUpdate(allowedSide());
}

void KDChildPersonalList::sortAndUpdate(const Side &side)
{
    side.addresses->sort(Qt::CaseSensitive);
    // A row whose edit is being checked is still inside its own signal; a
    // rebuild now (a reload while a box is up) would delete it under it.
    if (rowCheckRunning) {
        (side.allowed ? allowedRebuildPending : blockedRebuildPending) = true;
        return;
    }
    (side.allowed ? allowedRebuildPending : blockedRebuildPending) = false;
    // Clearing deletes the items, so no pointer to one may outlive it.
    *side.clickedItem = nullptr;
    side.list->clear();
    for (const QString &address : qAsConst(*side.addresses)) {
        auto *row = new KDURLLine();
        row->setText(address);
        row->setFont(side.list->font());
        for (QWidget *part : row->findChildren<QWidget *>())
            part->setFont(side.list->font());
        auto *item = new QListWidgetItem();
        item->setToolTip(KD::plainToolTip(address));
        item->setSizeHint(QSize(side.list->width(), kRowHeight));
        side.list->addItem(item);
        side.list->setItemWidget(item, row);
        if (side.allowed) {
            connect(row, &KDURLLine::deleteThis, this, &KDChildPersonalList::deleteAuthoriseItem);
            connect(row, &KDURLLine::editText, this, &KDChildPersonalList::editingTextWhiteList);
        } else {
            connect(row, &KDURLLine::deleteThis, this, &KDChildPersonalList::deleteBlockItem);
            connect(row, &KDURLLine::editText, this, &KDChildPersonalList::editingTextBlackList);
        }
    }
    *side.shown = !side.addresses->isEmpty();
    rearrangeElements();
    if (side.allowed)
        updateNumberWhiteSite();
    else
        updateNumberBlackSite();
    setWidgetItemStatus(ui->listWidgetListSiteAuthorise, true);
    setWidgetItemStatus(ui->listWidgetListSiteBlock, true);
    setInputsLocked(false);
}

void KDChildPersonalList::rearrangeElements()
{
    KDLogLine::debug() << "Re-arrange elements --- IN";
    QRect allowedList = initialAllowedList;
    if (allowedShown)
        allowedList.setHeight(allowedList.height() + kGrowth);
    ui->listWidgetListSiteAuthorise->setGeometry(allowedList);
    const int shift = allowedShown ? kGrowth : 0;
    ui->labelSiteBlock->setGeometry(initialBlockLabel.translated(0, shift));
    ui->lineEditSiteBlock->setGeometry(initialBlockField.translated(0, shift));
    ui->pushButtonSiteBlock->setGeometry(initialBlockButton.translated(0, shift));
    QRect blockedList = initialBlockedList.translated(0, shift);
    if (blockedShown)
        blockedList.setHeight(blockedList.height() + kGrowth);
    ui->listWidgetListSiteBlock->setGeometry(blockedList);
    ui->listWidgetListSiteAuthorise->setVisible(allowedShown);
    ui->listWidgetListSiteBlock->setVisible(blockedShown);
    KDLogLine::debug() << "Re-arrange elements --- OUT";
}

void KDChildPersonalList::updateNumberWhiteSite()
{
    ui->labelSiteAuthorise->setText(QStringLiteral("Sites autorisés (")
                                    + QString::number(allowedAddresses.size())
                                    + QStringLiteral(")"));
}

void KDChildPersonalList::updateNumberBlackSite()
{
    ui->labelSiteBlock->setText(QStringLiteral("Sites bloqués (")
                                + QString::number(blockedAddresses.size()) + QStringLiteral(")"));
}

void KDChildPersonalList::setWidgetItemStatus(QListWidget *list, bool enabled)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        item->setFlags(enabled ? item->flags() | kRowFlags : Qt::ItemFlags());
    }
    if (enabled) {
        list->setCurrentItem(nullptr);
    } else {
        list->clearSelection();
        list->clearFocus();
    }
}

void KDChildPersonalList::setInputsLocked(bool locked)
{
    for (const Side &side : {allowedSide(), blockedSide()}) {
        side.field->setEnabled(!locked);
        if (locked)
            setButtonEnabled(side, false);
        else if (!side.button->isEnabled() && !side.field->text().isEmpty())
            setButtonEnabled(side, true);
    }
}

// ---- selecting, editing and deleting rows ---------------------------------

void KDChildPersonalList::selectedWhiteItem(QListWidgetItem *item)
{
    clickedAllowedItem = item;
}

void KDChildPersonalList::selectedBlackItem(QListWidgetItem *item)
{
    clickedBlockedItem = item;
}

void KDChildPersonalList::on_listWidgetListSiteAuthorise_currentItemChanged(
    QListWidgetItem *current, QListWidgetItem * /*previous*/)
{
    selectRow(allowedSide(), blockedSide(), current);
}

void KDChildPersonalList::on_listWidgetListSiteBlock_currentItemChanged(
    QListWidgetItem *current, QListWidgetItem * /*previous*/)
{
    selectRow(blockedSide(), allowedSide(), current);
}

void KDChildPersonalList::selectRow(const Side &side, const Side &other, QListWidgetItem *current)
{
    for (QListWidget *list : {side.list, other.list}) {
        list->clearSelection();
        list->clearFocus();
        for (int i = 0; i < list->count(); ++i) {
            if (KDURLLine *row = rowOf(list, list->item(i)))
                row->setSelected(false);
        }
    }
    if (KDURLLine *row = rowOf(other.list, other.list->currentItem())) {
        if (row->isEditing())
            row->cancelEditing();
        row->setSelected(false);
        setWidgetItemStatus(other.list, true);
    }
    if (KDURLLine *row = rowOf(side.list, current))
        row->setSelected(true);
}

void KDChildPersonalList::editingTextWhiteList(bool editing, bool changed)
{
    editingText(allowedSide(), blockedSide(), editing, changed);
}

void KDChildPersonalList::editingTextBlackList(bool editing, bool changed)
{
    editingText(blockedSide(), allowedSide(), editing, changed);
}

void KDChildPersonalList::editingText(const Side &side, const Side &other, bool editing,
                                      bool changed)
{
    *side.editingFlag = editing;
    if (editing) {
        if (KDURLLine *row = rowOf(side.list, *side.clickedItem)) {
            *side.oldText = row->text();
            setWidgetItemStatus(side.list, false);
            setWidgetItemStatus(other.list, false);
            (*side.clickedItem)->setFlags((*side.clickedItem)->flags() | kRowFlags);
            setInputsLocked(true);
        }
    } else {
        KDURLLine *row = rowOf(side.list, *side.clickedItem);
        if (changed && row) {
            const QString typed = row->text();
            const QString oldText = *side.oldText;
            // The check may show boxes; the row is looked up again after them.
            row = nullptr;
            rowCheckRunning = true;
            const bool passed = checkEditedURL(typed, false);
            if (passed) {
                const QString normalised = normalizeURL(typed);
                const int index = side.addresses->indexOf(oldText);
                if (index >= 0) {
                    side.addresses->removeAt(index);
                    side.addresses->append(normalised);
                }
                if (side.allowed)
                    removeSameDomainBlocked(normalised);
            }
            rowCheckRunning = false;
            if (passed) {
                sortAndUpdate(side);
                side.field->clear();
                setButtonEnabled(side, false);
            } else if (KDURLLine *current = rowOf(side.list, *side.clickedItem)) {
                current->cancelEditing();
            }
            if (blockedRebuildPending)
                sortAndUpdateBlackList();
            if (allowedRebuildPending)
                sortAndUpdateWhiteList();
        }
        setWidgetItemStatus(ui->listWidgetListSiteAuthorise, true);
        setWidgetItemStatus(ui->listWidgetListSiteBlock, true);
        setInputsLocked(false);
        *side.clickedItem = nullptr;
    }
    QCoreApplication::processEvents();
}

void KDChildPersonalList::deleteAuthoriseItem()
{
    deleteItem(allowedSide());
}

void KDChildPersonalList::deleteBlockItem()
{
    deleteItem(blockedSide());
}

void KDChildPersonalList::deleteItem(const Side &side)
{
    // The address is taken before the question: the list may be rebuilt
    // while the box is up, and its rows and positions with it.
    int index = side.list->currentRow();
    for (int i = 0; i < side.list->count(); ++i) {
        if (side.list->itemWidget(side.list->item(i)) == sender())
            index = i;
    }
    const QString address
        = index >= 0 && index < side.addresses->size() ? side.addresses->at(index) : QString();
    if (showMessage("ids_confirmDeleteURL", true) != KDMessageBox::Yes)
        return;
    if (!address.isNull())
        side.addresses->removeOne(address);
    sortAndUpdate(side);
    *side.editingFlag = false;
}

// ---- the container's protocol ---------------------------------------------

bool KDChildPersonalList::loadData(uint32_t id)
{
    userID = id;
    ui->labelWListOverlay->hide();
    ui->labelBListOverlay->hide();
    ui->lineEditSiteAuthorise->clear();
    ui->lineEditSiteBlock->clear();
    fillFromCache();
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
    blockedAddresses = blocked;
    sortAndUpdateBlackList();
    allowedAddresses = allowed;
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
    for (const Side &side : {allowedSide(), blockedSide()}) {
        if (!*side.editingFlag)
            continue;
        if (KDURLLine *row = rowOf(side.list, side.list->currentItem()))
            emit row->editText(false, true);
    }
    const KDPersonalList stored = KDDataManager::instance()->getPersonalList(int(userID));
    if (currentMap(blockedAddresses, allowedAddresses) != stored)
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
    const KDPersonalList current = currentMap(blockedAddresses, allowedAddresses);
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
    if (editingBlocked) {
        editingBlocked = false;
        sortAndUpdateBlackList();
    }
    if (editingAllowed) {
        editingAllowed = false;
        sortAndUpdateWhiteList();
    }
    return true;
}

void KDChildPersonalList::setLocked(bool locked)
{
    const std::pair<QListWidget *, QLabel *> covers[]
        = {{ui->listWidgetListSiteAuthorise, ui->labelWListOverlay},
           {ui->listWidgetListSiteBlock, ui->labelBListOverlay}};
    for (const auto &cover : covers) {
        setWidgetItemStatus(cover.first, !locked);
        cover.first->setEnabled(!locked);
        cover.second->setGeometry(cover.first->geometry());
        cover.second->setVisible(locked);
    }
}

bool KDChildPersonalList::isDataComplete()
{
    if (!editingBlocked && !editingAllowed)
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
