// The wizard's planning step: the new child's daily surf-time quota of each
// weekday and the weekly grid of allowed and blocked half-hours. It starts
// from every day unlimited and allowed from 07:00 to 22:00, tells the wizard
// of each change, and hands over the quotas and the Sunday-first planning
// table when the wizard builds the profile. It sends nothing itself.
#pragma once

#include "KDLanguageSetup.h"
#include "KDPlanningItem.h"

#include <QString>
#include <QWidget>
#include <cstdint>

namespace Ui {
class KDPlanningTime;
}

class KDPlanningTime : public QWidget, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDPlanningTime(QWidget *parent = nullptr);
    ~KDPlanningTime() override;

    void setChildName(const QString &name);
    // Fills `planning` (336 bytes, Sunday 00:00 first, 1 allowed) from the
    // grid as it is now and returns it.
    uint8_t *getPlanning(uint8_t *planning) const;
    int getSurfingTimeMonday() const { return mondayQuota; }
    int getSurfingTimeTuesday() const { return tuesdayQuota; }
    int getSurfingTimeWednesday() const { return wednesdayQuota; }
    int getSurfingTimeThursday() const { return thursdayQuota; }
    int getSurfingTimeFriday() const { return fridayQuota; }
    int getSurfingTimeSaturday() const { return saturdayQuota; }
    int getSurfingTimeSunday() const { return sundayQuota; }

signals:
    void enabledNextStep(bool enabled);
    void planningTimeIsSet();
    void sundaySurfingTimeIsSet(int hours);
    void mondaySurfingTimeIsSet(int hours);
    void tuesdaySurfingTimeIsSet(int hours);
    void wednesdaySurfingTimeIsSet(int hours);
    void thursdaySurfingTimeIsSet(int hours);
    void fridaySurfingTimeIsSet(int hours);
    void saturdaySurfingTimeIsSet(int hours);

private slots:
    void on_comboBoxMonday_currentIndexChanged(int index);
    void on_comboBoxTuesday_currentIndexChanged(int index);
    void on_comboBoxWednesday_currentIndexChanged(int index);
    void on_comboBoxThursday_currentIndexChanged(int index);
    void on_comboBoxFriday_currentIndexChanged(int index);
    void on_comboBoxSaturday_currentIndexChanged(int index);
    void on_comboBoxSunday_currentIndexChanged(int index);
    void changePlanningData();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setQuota(int &day, int index, void (KDPlanningTime::*reported)(int));

    Ui::KDPlanningTime *ui;
    KDPlanningItem planningItem;
    // The question buttons stay hidden, so no answer is ever given.
    bool answerYes = false;
    bool answerNo = false;
    int sundayQuota = 24;
    int mondayQuota = 24;
    int tuesdayQuota = 24;
    int wednesdayQuota = 24;
    int thursdayQuota = 24;
    int fridayQuota = 24;
    int saturdayQuota = 24;
    QString question;
};
