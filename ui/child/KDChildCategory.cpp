/*
 * Paints one child's stored category states and SafeSearch value, and collects the parent's clicks
 * until they are saved. loadData comes first, with a non-zero id: it fills the widgets from the
 * data manager and then takes the stored map as the edited copy. From there the signals of the
 * list and the toggle write into categories and safeSearch through changeSubCategory, toggleActive
 * and toggleInactive. isDataChanged and submitData read the stored map anew and compare it with
 * the edited copy, so no separate original is kept here.
 */
#include "KDChildCategory.h"

#include "KDCategoryItem.h"
#include "KDCategoryList.h"
#include "KDConfirmationPopUp.h"
#include "KDDataManager.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDMessageBox.h"
#include "KDStyle.h"
#include "KDUserInfo.h"
#include "ui_KDChildCategory.h"

#include <QCoreApplication>
#include <optional>
#include <vector>

using KD::commonText;

namespace KD {

// A null widget is ignored. The sheet has no selector, so Qt applies the colour to the widget's
// children as well.
void setWidgetTextColor(QWidget *widget, int paletteIndex)
{
    if (widget)
        widget->setStyleSheet(QStringLiteral("color:") + paletteText(paletteIndex));
}

} // namespace KD

namespace {

// The service keeps an integer per profile; only 1 means on.
bool storedSafeSearch(uint32_t userID)
{
    return KDDataManager::instance()->getSafeSearchValue(int(userID)) == 1;
}

void logMap(const char *title, const KDCategoryMap &map)
{
    KDLogLine::debug() << title << map.size();
    KDLogLine::debug() << "CategoryID\t\tisDisabled\t\tisAllow";
    for (const auto &entry : map)
        KDLogLine::debug() << "\t\t" << int(entry.first) << "\t\t" << int(entry.second.isDisabled)
                           << "\t\t" << int(entry.second.isAllow);
}

} // namespace

// Until loadData has run, userID is 0 and categories holds the defaults fetched for user 0.
// setupUi has to come first: it creates the widgets used below and connects
// on_pushButtonReturn_clicked by its name.
KDChildCategory::KDChildCategory(QWidget *parent)
    : QWidget(parent), ui(new Ui::KDChildCategory), categories(KDUserData::getDefaultCategories(0))
{
    ui->setupUi(this);
    setupLanguage(this, children());
    KD::setWidgetTextColor(ui->frameCategory, 11);
    KD::styleReturnButton(ui->pushButtonReturn);

    ui->pushButtonToggle->setActiveImage(QStringLiteral(":/images/ActiveSmall.png"));
    ui->pushButtonToggle->setInactiveImage(QStringLiteral(":/images/BlockSmall.png"));
    ui->pushButtonToggle->setActiveDisabledImage(QStringLiteral(":/images/ActiveSmallDisable.png"));
    ui->pushButtonToggle->setInactiveDisabledImage(
        QStringLiteral(":/images/BlockSmallDisable.png"));
    ui->pushButtonToggle->updateStyleSheets();

    connect(ui->frameCategory, &KDCategoryList::subCategoryChanged, this,
            &KDChildCategory::changeSubCategory);
    connect(ui->pushButtonToggle, &KDButtonToggle::actived, this, &KDChildCategory::toggleActive);
    connect(ui->pushButtonToggle, &KDButtonToggle::inactived, this,
            &KDChildCategory::toggleInactive);
}

KDChildCategory::~KDChildCategory()
{
    delete ui;
}

// Returns false for id 0 and leaves the page as it was. Otherwise the list is reset before
// painting, so nothing of the previous child's states stays on screen.
bool KDChildCategory::loadData(uint32_t id)
{
    if (id == 0)
        return false;
    userID = id;
    KDCategoryList *list = ui->frameCategory;
    // Held in an optional so that the batch can be ended by hand, before processEvents runs,
    // instead of at the end of the function.
    std::optional<KD::CategoryStyleBatch> looks;
    looks.emplace();
    list->reset();
    list->enableAllCategories();

    KDDataManager *manager = KDDataManager::instance();
    KDUserInfo info;
    if (manager->getUserInfo(int(id), info)) {
        safeSearch = storedSafeSearch(id);
        // The level decides only whether the switch can be used; the stored value is shown either
        // way.
        switch (info.level) {
        case KD::LevelChild:
        case KD::LevelPreTeenager:
        case KD::LevelTeenager:
        case KD::LevelChild6Years:
            KDLogLine::info() << "Level is less than 18+ => Set disable button SafeSearch";
            ui->pushButtonToggle->setEnabled(false);
            break;
        default:
            KDLogLine::info() << "Level is equal or more than 18+ => Set enable button SafeSearch";
            ui->pushButtonToggle->setEnabled(true);
            break;
        }
        // Setting the toggle reports through toggleActive/toggleInactive,
        // which set the flag and caption the same way.
        const bool on = safeSearch;
        // The toggle is inverted: active stands for SafeSearch off. A stored 1 gives on = true and
        // setActive(false), and toggleInactive then sets safeSearch to true again. The slots write
        // safeSearch during this call, hence the local copy.
        ui->pushButtonToggle->setActive(!on);
        safeSearch = on;
        ui->labelStatus->setText(commonText(on ? "ids_authorise" : "ids_block"));
        if (info.level == KD::LevelChild)
            list->disableAllCategories();
    }

    const KDCategoryMap stored = manager->getCategoryList(int(id));
    if (!stored.empty()) {
        for (const auto &entry : stored) {
            if (entry.second.isDisabled)
                list->disableCategory(entry.first);
            // Blocked entries are painted by id range: 42 goes through allowSubCategory, while 100
            // and above get state 2 through setCategoryState. An entry can be both disabled and
            // blocked, so the two checks are independent.
            if (!entry.second.isAllow) {
                if (uint32_t(entry.first) < 100)
                    list->allowSubCategory(entry.first, false);
                else
                    list->setCategoryState(entry.first, 2);
            }
        }
    } else if (manager->getUserInfo(int(id), info) && info.level == KD::LevelChild) {
        KDLogLine::debug() << "- Child level";
        list->disableAllCategories();
    }

    // The rows' changes while painting came back through changeSubCategory;
    // the stored map is the baseline, so they are dropped here.
    categories = stored;
    update();
    list->update();
    list->refreshGroupStates();
    looks.reset();
    // Handles pending input before returning. The baseline is already in place, so a click
    // delivered here is kept as an edit; assigned after this call, it would wipe the click out.
    QCoreApplication::processEvents();
    return true;
}

// A category without a stored entry counts as allowed, so it is a change only when it is blocked
// now. SafeSearch is compared last, once no category differs.
bool KDChildCategory::isDataChanged()
{
    const KDCategoryMap stored = KDDataManager::instance()->getCategoryList(int(userID));
    for (const auto &entry : categories) {
        const auto found = stored.find(entry.first);
        if (found != stored.end()) {
            if (found->second.isAllow != entry.second.isAllow)
                return true;
        } else if (!entry.second.isAllow) {
            return true;
        }
    }
    return storedSafeSearch(userID) != safeSearch;
}

// Every position of the switches can be saved, so there is no half-entered state to hold the
// parent back.
bool KDChildCategory::isDataComplete()
{
    return true;
}

void KDChildCategory::submitData()
{
    ui->frameCategory->setEnabled(false);
    ui->pushButtonReturn->setEnabled(false);

    KDDataManager *manager = KDDataManager::instance();
    const KDCategoryMap stored = manager->getCategoryList(int(userID));
    logMap("Original Category List: size: ", stored);
    logMap("Current Category List size: ", categories);

    // Parallel lists: allowed[i] is the new state of ids[i], so both must grow together.
    std::vector<KD::CategoryID> ids;
    std::vector<bool> allowed;
    for (const auto &entry : categories) {
        const bool allow = entry.second.isAllow != 0;
        const auto found = stored.find(entry.first);
        if (found != stored.end()) {
            if ((found->second.isAllow != 0) != allow) {
                ids.push_back(entry.first);
                allowed.push_back(allow);
            }
        } else if (!allow) {
            ids.push_back(entry.first);
            allowed.push_back(false);
        } else {
            // Reached when a category without a stored entry was blocked and then allowed again:
            // it is back at its default and is not sent.
            KDLogLine::debug() << "KDChildCategory::submitData"
                               << "Other case in process!";
        }
    }

    bool failed = false;
    // Sent on each submit, changed or not. A failure here does not stop the category request
    // below, and neither failure discards the edits held in this page.
    if (!manager->updateSafeSearchState(int(userID), safeSearch ? 1 : 0)) {
        KDLogLine::fatal() << "KDChildCategory::submitData"
                           << "=====>: Save safesearch error!";
        KDLogLine::fatal() << "UserID: " << userID;
        failed = true;
    }
    if (!manager->modifyCategory(int(userID), ids, allowed, false)) {
        KDLogLine::fatal() << "KDChildCategory::submitData"
                           << "=====>: Save categoryList error!";
        KDLogLine::fatal() << "UserID: " << userID;
        KDLogLine::fatal() << "Category count: " << ids.size();
        failed = true;
    }
    // Both requests may fail; the parent is told once.
    if (failed)
        KD::showTechnicalProblem(parentWidget());

    ui->frameCategory->setEnabled(true);
    ui->pushButtonReturn->setEnabled(true);
}

void KDChildCategory::setHeaderColor(int paletteIndex)
{
    const QString sheet = QStringLiteral("color:") + KD::paletteText(paletteIndex);
    ui->labelContent->setStyleSheet(sheet);
    ui->labelCustomSites->setStyleSheet(sheet);
}

// Active means SafeSearch off, the reverse of what the signal's name suggests; toggleInactive is
// the counterpart.
void KDChildCategory::toggleActive()
{
    ui->labelStatus->setText(commonText("ids_block"));
    safeSearch = false;
}

void KDChildCategory::toggleInactive()
{
    ui->labelStatus->setText(commonText("ids_authorise"));
    safeSearch = true;
}

// Indexing the map adds an entry for an id the service has not stored. Blocking such an id 42
// stores isAllow 0 and counts as a change; allowing it again stores 1, which isDataChanged and
// submitData treat as unchanged.
void KDChildCategory::changeSubCategory(KD::CategoryID parentID, KD::CategoryID ID, bool isActive)
{
    categories[ID].isAllow = isActive ? 1 : 0;
    emit subCategoryChanged(parentID, ID, isActive);
}

void KDChildCategory::on_pushButtonReturn_clicked()
{
    if (isProcessing) {
        KDLogLine::info() << "btnReturn::Is processing...";
        return;
    }
    // A slot connected to done may run an event loop, such as a message box; the flag drops a
    // second click that arrives meanwhile.
    isProcessing = true;
    emit done();
    isProcessing = false;
}
