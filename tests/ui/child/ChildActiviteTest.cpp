// The activity tab inside the real settings host, against the service
// simulator on loopback: a week as the service sends it drawn as texts, bar
// geometry and the first day with blocked pages; the tries of the history
// request and the empty week after a malformed reply; counters near the
// 32-bit limits; and weeks that do not hold seven days numbered 0 to 6.
#include "ChildTestSupport.h"
#include "KDChildActivite.h"
#include "KDChildSettings.h"
#include "KDCommonScreen.h"
#include "KDDataManager.h"
#include "ServiceSimulator.h"
#include "SimFixture.h"
#include "SimServiceModel.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

constexpr int kLea = 5, kTom = 6;
constexpr int32_t kMax = INT32_MAX;

// A Wednesday: yesterday is Tuesday, and going back passes from Monday to
// Sunday.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

const char kPrefix[] = "Le Tutelio a protégé votre enfant <span style=\"color:red;\">";
const char kSuffix[] = "</span> fois au cours des 7 derniers jours";

struct Day
{
    int32_t minutes;
    bool night;
    int32_t outsideHours;
    int32_t blockedA;
    int32_t blockedB;
};

KDProfileHistory week(const std::vector<Day> &days)
{
    KDProfileHistory history;
    history.id = 77;
    for (size_t k = 0; k < days.size(); ++k) {
        STBlockingTimes times;
        times.day = int32_t(k);
        times.minutes = days[k].minutes;
        times.night = days[k].night ? 1 : 0;
        history.times.push_back(times);
        STBlockingPages pages;
        pages.day = int32_t(k);
        pages.outsideHours = days[k].outsideHours;
        pages.blocked[0] = days[k].blockedA;
        pages.blocked[1] = days[k].blockedB;
        history.pages.push_back(pages);
    }
    return history;
}

QString header(const QString &total)
{
    return QString::fromUtf8(kPrefix) + total + QString::fromUtf8(kSuffix);
}

// Where the chart puts day k's bar for a height, in the group box.
QRect surfBar(int k, int height)
{
    const int centre = 91 + 90 * (6 - k);
    return QRect(centre - 43, 58 + 131 - height, 61, height);
}

// Where a blocked-page bar of that width ends: at the right edge, x 664.
QRect blockedBar(int y, int width)
{
    return QRect(665 - width, y, width, 20);
}

class ChildActivite : public childtest::HostTest
{
protected:
    kdsim::SimState family() const override
    {
        kdsim::SimState state = kdsim::seedState();
        state.users.clear();
        for (const kdsim::SimUser &user :
             {kdsim::makeUser(1, u"Parent", 7, KDUserInfo::FlagParent),
              kdsim::makeUser(kLea, u"Léa", 2, 0), kdsim::makeUser(kTom, u"Tom", 3, 0)})
            state.users[user.id] = user;
        state.nextId = 7;
        return state;
    }
    void hostOpened() override
    {
        page = dynamic_cast<KDChildActivite *>(container->page(KDChildSettings::TabActivity));
        ASSERT_TRUE(page);
        page->setClock([] { return kNow; });
    }

    void serve(int id, const KDProfileHistory &history)
    {
        kdsim::SimUser user = model.user(id).value();
        user.history = history;
        model.setUser(user);
    }
    void openChild(int id)
    {
        model.clearLog();
        ASSERT_TRUE(host->showChild(uint32_t(id)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        ASSERT_TRUE(page->isVisible());
    }

    template<typename T = QLabel>
    T *widget(const QString &name) const
    {
        return kdtest::child<T>(page, name);
    }
    QProgressBar *surfBarOf(int k) const
    {
        return widget<QProgressBar>(QStringLiteral("Col_day%1").arg(k + 1));
    }
    QLabel *valueLabel(int k) const { return widget(QStringLiteral("lbValueCol_%1").arg(k + 1)); }
    QLabel *timeLabel(int k) const { return widget(QStringLiteral("lblTimeDay%1").arg(k + 1)); }
    QLabel *dayLink(int k) const { return widget(QStringLiteral("lblDay%1").arg(k + 1)); }
    QProgressBar *outsideHoursBar() const { return widget<QProgressBar>("AuthorizedChart"); }
    QProgressBar *blockedSitesBar() const { return widget<QProgressBar>("BlockedChart"); }
    QString total() const { return widget("label_3")->text(); }
    // The day whose link carries the highlight (1-based); 0 when none does.
    int highlightedDay() const
    {
        int chosen = 0;
        for (int k = 0; k < 7; ++k)
            if (dayLink(k)->styleSheet().contains(QLatin1String("#f39026")))
                chosen = chosen ? -1 : k + 1;
        return chosen;
    }
    void expectEmptyWeek()
    {
        EXPECT_EQ(total(), header("0"));
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(surfBarOf(k)->height(), 0) << k;
            EXPECT_TRUE(valueLabel(k)->text().isEmpty()) << k;
            EXPECT_FALSE(dayLink(k)->isEnabled()) << k;
            EXPECT_TRUE(timeLabel(k)->text().startsWith("<span style=\"color:grey")) << k;
        }
        EXPECT_EQ(highlightedDay(), 1);
        EXPECT_EQ(outsideHoursBar()->width(), 0);
        EXPECT_EQ(blockedSitesBar()->width(), 0);
    }

    KDChildActivite *page = nullptr;
};

TEST_F(ChildActivite, DrawsTheServedWeekAndChoosesTheFirstDayWithBlockedPages)
{
    // Day 2 has blocked pages but no surf time; the week's largest blocked
    // value (30) is below the least scale of 40.
    serve(kLea, week({{65, false, 0, 0, 0},
                      {5, true, 0, 0, 0},
                      {0, false, 10, 20, 10},
                      {60, false, 0, 0, 0},
                      {150, false, 0, 0, 5},
                      {120, false, 0, 0, 0},
                      {300, true, 3, 1, 1}}));
    openChild(kLea);
    EXPECT_EQ(container->currentTab(), KDChildSettings::TabActivity);
    EXPECT_EQ(model.count(141, kLea), 1);
    EXPECT_EQ(total(), header("50"));

    // Largest day 300 minutes: bars are m x 131 / 300 pixels high.
    const char *const texts[] = {"1H05", "0H05", "", "1H", "2H30", "2H", "5H"};
    const int heights[] = {28, 2, 0, 26, 65, 52, 131};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(valueLabel(k)->text(), QLatin1String(texts[k])) << k;
        EXPECT_EQ(surfBarOf(k)->geometry(), surfBar(k, heights[k])) << k;
        EXPECT_EQ(surfBarOf(k)->value(), surfBarOf(k)->maximum()) << k;
    }
    const int centre0 = 91 + 90 * 6;
    EXPECT_EQ(valueLabel(0)->geometry(), QRect(centre0 - 31, 42 + 131 - 28, 32, 15));
    EXPECT_EQ(valueLabel(2)->geometry(), QRect(91 + 90 * 4 - 36, 143, 50, 45));

    // Names under the bars: today, "  Hier", then Monday back to Thursday.
    EXPECT_EQ(timeLabel(0)->text(),
              "<font><img src=\":/images/NotNight.png\"/> Aujourd'hui</font>");
    EXPECT_EQ(timeLabel(1)->text(), "<font><img src=\":/images/Night.png\"/>   Hier</font>");
    EXPECT_EQ(timeLabel(2)->text(), "<span style=\"color:grey;cursor:default\">Lundi</span>");
    EXPECT_EQ(timeLabel(3)->text(), "<font><img src=\":/images/NotNight.png\"/> Dimanche</font>");
    EXPECT_EQ(timeLabel(6)->text(), "<font><img src=\":/images/Night.png\"/> Jeudi</font>");

    // Day 3 (Monday) is chosen: 10 and 30 over a scale of 40.
    EXPECT_EQ(page->firstActiveDay(), 3);
    EXPECT_EQ(highlightedDay(), 3);
    EXPECT_EQ(dayLink(2)->text(), "Lundi");
    EXPECT_EQ(outsideHoursBar()->value(), 10);
    EXPECT_EQ(blockedSitesBar()->value(), 30);
    EXPECT_EQ(outsideHoursBar()->geometry(), blockedBar(120, 158));
    EXPECT_EQ(blockedSitesBar()->geometry(), blockedBar(180, 476));
    const bool enabled[] = {false, false, true, false, true, false, true};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(dayLink(k)->isEnabled(), enabled[k]) << k;
    EXPECT_TRUE(dayLink(0)->text().startsWith("<span style=\"color:grey"));
    EXPECT_TRUE(dayLink(6)->text().startsWith("<a href="));

    // A click on Thursday's link chooses it; Monday becomes a link again.
    QTest::mouseClick(dayLink(6), Qt::LeftButton, {}, dayLink(6)->rect().center());
    EXPECT_EQ(highlightedDay(), 7);
    EXPECT_EQ(dayLink(6)->text(), "Jeudi");
    EXPECT_TRUE(dayLink(2)->text().startsWith("<a href="));
    EXPECT_EQ(outsideHoursBar()->geometry(), blockedBar(120, 47));
    EXPECT_EQ(blockedSitesBar()->geometry(), blockedBar(180, 31));

    // The links, left to right from day 6, sit in a row with equal gaps and
    // a separator in the middle of each; yesterday's leading spaces are
    // rich text's white space, so its pill centres the name.
    int previousRight = -1;
    int gap = -1;
    for (int k = 6; k >= 0; --k) {
        const QRect link = dayLink(k)->geometry();
        EXPECT_EQ(dayLink(k)->textFormat(), Qt::RichText) << k;
        if (previousRight >= 0) {
            if (gap < 0)
                gap = link.left() - previousRight;
            EXPECT_EQ(link.left() - previousRight, gap) << k;
            const auto *separator
                = kdtest::child<QLabel>(page, QStringLiteral("lblDay7_%1").arg(7 - k));
            EXPECT_LE(
                std::abs(separator->geometry().center().x() * 2 - (previousRight + link.left())), 2)
                << k;
        }
        previousRight = link.left() + link.width();
    }
    EXPECT_GT(gap, 0);
}

TEST_F(ChildActivite, MalformedRepliesAreTriedSixTimesThenTheEmptyWeekIsShown)
{
    serve(kLea, week(std::vector<Day>(7, {90, false, 4, 2, 1})));
    serve(kTom, week(std::vector<Day>(7, {30, true, 1, 1, 1})));
    openChild(kLea);
    EXPECT_EQ(total(), header("49"));

    // Five bad replies, then a good one: Tom's week.
    model.addFault(141, kdsim::SimFault::Truncated, 5);
    openChild(kTom);
    EXPECT_EQ(model.count(141, kTom), 6);
    EXPECT_EQ(total(), header("21"));

    // Six bad replies: the data manager still holds Tom's week, but the
    // page shows nothing of it.
    model.addFault(141, kdsim::SimFault::Truncated, 6);
    openChild(kLea);
    EXPECT_EQ(model.count(141, kLea), 6);
    EXPECT_EQ(model.faultsLeft(), 0);
    expectEmptyWeek();
}

TEST_F(ChildActivite, CountersNearTheLimitsDrawWithoutOverflow)
{
    serve(kLea, week({{kMax, false, kMax, kMax, kMax},
                      {kMax / 2, true, -7, -1, 5},
                      {-5, false, 0, 0, 0},
                      {0, false, 0, 0, 0},
                      {0, false, 0, 0, 0},
                      {0, false, 0, 0, 0},
                      {0, false, 0, 0, 0}}));
    openChild(kLea);
    // 3 x (2^31 - 1) + 5; negative counters count as 0.
    EXPECT_EQ(total(), header("6442450946"));
    EXPECT_EQ(valueLabel(0)->text(), "35791394H07");
    EXPECT_EQ(surfBarOf(0)->geometry(), surfBar(0, 131));
    EXPECT_EQ(surfBarOf(1)->geometry(), surfBar(1, 65));
    EXPECT_EQ(surfBarOf(2)->height(), 0);
    EXPECT_TRUE(valueLabel(2)->text().isEmpty());

    // Today: the blocked sites (2^32 - 2) set the scale.
    EXPECT_EQ(page->blockedScale(), 4294967294u);
    EXPECT_EQ(highlightedDay(), 1);
    EXPECT_EQ(blockedSitesBar()->geometry(), blockedBar(180, 635));
    EXPECT_EQ(outsideHoursBar()->geometry(), blockedBar(120, 317));
    EXPECT_EQ(blockedSitesBar()->text(), "4294967294");
    EXPECT_EQ(outsideHoursBar()->text(), "2147483647");

    QTest::mouseClick(dayLink(1), Qt::LeftButton, {}, dayLink(1)->rect().center());
    EXPECT_EQ(highlightedDay(), 2);
    EXPECT_EQ(outsideHoursBar()->width(), 0);
    EXPECT_EQ(blockedSitesBar()->width(), 0);
    EXPECT_EQ(blockedSitesBar()->text(), "5");
}

TEST(ChildActiviteHistory, WeeksAreNormalisedToSevenDaysNumberedByPosition)
{
    struct Case
    {
        const char *name;
        std::vector<int32_t> dayIndexes; // both lists; minutes and counters are 10 + position
        std::vector<int32_t> expectedDays;
        int keptRecords; // records that keep their counters
    };
    const Case cases[] = {
        {"empty", {}, {0, 1, 2, 3, 4, 5, 6}, 0},
        {"short", {0, 1, 2}, {0, 1, 2, 3, 4, 5, 6}, 3},
        {"long", {0, 1, 2, 3, 4, 5, 6, 0, 1}, {0, 1, 2, 3, 4, 5, 6}, 7},
        {"out of range", {-1, 7, 100, INT32_MIN, 3, 3, 6}, {0, 1, 2, 3, 3, 3, 6}, 7},
        {"shuffled", {6, 5, 4, 3, 2, 1, 0}, {6, 5, 4, 3, 2, 1, 0}, 7},
    };
    for (const Case &c : cases) {
        KDProfileHistory history;
        for (size_t k = 0; k < c.dayIndexes.size(); ++k) {
            STBlockingTimes times;
            times.day = c.dayIndexes[k];
            times.minutes = int32_t(10 + k);
            times.night = 1;
            history.times.push_back(times);
            STBlockingPages pages;
            pages.day = c.dayIndexes[k];
            pages.outsideHours = pages.blocked[0] = pages.blocked[1] = int32_t(10 + k);
            history.pages.push_back(pages);
        }
        const KDProfileHistory normal = KDChildActivite::normalizedHistory(history);
        ASSERT_EQ(normal.times.size(), 7u) << c.name;
        ASSERT_EQ(normal.pages.size(), 7u) << c.name;
        for (int k = 0; k < 7; ++k) {
            const bool kept = k < c.keptRecords;
            const int32_t value = kept ? 10 + k : 0;
            EXPECT_EQ(normal.times[k].day, c.expectedDays[k]) << c.name << " " << k;
            EXPECT_EQ(normal.pages[k].day, c.expectedDays[k]) << c.name << " " << k;
            EXPECT_EQ(normal.times[k].minutes, value) << c.name << " " << k;
            EXPECT_EQ(normal.times[k].night, kept ? 1 : 0) << c.name << " " << k;
            EXPECT_EQ(normal.pages[k].outsideHours, value) << c.name << " " << k;
            EXPECT_EQ(normal.pages[k].blocked[1], value) << c.name << " " << k;
        }
    }
}

TEST_F(ChildActivite, ShortAndUnnumberedWeeksFromTheServiceAreShownAsSevenDays)
{
    // Three surf days, one page record numbered out of range.
    KDProfileHistory history
        = week({{30, false, 2, 0, 0}, {45, false, 0, 0, 0}, {0, false, 0, 0, 0}});
    history.pages.resize(1);
    history.pages[0].day = 12;
    history.times[1].day = -3;
    serve(kLea, history);
    openChild(kLea);
    EXPECT_EQ(total(), header("2"));
    EXPECT_EQ(valueLabel(1)->text(), "0H45");
    EXPECT_EQ(timeLabel(1)->text(), "<font><img src=\":/images/NotNight.png\"/>   Hier</font>");
    for (int k = 2; k < 7; ++k)
        EXPECT_EQ(surfBarOf(k)->height(), 0) << k;
    EXPECT_EQ(dayLink(0)->text(), "Aujourd'hui");
    EXPECT_EQ(highlightedDay(), 1);
    EXPECT_EQ(outsideHoursBar()->geometry(), blockedBar(120, 31));

    // Empty lists.
    serve(kTom, KDProfileHistory());
    openChild(kTom);
    expectEmptyWeek();
}

} // namespace
