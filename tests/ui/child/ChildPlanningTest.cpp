// The planning tab inside the real settings host, against the service
// simulator on loopback: the stored quotas and planning on screen, what a
// save sends (quotas Monday first, then the planning Sunday first, each only
// when changed), a refused save, the Monday reset notice, and quotas the
// combos cannot show.
#include "ChildTestSupport.h"
#include "KDChildPlanning.h"
#include "KDChildSettings.h"
#include "KDComboBoxQuota.h"
#include "KDCommonScreen.h"
#include "KDDataManager.h"
#include "KDPlanningItem.h"
#include "KDPushButton.h"
#include "KdTestSupport.h"
#include "ServiceSimulator.h"
#include "SimFixture.h"
#include "SimServiceModel.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using childtest::Answer;
using childtest::BoxAnswers;
using childtest::common;
using Table = std::array<uint8_t, KDPlanningItem::TableSize>;
using Minutes = std::array<int32_t, 7>; // Sunday first, as the service keeps them

// Lea: 2 to 7 hours from Monday to Saturday, unlimited on Sunday, no
// Internet on Sunday before 07:00. Tom: 10 hours on Monday, under an hour on
// Tuesday, more than a day on Wednesday.
constexpr int kLea = 5, kTom = 6;
const char *const kDays[]
    = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

Table leaPlanning()
{
    Table table;
    table.fill(1);
    for (int half = 0; half < 14; ++half)
        table[size_t(half)] = 0;
    return table;
}

kdsim::SimState planningFamily()
{
    kdsim::SimState state = kdsim::seedState();
    state.users.clear();
    kdsim::SimUser lea = kdsim::makeUser(kLea, u"Lea", 3, 0);
    lea.quotaMinutes = Minutes{1440, 120, 180, 240, 300, 360, 420};
    lea.planning = leaPlanning();
    kdsim::SimUser tom = kdsim::makeUser(kTom, u"Tom", 5, 0);
    tom.quotaMinutes = Minutes{1440, 600, 30, 1500, 1440, 1440, 1440};
    for (const kdsim::SimUser &user :
         {kdsim::makeUser(1, u"Parent", 7, KDUserInfo::FlagParent), lea, tom})
        state.users[user.id] = user;
    state.nextId = 7;
    return state;
}

// A request's payload after the 152-byte header.
QByteArray payloadOf(const kdsim::SimRequest &request)
{
    return request.raw.mid(152);
}

class ChildPlanning : public childtest::HostTest
{
protected:
    kdsim::SimState family() const override { return planningFamily(); }
    void hostOpened() override
    {
        page = dynamic_cast<KDChildPlanning *>(container->page(KDChildSettings::TabPlanning));
        ASSERT_TRUE(page);
    }
    void openChild(int id)
    {
        ASSERT_TRUE(host->showChild(uint32_t(id)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        if (container->currentTab() != KDChildSettings::TabPlanning)
            QTest::mouseClick(kdtest::child<KDPushButton>(container, "btPlanning"), Qt::LeftButton);
        ASSERT_TRUE(page->isVisible());
        model.clearLog();
    }

    KDComboBoxQuota *combo(int day) const
    {
        return kdtest::child<KDComboBoxQuota>(page, QStringLiteral("comboBox")
                                                        + QLatin1String(kDays[day]));
    }
    std::array<int, 7> shownQuotas() const
    {
        std::array<int, 7> quotas;
        for (int day = 0; day < 7; ++day)
            quotas[size_t(day)] = combo(day)->getQuota();
        return quotas;
    }
    // Moves a combo by keys, as the parent would: Home is the first entry
    // (one hour), End the last (unlimited), Down one entry further.
    void press(int day, std::initializer_list<Qt::Key> keys)
    {
        for (Qt::Key key : keys)
            QTest::keyClick(combo(day), key);
    }
    KDPlanningItem *grid() const { return kdtest::child<KDPlanningItem>(page); }
    // Flips one half-hour; row 0 is Monday, row 6 Sunday.
    void flipCell(int row, int column)
    {
        QTest::mouseClick(grid(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(column * 12 + 6, row * 24 + 12));
    }
    Table shownPlanning() const
    {
        Table table;
        table.fill(0xEE);
        EXPECT_TRUE(grid()->getData(table.data()));
        return table;
    }
    QString notice() const { return kdtest::child<QLabel>(page, "labelNotification")->text(); }

    // Leaves the planning tab for the categories tab, answering the boxes.
    QStringList leaveAnswering(std::vector<Answer> answers)
    {
        BoxAnswers boxes(std::move(answers));
        QTest::mouseClick(kdtest::child<KDPushButton>(container, "btCategories"), Qt::LeftButton);
        return boxes.messages;
    }
    std::vector<int> codesFor(int id) const
    {
        std::vector<int> codes;
        for (const kdsim::SimRequest &request : model.requests())
            if (request.userId == id && (request.code == 111 || request.code == 112))
                codes.push_back(request.code);
        return codes;
    }

    KDChildPlanning *page = nullptr;
};

TEST_F(ChildPlanning, EditsLeaveAsQuotasMondayFirstThenPlanningSundayFirstAndComeBack)
{
    openChild(kLea);
    EXPECT_EQ(shownQuotas(), (std::array<int, 7>{2, 3, 4, 5, 6, 7, 24}));
    EXPECT_EQ(combo(6)->currentIndex(), combo(6)->count() - 1);
    EXPECT_EQ(shownPlanning(), leaPlanning());
    EXPECT_FALSE(page->isDataChanged());

    press(6, {Qt::Key_Home});                             // Sunday: one hour
    press(3, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}); // Thursday: 5 -> 8 hours
    flipCell(0, 0);                                       // Monday 00:00
    flipCell(0, 47);                                      // Monday 23:30
    flipCell(6, 20);                                      // Sunday 10:00
    flipCell(6, 3);                                       // Sunday 01:30, blocked before
    EXPECT_TRUE(page->isDataChanged());

    EXPECT_EQ(leaveAnswering({Answer::Yes}), QStringList{common("ids_completeWhenPass")});
    EXPECT_EQ(codesFor(kLea), (std::vector<int>{112, 111}));

    const QByteArray quotas = QByteArray::fromHex("05000000" // user
                                                  "02000000"
                                                  "03000000"
                                                  "04000000" // Mon-Wed
                                                  "08000000"
                                                  "06000000"
                                                  "07000000"   // Thu-Sat
                                                  "01000000"); // Sun
    EXPECT_EQ(payloadOf(model.requests(112).at(0)).toHex(), quotas.toHex());

    // Sunday's half-hours come first: 00:00-07:00 blocked as stored but
    // 01:30 opened, 10:00 closed; then Monday with its first and last
    // half-hour closed.
    QByteArray planning = QByteArray::fromHex("05000000");
    QByteArray week(336, '\x01');
    for (int half = 0; half < 14; ++half)
        week[half] = '\x00';
    week[3] = '\x01';
    week[20] = '\x00';
    week[48] = '\x00';
    week[95] = '\x00';
    planning += week;
    const kdsim::SimRequest sent = model.requests(111).at(0);
    EXPECT_EQ(sent.raw.size(), 492);
    EXPECT_EQ(payloadOf(sent).toHex(), planning.toHex());

    EXPECT_EQ(model.user(kLea)->quotaMinutes, (Minutes{60, 120, 180, 240, 480, 360, 420}));
    Table saved;
    std::copy(week.begin(), week.end(), saved.begin());
    EXPECT_EQ(model.user(kLea)->planning, saved);

    // Reopened over a cache read anew from the service.
    KDDataManager::instance()->clientData().clear();
    ASSERT_TRUE(KDDataManager::instance()->importData());
    openChild(kLea);
    EXPECT_EQ(shownQuotas(), (std::array<int, 7>{2, 3, 4, 8, 6, 7, 1}));
    EXPECT_EQ(shownPlanning(), saved);
    EXPECT_FALSE(page->isDataChanged());
}

TEST_F(ChildPlanning, OnlyWhatDiffersFromTheStoredValuesIsSent)
{
    struct Case
    {
        const char *name;
        std::function<void()> edit;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"a quota alone", [this] { press(1, {Qt::Key_Down}); }, {112}},
        {"the planning alone", [this] { flipCell(2, 30); }, {111}},
        {"a combo set back, a cell flipped back",
         [this] {
             press(4, {Qt::Key_Down, Qt::Key_Up});
             flipCell(2, 30);
             flipCell(2, 30);
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Showing the child reads it anew from the service.
        model.setState(planningFamily());
        openChild(kLea);
        c.edit();
        EXPECT_EQ(page->isDataChanged(), !c.codes.empty());
        const QStringList boxes = leaveAnswering({Answer::Yes});
        EXPECT_EQ(boxes.size(), c.codes.empty() ? 0 : 1);
        EXPECT_EQ(codesFor(kLea), c.codes);
        EXPECT_EQ(container->currentTab(), int(KDChildSettings::TabCategories));
    }
}

TEST_F(ChildPlanning, ARefusedPlanningShowsOneBoxAndTheStoredPlanningAgain)
{
    openChild(kLea);
    model.addFault(111, kdsim::SimFault::False);
    press(0, {Qt::Key_Down});
    flipCell(4, 10);

    const QStringList boxes = leaveAnswering({Answer::Yes, Answer::Yes});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], common("ids_technical_problem"));
    EXPECT_EQ(codesFor(kLea), (std::vector<int>{112, 111}));
    // The quotas went through; the planning is the stored one again.
    EXPECT_EQ(model.user(kLea)->quotaMinutes[1], 180);
    EXPECT_EQ(model.user(kLea)->planning, leaPlanning());
    EXPECT_EQ(shownPlanning(), leaPlanning());
    EXPECT_EQ(combo(0)->getQuota(), 3);
    EXPECT_FALSE(page->isDataChanged());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ChildPlanning, OnlyAMondayChangeAnnouncesTheResetUntilTheNextLoad)
{
    openChild(kLea);
    EXPECT_TRUE(notice().isEmpty());
    press(1, {Qt::Key_Down});
    EXPECT_TRUE(notice().isEmpty());
    press(0, {Qt::Key_Down});
    EXPECT_EQ(notice(), common("ids_resetQuota"));
    press(0, {Qt::Key_Up}); // back to the stored value: the notice stays
    EXPECT_EQ(notice(), common("ids_resetQuota"));

    EXPECT_EQ(leaveAnswering({Answer::No}), QStringList{common("ids_completeWhenPass")});
    EXPECT_EQ(codesFor(kLea), std::vector<int>{});
    EXPECT_TRUE(notice().isEmpty());
}

// Tom's Tuesday (30 minutes) and Wednesday (25 hours) have no entry: the
// combos show unlimited, not what the previous child had, and count as
// unchanged until the parent picks an entry there.
TEST_F(ChildPlanning, QuotasTheCombosCannotShowNeitherKeepThePreviousChildsNorCountAsChanges)
{
    openChild(kLea);
    openChild(kTom);
    EXPECT_EQ(shownQuotas(), (std::array<int, 7>{10, 24, 24, 24, 24, 24, 24}));
    EXPECT_FALSE(page->isDataChanged());
    EXPECT_TRUE(leaveAnswering({Answer::Yes}).isEmpty());
    QTest::mouseClick(kdtest::child<KDPushButton>(container, "btPlanning"), Qt::LeftButton);

    press(2, {Qt::Key_Home, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}); // 5 hours
    EXPECT_TRUE(page->isDataChanged());
    model.clearLog();
    EXPECT_EQ(leaveAnswering({Answer::Yes}), QStringList{common("ids_completeWhenPass")});
    // Tuesday, left alone, keeps "under an hour" rather than turning
    // unlimited; the planning did not change.
    const QByteArray quotas = QByteArray::fromHex("06000000" // user
                                                  "0a000000"
                                                  "00000000"
                                                  "05000000" // Mon-Wed
                                                  "18000000"
                                                  "18000000"
                                                  "18000000"   // Thu-Sat
                                                  "18000000"); // Sun
    EXPECT_EQ(codesFor(kTom), std::vector<int>{112});
    EXPECT_EQ(payloadOf(model.requests(112).at(0)).toHex(), quotas.toHex());
    EXPECT_EQ(model.user(kTom)->quotaMinutes, (Minutes{1440, 600, 0, 300, 1440, 1440, 1440}));
}

} // namespace
