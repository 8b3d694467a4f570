/*
 * Shows and saves one child's daily quotas and weekly grid. loadData copies the data manager's
 * values into seven combos and the grid. The change checks read the stored values again and
 * compare them with the screen, so no second copy is kept here. submitData sends the two parts
 * separately. A stored quota that has no combo entry is tracked through quotaTouched, which keeps
 * the unlimited shown in its place from being taken for the parent's choice.
 */
#include "KDChildPlanning.h"

#include "KDClientData.h"
#include "KDComboBoxQuota.h"
#include "KDConfirmationPopUp.h"
#include "KDDataManager.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDStyle.h"
#include "ui_KDChildPlanning.h"

#include <QPixmap>
#include <algorithm>

namespace {

constexpr uint8_t kUnlimited = 24;

// Quotas of 0 or above 24 have no combo entry. For such a day the combo's value counts only once
// quotaTouched is set.
bool isShownQuota(uint8_t hours)
{
    return hours >= 1 && hours <= kUnlimited;
}

const char *const kQuotaLogs[]
    = {"- Monday quota: ", "- Tuesday quota: ",  "- Wednesday quota: ", "- Thursday quota: ",
       "- Friday quota: ", "- Saturday quota: ", "- Sunday quota: "};

} // namespace

KDChildPlanning::KDChildPlanning(QWidget *parent) : QWidget(parent), ui(new Ui::KDChildPlanning)
{
    KDLogLine::trace() << "KDChildPlanning::KDChildPlanning"
                       << " IN";
    ui->setupUi(this);
    setupLanguage(this, children());
    // The grid is a member, yet also a Qt child of frameItem. Members are destroyed before the
    // QWidget base deletes its children, and a dying widget takes itself off its parent, so it is
    // not deleted twice.
    planningItem.setParent(ui->frameItem);
    planningItem.move(0, 0);

    KD::styleReturnButton(ui->pushButtonReturn);
    ui->labelNavIntImg->setPixmap(QPixmap(QStringLiteral(":/images/Navigation_Blocked.png")));
    ui->labelNavAuthorImg->setPixmap(QPixmap(QStringLiteral(":/images/Navigation_Authorised.png")));

    for (KDComboBoxQuota *combo : quotaCombos())
        combo->setStyleSheet(KD::quotaComboStyle(combo->objectName()));
    // Only a choice of the parent (mouse, keys or wheel) counts as touching
    // a combo; setting the stored values does not.
    const std::array<KDComboBoxQuota *, Days> combos = quotaCombos();
    for (int day = 0; day < Days; ++day)
        connect(combos[size_t(day)], QOverload<int>::of(&QComboBox::activated), this,
                [this, day] { quotaTouched[size_t(day)] = true; });

    const QString notification = QStringLiteral("QLabel#labelNotification{background-color:"
                                                "transparent; color:")
                                 + KD::paletteText(3) + QStringLiteral(";}");
    ui->labelNotification->setStyleSheet(notification);
    KDLogLine::debug() << "wdCSS:" << notification.toStdString();
    ui->labelNotification->clear();
    KDLogLine::trace() << "KDChildPlanning::KDChildPlanning"
                       << " OUT";
}

KDChildPlanning::~KDChildPlanning()
{
    delete ui;
}

std::array<KDComboBoxQuota *, KDChildPlanning::Days> KDChildPlanning::quotaCombos() const
{
    return {ui->comboBoxMonday, ui->comboBoxTuesday,  ui->comboBoxWednesday, ui->comboBoxThursday,
            ui->comboBoxFriday, ui->comboBoxSaturday, ui->comboBoxSunday};
}

bool KDChildPlanning::loadData(uint32_t id)
{
    KDLogLine::trace() << "KDChildPlanning::loadData"
                       << " IN";
    userID = id;
    KDLogLine::debug() << "UserID: " << id;
    KDDataManager *manager = KDDataManager::instance();

    uint8_t stored[Days];
    manager->getQuota(int(id), stored);
    // A touch belongs to the values loaded at that time. Without this reset, a pick made for one
    // child would make the next child's unshowable quota count as changed.
    quotaTouched.fill(false);
    const std::array<KDComboBoxQuota *, Days> combos = quotaCombos();
    for (int day = 0; day < Days; ++day) {
        // Back to unlimited first, so that a value that cannot be shown
        // never leaves the previous child's choice on screen.
        combos[size_t(day)]->setQuota(kUnlimited);
        combos[size_t(day)]->setQuota(stored[day]);
    }
    for (int day = 0; day < Days; ++day)
        KDLogLine::debug() << kQuotaLogs[day] << combos[size_t(day)]->getQuota();

    uint8_t planning[KDPlanningItem::TableSize];
    manager->getPlanning(int(id), planning);
    planningItem.setData(planning);
    // Cleared after the combos are filled, because setting Monday's combo can run the slot that
    // writes this text.
    ui->labelNotification->clear();
    KDLogLine::trace() << "KDChildPlanning::loadData"
                       << " OUT";
    return true;
}

void KDChildPlanning::reloadData()
{
    loadData(userID);
}

bool KDChildPlanning::isDataChanged()
{
    const bool quota = isQuotaChanged();
    const bool planning = isPlanningChanged();
    if (quota)
        KDLogLine::debug() << "KDChildPlanning: quota changed";
    if (planning)
        KDLogLine::debug() << "KDChildPlanning: planning changed";
    return quota || planning;
}

bool KDChildPlanning::isQuotaChanged()
{
    uint8_t stored[Days];
    KDDataManager::instance()->getQuota(int(userID), stored);
    const std::array<KDComboBoxQuota *, Days> combos = quotaCombos();
    for (int day = 0; day < Days; ++day) {
        // With 0 stored, the combo shows 24, so comparing the two would report a change nobody
        // made. Once the parent picks unlimited, the day is touched, 24 differs from 0 and the
        // change counts.
        if (!isShownQuota(stored[day]) && !quotaTouched[size_t(day)])
            continue;
        if (combos[size_t(day)]->getQuota() != stored[day])
            return true;
    }
    return false;
}

std::array<uint8_t, KDPlanningItem::TableSize> KDChildPlanning::shownPlanning() const
{
    std::array<uint8_t, KDPlanningItem::TableSize> table;
    // The array starts uninitialised, so it is given its initial values before the grid writes its
    // own.
    KDUserData::initPlanning(table.data());
    planningItem.getData(table.data());
    return table;
}

bool KDChildPlanning::isPlanningChanged()
{
    uint8_t stored[KDPlanningItem::TableSize];
    KDDataManager::instance()->getPlanning(int(userID), stored);
    const std::array<uint8_t, KDPlanningItem::TableSize> shown = shownPlanning();
    return !std::equal(shown.begin(), shown.end(), stored);
}

bool KDChildPlanning::isDataComplete()
{
    return true;
}

std::array<uint8_t, KDChildPlanning::Days> KDChildPlanning::shownQuotas() const
{
    std::array<uint8_t, Days> quotas;
    KDUserData::initQuota(quotas.data());
    uint8_t stored[Days];
    KDDataManager::instance()->getQuota(int(userID), stored);
    const std::array<KDComboBoxQuota *, Days> combos = quotaCombos();
    for (int day = 0; day < Days; ++day) {
        // If only Tuesday was edited, all seven quotas still go out together. An untouched Monday
        // stored as 0 is sent as 0 although its combo shows 24, and one stored as 30 is sent as
        // 24.
        if (!isShownQuota(stored[day]) && !quotaTouched[size_t(day)]) {
            // A day the parent left alone keeps what the service holds as
            // far as hours can say it: under an hour stays 0, never unlimited.
            quotas[size_t(day)] = std::min(stored[day], kUnlimited);
        } else {
            quotas[size_t(day)] = uint8_t(combos[size_t(day)]->getQuota());
        }
    }
    return quotas;
}

void KDChildPlanning::submitData()
{
    if (userID == 0 || !isDataChanged())
        return;
    KDLogLine::info() << "UserID: " << userID;
    setEnabled(false);
    KDDataManager *manager = KDDataManager::instance();

    // Each part is checked again on its own, so an edit of the grid alone sends no quotas. A
    // refused quota request shows its message and the planning is still tried.
    if (isQuotaChanged()) {
        const std::array<uint8_t, Days> quotas = shownQuotas();
        if (manager->modifyQuota(int(userID), quotas.data())) {
            KDLogLine::info() << "Modify daily quota successfully";
        } else {
            KDLogLine::fatal() << "Failed to modify daily quota";
            KD::showTechnicalProblem(parentWidget());
        }
    }
    if (isPlanningChanged()) {
        const std::array<uint8_t, KDPlanningItem::TableSize> planning = shownPlanning();
        if (manager->modifyPlanning(int(userID), planning.data())) {
            KDLogLine::info() << "Modify planning successfully";
        } else {
            KDLogLine::fatal() << "Failed to modify planning";
            KD::showTechnicalProblem(parentWidget());
        }
    }

    setEnabled(true);
    ui->labelNotification->clear();
}

void KDChildPlanning::on_comboBoxMonday_currentIndexChanged(int index)
{
    uint8_t stored[Days];
    KDDataManager::instance()->getQuota(int(userID), stored);
    // Entry 0 stands for one hour, hence the + 1: with 3 hours stored, index 2 sets no text and
    // index 4 does. The text then stays until loadData or submitData clears it.
    if (index + 1 != stored[0])
        ui->labelNotification->setText(
            KDLanguage::getInstance()->getCommonText(QStringLiteral("ids_resetQuota")));
}

void KDChildPlanning::on_pushButtonReturn_clicked()
{
    // The signal runs its directly connected slots before emit returns, and the settings container
    // may open a question there. A second click arriving meanwhile is dropped.
    if (isProcessing) {
        KDLogLine::info() << "btnReturn::Is processing...";
        return;
    }
    isProcessing = true;
    emit doneEditing();
    isProcessing = false;
}
