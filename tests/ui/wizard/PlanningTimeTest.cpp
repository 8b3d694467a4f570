// The wizard's planning step on its own: its defaults, what each combo and
// the grid report, what the wizard reads back, and the question naming the
// child.
#include "ChildTestSupport.h"
#include "KDComboBoxQuota.h"
#include "KDPlanningItem.h"
#include "KDPlanningTime.h"
#include "KdTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <array>

namespace {

using Table = std::array<uint8_t, KDPlanningItem::TableSize>;

// The question as it stands before a child is named. After setChildName the label holds this text,
// a space and the name in bold.
const QString kQuestion
    = QStringLiteral("Définir le temps et les horaires d'accès à Internet pour");

// Every day, Sunday first, allowed from 07:00 to 22:00.
Table defaultWeek()
{
    Table table;
    table.fill(0);
    // A day takes 48 half-hour cells, so a cell's index is day * 48 + half. Half 14 starts at
    // 07:00 and half 43, the last one allowed, covers 21:30 to 22:00. For Monday (day 1) that sets
    // cells 62 to 91.
    for (int day = 0; day < 7; ++day)
        for (int half = 14; half <= 43; ++half)
            table[size_t(day * 48 + half)] = 1;
    return table;
}

Table planningOf(const KDPlanningTime &step)
{
    Table table;
    // 0xEE is neither 0 nor 1, so a cell that getPlanning leaves unwritten shows up as a mismatch
    // in the caller's comparison.
    table.fill(0xEE);
    EXPECT_EQ(step.getPlanning(table.data()), table.data());
    return table;
}

class PlanningTime : public ::testing::Test
{
protected:
    void SetUp() override { childtest::prepare(); }
};

TEST_F(PlanningTime, StartsUnlimitedEveryDayAndAllowedFromSevenToTwentyTwo)
{
    KDPlanningTime step;
    // Listed Monday first, unlike the planning table, which begins with Sunday.
    const std::array<int, 7> quotas = {
        step.getSurfingTimeMonday(),   step.getSurfingTimeTuesday(), step.getSurfingTimeWednesday(),
        step.getSurfingTimeThursday(), step.getSurfingTimeFriday(),  step.getSurfingTimeSaturday(),
        step.getSurfingTimeSunday()};
    EXPECT_EQ(quotas, (std::array<int, 7>{24, 24, 24, 24, 24, 24, 24}));
    for (KDComboBoxQuota *combo : step.findChildren<KDComboBoxQuota *>())
        EXPECT_EQ(combo->getQuota(), 24) << combo->objectName().toStdString();
    EXPECT_EQ(planningOf(step), defaultWeek());
    EXPECT_EQ(kdtest::child<QLabel>(&step, "labelQuestion")->text(), kQuestion);
    EXPECT_EQ(kdtest::child<QLabel>(&step, "labelMonday")->text(), QStringLiteral("lun"));
    // isHidden() reads the button's own state, so the check means something although the step is
    // never shown; isVisible() would be false here in any case.
    EXPECT_TRUE(kdtest::child<QPushButton>(&step, "pushButtonYes")->isHidden());
    EXPECT_TRUE(kdtest::child<QPushButton>(&step, "pushButtonNo")->isHidden());
}

// Each day gets a different value, Monday 1 up to Sunday 7, so a combo wired to another day's
// getter or signal fails the comparison.
TEST_F(PlanningTime, EachComboReportsItsDayAndTheGetterGivesItBack)
{
    struct Day
    {
        const char *combo;
        int (KDPlanningTime::*getter)() const;
        void (KDPlanningTime::*signal)(int);
    };
    const Day days[] = {
        {"comboBoxMonday", &KDPlanningTime::getSurfingTimeMonday,
         &KDPlanningTime::mondaySurfingTimeIsSet},
        {"comboBoxTuesday", &KDPlanningTime::getSurfingTimeTuesday,
         &KDPlanningTime::tuesdaySurfingTimeIsSet},
        {"comboBoxWednesday", &KDPlanningTime::getSurfingTimeWednesday,
         &KDPlanningTime::wednesdaySurfingTimeIsSet},
        {"comboBoxThursday", &KDPlanningTime::getSurfingTimeThursday,
         &KDPlanningTime::thursdaySurfingTimeIsSet},
        {"comboBoxFriday", &KDPlanningTime::getSurfingTimeFriday,
         &KDPlanningTime::fridaySurfingTimeIsSet},
        {"comboBoxSaturday", &KDPlanningTime::getSurfingTimeSaturday,
         &KDPlanningTime::saturdaySurfingTimeIsSet},
        {"comboBoxSunday", &KDPlanningTime::getSurfingTimeSunday,
         &KDPlanningTime::sundaySurfingTimeIsSet},
    };
    KDPlanningTime step;
    int hours = 1;
    for (const Day &day : days) {
        SCOPED_TRACE(day.combo);
        QSignalSpy reported(&step, day.signal);
        KDComboBoxQuota *combo = kdtest::child<KDComboBoxQuota>(&step, day.combo);
        // Home is the first entry (one hour); each Down one hour more.
        QTest::keyClick(combo, Qt::Key_Home);
        // Runs hours - 1 times: Wednesday, third in the list, gets Home and two Downs, which gives
        // 3.
        for (int i = 1; i < hours; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ((step.*day.getter)(), hours);
        // Must hold before last() is called, which needs a non-empty list. Only the last report is
        // compared, since the keys on the way may report values of their own.
        ASSERT_FALSE(reported.isEmpty());
        EXPECT_EQ(reported.last().at(0).toInt(), hours);
        ++hours;
    }
    // Each day kept its own value.
    EXPECT_EQ(step.getSurfingTimeMonday(), 1);
    EXPECT_EQ(step.getSurfingTimeSunday(), 7);
}

TEST_F(PlanningTime, AnEditedGridIsReadSundayFirstAtTheMomentOfAsking)
{
    KDPlanningTime step;
    QSignalSpy edited(&step, &KDPlanningTime::planningTimeIsSet);
    KDPlanningItem *grid = kdtest::child<KDPlanningItem>(&step);
    ASSERT_TRUE(grid);
    // Row 6 (Sunday) at 00:00 opens, row 0 (Monday) at 10:00 closes.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6 * 24 + 12));
    // Cells are 12 wide and 24 high, and the added 6 and 12 aim at the middle of one. x = 246
    // falls in column 20, which is 10:00.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(20 * 12 + 6, 12));
    EXPECT_EQ(edited.count(), 2);
    Table expected = defaultWeek();
    expected[0] = 1;
    // Monday is row 0 in the grid but day 1 in the table, hence cell 68; Sunday's row 6 becomes
    // day 0, hence cell 0 above.
    expected[48 + 20] = 0;
    EXPECT_EQ(planningOf(step), expected);
}

TEST_F(PlanningTime, EveryShowingEnablesTheNextStepAndTheQuestionNamesTheChildOnce)
{
    KDPlanningTime step;
    QSignalSpy enabled(&step, &KDPlanningTime::enabledNextStep);
    step.show();
    // Without this the second show() would find the step already visible and cause no new showing.
    step.hide();
    step.show();
    ASSERT_EQ(enabled.count(), 2);
    EXPECT_TRUE(enabled.at(0).at(0).toBool());
    EXPECT_TRUE(enabled.at(1).at(0).toBool());

    QLabel *question = kdtest::child<QLabel>(&step, "labelQuestion");
    step.setChildName(QStringLiteral("Zoé"));
    EXPECT_EQ(question->text(), kQuestion + QStringLiteral(" <b>Zoé</b>"));
    // A name is typed text, never markup.
    step.setChildName(QStringLiteral("<i>Tom</i>"));
    // The first name is gone as well: a new name replaces the old one instead of being added after
    // it.
    EXPECT_EQ(question->text(), kQuestion + QStringLiteral(" <b>&lt;i&gt;Tom&lt;/i&gt;</b>"));
}

} // namespace
