/*
 * Builds a scrolling list of foldable category groups from a category tree and keeps its rows,
 * list entries and layout in step. The constructor fills the shared tree, adds a row per group
 * with its category lines, and only then starts to watch for inserted entries. Calls from outside
 * reach the rows through their group id, while a change made in a row comes back as a signal and
 * is sent on with the group id added. Unfolding or folding a row leads to a restack, which
 * recomputes the position and entry size of all rows.
 */
#include "KDCategoryList.h"
#include "ui_KDCategoryList.h"

#include "KDCategoryGroup.h"
#include "KDCategoryItem.h"
#include "KDDataManager.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDStyle.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

#include <set>

// One tree for the whole process. The rows get their own QString copies of the names, so a refill
// does not alter the rows of a list that is already built.
std::vector<KDCategoryGroupRecord> KDCategoryList::categoryGroups;

namespace {

constexpr int kRowWidth = 700;
// Used only for the first position of a new row; restack() works with the height each row reports.
constexpr int kFoldedRowHeight = 40;

KDColor::Color color(int index)
{
    return KDColor::Color(index);
}

QString fromWide(const std::u16string &text)
{
    // The names are UTF-16 in both the built-in tree and the records, so accented letters and
    // ligatures pass through unchanged.
    return QString::fromStdU16String(text);
}

// Names come from the service: a name that looks like markup must still be
// shown as the characters it holds.
void showNamesAsPlainText(QWidget *row)
{
    // findChildren searches the whole subtree but finds only labels that exist now, so this has to
    // run again whenever a row gains a line. A QLabel left on its default format would guess from
    // the text whether to render it as rich text.
    for (QLabel *label : row->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
}

struct BuiltInCategory
{
    int id;
    const char16_t *name;
};

// All categories passed in one call get the same profiles string. A group with mixed profiles
// needs its exceptions appended afterwards, as genHardcodedData() does for its last group.
KDCategoryGroupRecord builtInGroup(int id, const char16_t *name,
                                   std::initializer_list<BuiltInCategory> categories,
                                   const char16_t *profiles)
{
    KDCategoryGroupRecord group;
    group.id = KD::CategoryID(id);
    group.name = name;
    for (const BuiltInCategory &category : categories)
        group.subCategories.push_back({KD::CategoryID(category.id), category.name, profiles});
    return group;
}

} // namespace

KDCategoryList::KDCategoryList(QWidget *parent)
    : QFrame(parent), ui(new Ui::KDCategoryList), noDescription(false)
{
    // Lets the id type travel as a signal argument through queued connections, which look types up
    // by their registered name.
    qRegisterMetaType<KD::CategoryID>("KD::CategoryID");
    // Has to come before setupLanguage(), which is handed children(): the form's widgets do not
    // exist until this call.
    ui->setupUi(this);
    setupLanguage(this, children());

    const QString grey = KD::paletteText(7);
    ui->listWidgetCategory->setStyleSheet(
        QStringLiteral("QListWidget#listWidgetCategory{border:none;}"
                       "QListWidget#listWidgetCategory::item:hover{background:")
        + KD::paletteText(17) + QStringLiteral(";}") + KD::thinScrollBarStyle());
    // The object name in each selector ties the style to that one label.
    for (QLabel *label : {ui->labelCategory, ui->labelDescription, ui->labelStatus}) {
        label->setStyleSheet(
            KD::transparentText(QStringLiteral("QLabel#") + label->objectName(), grey));
    }
    ui->listWidgetCategory->setContextMenuPolicy(Qt::NoContextMenu);
    // A scroll bar has a context menu of its own, so the policy set on the list does not cover it.
    ui->listWidgetCategory->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    // Read after the form and language setup, which may set the text, and before the first row is
    // added, because addCategoryGroup() passes the flag to each row.
    noDescription = ui->labelDescription->text().isEmpty();

    fillCategoryGroups();
    for (const KDCategoryGroupRecord &group : categoryGroups) {
        // The group row must exist before its categories, since addCategory() looks it up by id
        // and drops the line if there is none. If two groups shared an id, the second one's
        // categories would land in both rows.
        addCategoryGroup(group.id, fromWide(group.name), true);
        for (const KDCategoryRecord &category : group.subCategories)
            addCategory(group.id, category.id, fromWide(category.name), true, QString());
    }

    // Connected only now, so the insertions made while building the list above do not each run the
    // clean-up.
    connect(ui->listWidgetCategory->model(), &QAbstractItemModel::rowsInserted, this,
            &KDCategoryList::rowAdded);
    for (int i = 0; i < ui->listWidgetCategory->count(); ++i) {
        auto *row = qobject_cast<KDCategoryGroup *>(
            ui->listWidgetCategory->itemWidget(ui->listWidgetCategory->item(i)));
        if (row)
            row->connectRowsInserted();
    }
    ui->listWidgetCategory->setDragDropMode(QAbstractItemView::NoDragDrop);
    ui->listWidgetCategory->setDragDropOverwriteMode(false);
    ui->listWidgetCategory->setSelectionMode(QAbstractItemView::SingleSelection);
}

KDCategoryList::~KDCategoryList()
{
    // Frees only the struct of pointers; the widgets it points to are children of this frame and
    // go with it.
    delete ui;
}

void KDCategoryList::fillCategoryGroups()
{
    // An empty result is the only sign of failure tested here; a partly filled tree is used as it
    // is.
    categoryGroups = KDDataManager::instance()->getAllCategory();
    if (categoryGroups.empty()) {
        KDLogLine::info() << "No category list from the service: using the built-in categories";
        genHardcodedData();
    } else {
        KDLogLine::info() << "Category list from the service";
    }
    for (const KDCategoryGroupRecord &group : categoryGroups) {
        KDLogLine::info() << "Group: " << group.name << " (ID: " << int(group.id) << ")\n";
        for (const KDCategoryRecord &category : group.subCategories)
            KDLogLine::info() << "  - Category: " << category.name << " (ID: " << int(category.id)
                              << ") | Profiles: " << category.profiles << "\n";
    }
}

void KDCategoryList::genHardcodedData()
{
    // Each list holds all the numbers of the one before it and puts one more in front, from "18,0"
    // up to "6,9,13,18,0".
    const char16_t *adults = u"18,0";
    const char16_t *teens = u"13,18,0";
    const char16_t *preTeens = u"9,13,18,0";
    const char16_t *everyone = u"6,9,13,18,0";
    // The order here is the order of the rows on screen. Group 101 has to stay last, because the
    // loop below appends to whichever group is at the back.
    categoryGroups = {
        builtInGroup(103, u"Can not get from service",
                     {{2, u"Alcool et tabac"},
                      {12, u"Activités illégales"},
                      {18, u"Jeux d'argent"},
                      {21, u"Haine et intolérance"},
                      {23, u"Drogues"},
                      {62, u"Sectes"},
                      {65, u"Piratage"},
                      {67, u"Logiciels illégaux"},
                      {73, u"Peer-to-peer"},
                      {75, u"Triche aux examens"},
                      {77, u"Sites de mauvais goût"}},
                     adults),
        builtInGroup(111, u"Sexe",
                     {{13, u"Rencontres et petites annonces personnelles"},
                      {29, u"Nudité"},
                      {33, u"Pornographie"}},
                     adults),
        builtInGroup(113, u"Violence",
                     {{46, u"Violence"}, {47, u"Armes"}, {78, u"Images d'enfants battus"}}, adults),
        builtInGroup(104, u"Publicités & pop-up",
                     {{1, u"Messages s'affichant sur certains sites Internet"}}, teens),
        builtInGroup(112, u"Sites malveillants",
                     {{3, u"Anonymiseurs"},
                      {10, u"Sites compromis"},
                      {31, u"Phishing et escroquerie"},
                      {40, u"Spam"},
                      {42, u"Code malveillant"},
                      {61, u"Botnets"},
                      {71, u"Erreurs réseau"}},
                     adults),
        builtInGroup(105, u"Sites inconnus", {{0, u"Sites non catégorisés par le Tutelio"}}, teens),
        builtInGroup(100, u"Portails d'actualité", {{27, u"Sites d'actualités"}}, teens),
        builtInGroup(102, u"Chat, messageries instantanées, blogs",
                     {{7, u"Sites de discussion en ligne"},
                      {9, u"Forums et newsgroups"},
                      {70, u"Messageries instantanées"}},
                     teens),
        builtInGroup(106, u"Messageries", {{48, u"Webmail, etc"}}, preTeens),
        builtInGroup(114, u"Réseaux sociaux", {{39, u"Réseaux sociaux"}}, preTeens),
        builtInGroup(107, u"Moteurs de recherche", {{37, u"Moteur de recherche et portails"}},
                     everyone),
        builtInGroup(101, u"Autres sites internet",
                     {{4, u"Arts"},
                      {5, u"Entreprises"},
                      {6, u"Transports"},
                      {11, u"Informatique et technologie"},
                      {14, u"Drivers, sharewares et freewares"},
                      {15, u"Enseignement"},
                      {16, u"Divertissement"},
                      {17, u"Finance"},
                      {19, u"Jeux"},
                      {20, u"Administration"},
                      {22, u"Santé et médecine"},
                      {24, u"Recherche d'emploi"},
                      {26, u"Diffusion audio et vidéo"},
                      {28, u"Organisations à but non lucratif et ONG"},
                      {30, u"Sites personnels"},
                      {32, u"Politique"},
                      {34, u"Immobilier"},
                      {35, u"Religion"},
                      {36, u"Restaurants"},
                      {38, u"Commerce"},
                      {41, u"Sports"},
                      {44, u"Traduction en ligne"},
                      {45, u"Voyages"},
                      {49, u"Général"},
                      {50, u"Loisirs et détente"},
                      {63, u"Mode et beauté"},
                      {64, u"Cartes de vœux"},
                      {68, u"Partage d'images"}},
                     everyone),
    };
    // The last four of the last group are for adults only.
    for (const BuiltInCategory &category :
         {BuiltInCategory{69, u"Sécurité informatique"}, BuiltInCategory{72, u"Domaines parkés"},
          BuiltInCategory{74, u"Adresses IP privées"},
          BuiltInCategory{76, u"Éducation sexuelle"}}) {
        // Added one by one because builtInGroup() gave the rest of this group the everyone list.
        // The group ends up with 28 + 4 = 32 categories.
        categoryGroups.back().subCategories.push_back(
            {KD::CategoryID(category.id), category.name, adults});
    }
}

void KDCategoryList::addCategoryGroup(KD::CategoryID id, const QString &name, bool isAllow)
{
    QListWidget *list = ui->listWidgetCategory;
    auto *row = new KDCategoryGroup(list);
    row->alignExpandButton(noDescription);
    row->setCategoryID(id);
    row->setName(name);
    row->setAllowed(isAllow);
    row->setNameColors(color(11), color(7));
    showNamesAsPlainText(row);
    // rows does not hold the new row yet, so its size is the new row's index: the third row gets a
    // top of 40 * 2 = 80. This assumes the rows above are folded; restack() works out the real
    // positions.
    row->setGeometry(0, kFoldedRowHeight * int(rows.size()), kRowWidth, row->getHeight());

    // The row and its entry are known before the entry is inserted, so that
    // the clean-up run by the insertion leaves the entry alone.
    rows.push_back(row);
    // Created without a parent list, since passing one would insert the entry at once, before
    // rowItems knows it.
    auto *item = new QListWidgetItem;
    item->setSizeHint(row->size());
    rowItems[row] = item;
    list->addItem(item);
    // The entry must already be in the list to take a widget. From here the list owns the row and
    // deletes it along with the entry, so an entry must not be removed while rows and rowItems
    // still refer to its row.
    list->setItemWidget(item, row);

    connect(row, &KDCategoryGroup::subCategoriesShowed, this,
            &KDCategoryList::repositionAfterShowed);
    connect(row, &KDCategoryGroup::subCategoriesHidden, this,
            &KDCategoryList::repositionAfterHided);
    connect(row, &KDCategoryGroup::subCategoryChanged, this, &KDCategoryList::subCategoryChange);
    QScrollBar *inner = row->subCategoryScrollBar();
    QScrollBar *outer = list->verticalScrollBar();
    // The two bars drive each other without looping forever, because valueChanged is emitted only
    // when the value really changes.
    connect(inner, &QScrollBar::valueChanged, outer, &QScrollBar::setValue);
    connect(outer, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
}

void KDCategoryList::addCategory(KD::CategoryID groupID, KD::CategoryID id, const QString &name,
                                 bool isAllow, const QString &description)
{
    // Categories 64 and 0 show these fixed names whatever name is passed in, so the service's
    // wording for them never appears. The built-in tree has the same two texts.
    QString shown = name;
    if (int(id) == 64)
        shown = QStringLiteral("Cartes de vœux");
    else if (int(id) == 0)
        shown = QStringLiteral("Sites non catégorisés par le Tutelio");
    for (KDCategoryGroup *row : rows) {
        if (row->getCategoryID() != groupID)
            continue;
        row->addSubCategory(id, shown, isAllow, description);
        row->setItemColors(color(7), color(8));
        // The new line brings labels that did not exist when addCategoryGroup() made this call.
        showNamesAsPlainText(row);
    }
}

void KDCategoryList::reset()
{
    for (KDCategoryGroup *row : rows)
        row->reset();
    ui->listWidgetCategory->clearSelection();
}

void KDCategoryList::enableAllCategories()
{
    for (KDCategoryGroup *row : rows) {
        row->setState(1);
        row->enable();
        // Only unfolded rows are folded. Each fold signals back to repositionAfterHided(), so no
        // restack is needed here.
        if (row->isExpanded())
            row->hideSubCategories();
    }
}

void KDCategoryList::disableAllCategories()
{
    for (KDCategoryGroup *row : rows) {
        row->setState(2);
        row->disable();
        // color(20) marks the name of a disabled group; enableCategory() puts back color(11).
        row->setNameColors(color(20), color(7));
        if (row->isExpanded())
            row->hideSubCategories();
    }
}

void KDCategoryList::setCategoryState(KD::CategoryID id, int state)
{
    // Goes on after a match, so rows sharing an id all change, unlike the calls that go through
    // firstRow().
    for (KDCategoryGroup *row : rows) {
        if (row->getCategoryID() == id)
            row->setState(state);
    }
}

void KDCategoryList::refreshGroupStates()
{
    QListWidget *list = ui->listWidgetCategory;
    for (int i = 0; i < list->count(); ++i) {
        // An entry without a group row gives a null cast and is skipped.
        if (auto *row = qobject_cast<KDCategoryGroup *>(list->itemWidget(list->item(i))))
            row->updateState();
    }
}

// Returns the earliest added row with this id, or null if there is none, in which case the callers
// below do nothing.
KDCategoryGroup *KDCategoryList::firstRow(KD::CategoryID id) const
{
    for (KDCategoryGroup *row : rows) {
        if (row->getCategoryID() == id)
            return row;
    }
    return nullptr;
}

void KDCategoryList::enableCategory(KD::CategoryID id)
{
    if (KDCategoryGroup *row = firstRow(id)) {
        row->enable();
        row->setNameColors(color(11), color(7));
    }
}

void KDCategoryList::disableCategory(KD::CategoryID id)
{
    if (KDCategoryGroup *row = firstRow(id)) {
        row->disable();
        row->setNameColors(color(20), color(7));
    }
}

void KDCategoryList::enableSubCategory(KD::CategoryID id, KD::CategoryID subID)
{
    if (KDCategoryGroup *row = firstRow(id))
        row->enableSubCategory(subID);
}

void KDCategoryList::disableSubCategory(KD::CategoryID id, KD::CategoryID subID)
{
    if (KDCategoryGroup *row = firstRow(id))
        row->disableSubCategory(subID);
}

void KDCategoryList::allowCategory(KD::CategoryID id, bool isAllow)
{
    if (KDCategoryGroup *row = firstRow(id)) {
        row->setAllowed(isAllow);
        // The name gets the colours of an enabled row whether isAllow is true or false; only the
        // disabling calls use color(20).
        row->setNameColors(color(11), color(7));
    }
}

void KDCategoryList::allowSubCategory(KD::CategoryID subID, bool isAllow)
{
    // The caller gives no group id, so the request goes to every row.
    for (KDCategoryGroup *row : rows)
        row->allowSubCategory(subID, isAllow);
}

// Places the rows one under another in the order they were added. With heights of 40, 200 and 40
// the tops become 0, 40 and 240.
void KDCategoryList::restack()
{
    int top = 0;
    for (KDCategoryGroup *row : rows) {
        const int height = row->getHeight();
        row->setGeometry(0, top, kRowWidth, height);
        // Each new size hint makes the list lay its entries out again; a
        // fold of a folded row (every load folds them all) changes none.
        QListWidgetItem *item = rowItems[row];
        // setGeometry() has already run, so row->size() is the size the row really took, including
        // any minimum or maximum it imposes.
        if (item->sizeHint() != row->size())
            item->setSizeHint(row->size());
        top += height;
    }
}

// Keeps one group open at a time. If group 111 opens while 103 is open, the first restack makes
// room for 111, then folding 103 signals back and a second restack moves the rows below it up. The
// id test keeps the row just opened from being folded again.
void KDCategoryList::repositionAfterShowed(KD::CategoryID id)
{
    restack();
    // Folding a row re-stacks again through its own signal.
    for (KDCategoryGroup *row : rows) {
        if (row->getCategoryID() != id && row->isExpanded())
            row->hideSubCategories();
    }
}

// The id is not needed, because one changed height shifts all the rows beneath it.
void KDCategoryList::repositionAfterHided(KD::CategoryID)
{
    restack();
}

void KDCategoryList::subCategoryChange(KD::CategoryID ID, bool isActive)
{
    // The row's signal carries only the category id, so the group id is read from the sender.
    // Called directly rather than through a signal, the slot finds no sender and emits nothing.
    auto *row = qobject_cast<KDCategoryGroup *>(sender());
    if (!row)
        return;
    emit subCategoryChanged(row->getCategoryID(), ID, isActive);
}

void KDCategoryList::rowAdded()
{
    qDebug() << "Total rows:" << ui->listWidgetCategory->count();
    removeNullRows();
}

// Removes entries that have no row widget. The result is true on both paths, so it does not tell
// whether something was removed.
bool KDCategoryList::removeNullRows()
{
    QListWidget *list = ui->listWidgetCategory;
    // Each row has one entry, so only a surplus is worth a search: 12 entries for 12 rows end
    // here, 13 go on.
    if (list->count() <= int(rows.size()))
        return true;
    std::set<QListWidgetItem *> rowEntries;
    for (const auto &entry : rowItems)
        rowEntries.insert(entry.second);
    // Runs from the end because taking an entry out shifts the ones after it, and those have been
    // visited already.
    for (int i = list->count() - 1; i >= 0; --i) {
        QListWidgetItem *item = list->item(i);
        // A row's own entry is given its row just after it is inserted.
        if (list->itemWidget(item) || rowEntries.count(item))
            continue;
        qDebug() << "Found null category";
        KDLogLine::debug() << "Found null category:---CategoryList";
        // takeItem() only detaches the entry and hands it to the caller, so it must be deleted
        // here.
        delete list->takeItem(i);
        qDebug() << "Removed incorrect item";
        KDLogLine::debug() << "Removed incorrect item:---CategoryList";
    }
    list->repaint();
    // Handles pending events right away, so other slots may run before this function returns. Code
    // that leads here must have rows and rowItems up to date first.
    QCoreApplication::processEvents();
    return true;
}
