/*
 * Holds seven weekday quotas and one weekly grid for the wizard to read when it builds the
 * profile. The constructor seeds the grid; after that each combo box reports to its own slot,
 * which Qt connects by name in setupUi, and all seven slots pass through setQuota. Grid changes
 * are announced without data, so a listener fetches the table with getPlanning.
 */
#include "KDPlanningTime.h"

#include "KDClientData.h"
#include "KDComboBoxQuota.h"
#include "KDLogLine.h"
#include "KDStyle.h"
#include "ui_KDPlanningTime.h"

#include <QPixmap>

namespace {

// Every day allowed from 07:00 (half-hour 14) to 22:00 (the half-hour
// 21:30-22:00 is 43).
constexpr int kFirstAllowed = 14;
constexpr int kLastAllowed = 43;

} // namespace

KDPlanningTime::KDPlanningTime(QWidget *parent) : QWidget(parent), ui(new Ui::KDPlanningTime)
{
    KDLogLine::trace() << "KDPlanningTime::KDPlanningTime"
                       << " IN";
    ui->setupUi(this);
    setupLanguage(this, children());
    question = ui->labelQuestion->text();
    // The grid is a member placed inside a frame of the form. Members are destroyed before the
    // QWidget base deletes its children, so the grid has left the frame by then and is not deleted
    // twice.
    planningItem.setParent(ui->frameItem);
    planningItem.move(0, 0);
    connect(&planningItem, &KDPlanningItem::dataChanged, this, &KDPlanningTime::changePlanningData);
    ui->framePlanning->show();
    ui->pushButtonYes->hide();
    ui->pushButtonNo->hide();
    ui->labelNavIntImg->setPixmap(QPixmap(QStringLiteral(":/images/Navigation_Blocked.png")));
    ui->labelNavAuthorImg->setPixmap(QPixmap(QStringLiteral(":/images/Navigation_Authorised.png")));

    uint8_t planning[KDPlanningItem::TableSize];
    KDUserData::initPlanning(planning);
    for (int i = 0; i < KDPlanningItem::TableSize; ++i) {
        // The table runs day after day, so the remainder is the half-hour within the day. With 48
        // columns, entry 62 gives 14, Monday 07:00, and stays open; entry 61 gives 13 and is
        // closed. The loop only closes: open entries keep what initPlanning wrote.
        const int halfHour = i % KDPlanningItem::Columns;
        if (halfHour < kFirstAllowed || halfHour > kLastAllowed)
            planning[i] = 0;
    }
    planningItem.setData(planning);

    const QString background = KD::paletteText(10);
    for (KDComboBoxQuota *combo :
         {ui->comboBoxMonday, ui->comboBoxTuesday, ui->comboBoxWednesday, ui->comboBoxThursday,
          ui->comboBoxFriday, ui->comboBoxSaturday, ui->comboBoxSunday})
        combo->setStyleSheet(KD::quotaComboStyle(combo->objectName(), background));
    KDLogLine::trace() << "KDPlanningTime::KDPlanningTime"
                       << " OUT";
}

KDPlanningTime::~KDPlanningTime()
{
    delete ui;
}

void KDPlanningTime::setChildName(const QString &name)
{
    // The question is rich text for the bold name; the name is the parent's
    // typing and never markup.
    ui->labelQuestion->setText(question + QStringLiteral(" <b>") + name.toHtmlEscaped()
                               + QStringLiteral("</b>"));
}

uint8_t *KDPlanningTime::getPlanning(uint8_t *planning) const
{
    // A null buffer is handed straight back, with nothing written.
    if (!planning)
        return planning;
    KDUserData::initPlanning(planning);
    planningItem.getData(planning);
    return planning;
}

void KDPlanningTime::on_comboBoxMonday_currentIndexChanged(int index)
{
    setQuota(mondayQuota, index, &KDPlanningTime::mondaySurfingTimeIsSet);
}

void KDPlanningTime::on_comboBoxTuesday_currentIndexChanged(int index)
{
    setQuota(tuesdayQuota, index, &KDPlanningTime::tuesdaySurfingTimeIsSet);
}

void KDPlanningTime::on_comboBoxWednesday_currentIndexChanged(int index)
{
    setQuota(wednesdayQuota, index, &KDPlanningTime::wednesdaySurfingTimeIsSet);
}

void KDPlanningTime::on_comboBoxThursday_currentIndexChanged(int index)
{
    setQuota(thursdayQuota, index, &KDPlanningTime::thursdaySurfingTimeIsSet);
}

void KDPlanningTime::on_comboBoxFriday_currentIndexChanged(int index)
{
    setQuota(fridayQuota, index, &KDPlanningTime::fridaySurfingTimeIsSet);
}

void KDPlanningTime::on_comboBoxSaturday_currentIndexChanged(int index)
{
    setQuota(saturdayQuota, index, &KDPlanningTime::saturdaySurfingTimeIsSet);
}

void KDPlanningTime::on_comboBoxSunday_currentIndexChanged(int index)
{
    setQuota(sundayQuota, index, &KDPlanningTime::sundaySurfingTimeIsSet);
}

void KDPlanningTime::setQuota(int &day, int index, void (KDPlanningTime::*reported)(int))
{
    // Row 0 stands for 1 hour and row 23 for 24. The value is stored before the signal goes out,
    // so a listener that calls the getter already sees it.
    day = index + 1;
    emit(this->*reported)(day);
}

void KDPlanningTime::changePlanningData()
{
    emit planningTimeIsSet();
}

void KDPlanningTime::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Any planning will do, the starting one included, so Next is available as soon as the step
    // appears.
    emit enabledNextStep(true);
}
