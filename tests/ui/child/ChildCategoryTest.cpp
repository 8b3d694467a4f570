// The categories tab inside the real settings host, against the service
// simulator on loopback: the child's stored states painted on the rows, the
// SafeSearch switch by level, what a save sends (SafeSearch first, then only
// the categories whose state changed), a refused save, and the container's
// leave check with this page.
#include "ChildTestSupport.h"
#include "KDButtonToggle.h"
#include "KDCategoryGroup.h"
#include "KDCategoryItem.h"
#include "KDChildCategory.h"
#include "KDChildSettings.h"
#include "KDCommonScreen.h"
#include "KDDataManager.h"
#include "KDLanguage.h"
#include "KDMessageBox.h"
#include "KDPushButton.h"
#include "KDRequestAllowCategory.h"
#include "KDRequestSetSafeSearch.h"
#include "KDSocket.h"
#include "KDTitleBar.h"
#include "KdTestSupport.h"
#include "ServiceSimulator.h"
#include "SimFixture.h"
#include "SimServiceModel.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using childtest::Answer;
using childtest::BoxAnswers;
using childtest::common;

// Mia: pre-teenager, her level's groups locked, category 4 blocked by the
// parent, SafeSearch stored as 2 (off). Ana: adult, 9 blocked. Zoe: child 3+.
constexpr int kMia = 5, kAna = 6, kZoe = 8;

// Builds on the simulator's seed state but replaces its users with one parent and the three
// children. Tests that save call this again through model.setState, so every pass of their loops
// starts from the same stored states.
kdsim::SimState family()
{
    kdsim::SimState state = kdsim::seedState();
    state.users.clear();
    kdsim::SimUser mia = kdsim::makeUser(kMia, u"Mia", 2, 0);
    mia.normalBlock = {4};
    mia.safeSearch = 2;
    kdsim::SimUser ana = kdsim::makeUser(kAna, u"Ana", 4, 0);
    ana.normalBlock = {9};
    // The list copies mia and ana, so their blocks and SafeSearch must be set before this loop.
    for (const kdsim::SimUser &user : {kdsim::makeUser(1, u"Parent", 7, KDUserInfo::FlagParent),
                                       mia, ana, kdsim::makeUser(kZoe, u"Zoe", 1, 0)})
        state.users[user.id] = user;
    // One above the highest id used here, which is Zoe's 8.
    state.nextId = 9;
    return state;
}

// A line's state as the rows show it: blocked or allowed, locked or free.
struct LineState
{
    // Taken from the item's isActive(); locked is the opposite of its switch being enabled.
    bool allowed;
    bool locked;
    // EXPECT_EQ needs this for single states and also for whole maps of them, as when Mia's lines
    // are compared before and after reloads.
    bool operator==(const LineState &other) const
    {
        return allowed == other.allowed && locked == other.locked;
    }
};

// Lets gtest print a failed comparison in words: {false, true} comes out as "blocked+locked". It
// has to stay in the namespace of LineState to be found.
std::ostream &operator<<(std::ostream &out, const LineState &state)
{
    return out << (state.allowed ? "allowed" : "blocked") << (state.locked ? "+locked" : "");
}

class ChildCategory : public childtest::HostTest
{
protected:
    // The leading :: reaches the free function; without it the method would call itself.
    kdsim::SimState family() const override { return ::family(); }
    void hostOpened() override
    {
        page = dynamic_cast<KDChildCategory *>(container->page(KDChildSettings::TabCategories));
        ASSERT_TRUE(page);
    }
    // Shows the child and goes to the categories tab by its button. The log is cleared first, so
    // request counts taken afterwards cover this opening only. The method returns void because
    // ASSERT_ macros need it, and a failed one ends this helper, not the calling test.
    void openChild(int id)
    {
        model.clearLog();
        ASSERT_TRUE(host->showChild(uint32_t(id)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        click(kdtest::child<KDPushButton>(container, "btCategories"));
        ASSERT_TRUE(page->isVisible());
    }

    static void click(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }

    KDCategoryGroup *row(int id) const
    {
        for (KDCategoryGroup *group : page->findChildren<KDCategoryGroup *>())
            if (group->getCategoryID() == KD::CategoryID(id))
                return group;
        return nullptr;
    }
    KDCategoryItem *line(int id) const
    {
        for (KDCategoryItem *item : page->findChildren<KDCategoryItem *>())
            if (item->getCategoryID() == KD::CategoryID(id))
                return item;
        return nullptr;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. An unknown id
    // is recorded as a failure and then reads as {false, false}, the same value as a blocked, free
    // line.
    LineState stateOf(int id) const
    {
        KDCategoryItem *item = line(id);
        EXPECT_TRUE(item) << id;
        if (!item)
            return {};
        return {item->isActive(),
                !kdtest::child<KDButtonToggle>(item, "pushButtonToggle")->isEnabled()};
    }
    // Every line's state, by category id.
    std::map<int, LineState> lines() const
    {
        std::map<int, LineState> states;
        for (KDCategoryItem *item : page->findChildren<KDCategoryItem *>())
            states[int(item->getCategoryID())] = stateOf(int(item->getCategoryID()));
        return states;
    }
    // Unfolds the line's group and flips its switch as the parent would.
    void flip(int group, int id)
    {
        KDCategoryGroup *owner = row(group);
        ASSERT_TRUE(owner);
        // The expand button is clicked only while the group is folded. Categories 70 and 9 share
        // group 102, so the second flip finds it open and leaves it so.
        if (!owner->isExpanded())
            click(kdtest::child<KDButtonToggle>(owner, "buttonExpand"));
        click(kdtest::child<KDButtonToggle>(line(id), "pushButtonToggle"));
    }
    KDButtonToggle *safeSearchToggle() const
    {
        // Each line has a switch of the same object name, so the search stays with the page's
        // direct children; a recursive one could return a line's switch.
        return kdtest::child<KDButtonToggle>(page, "pushButtonToggle", Qt::FindDirectChildrenOnly);
    }
    QString safeSearchCaption() const { return kdtest::child<QLabel>(page, "labelStatus")->text(); }

    // The codes the service saw for the child, in order, and the pairs of
    // every 110.
    std::vector<int> codesFor(int id) const
    {
        std::vector<int> codes;
        // Other requests, such as the reads 126 and 131, are left out so that the result can be
        // compared as an exact sequence.
        for (const kdsim::SimRequest &request : model.requests())
            if (request.userId == id && (request.code == 110 || request.code == 132))
                codes.push_back(request.code);
        return codes;
    }
    // Decodes the last 110 with the application's own request class. The map is empty both when no
    // 110 was sent and when one was sent without pairs; codesFor tells the two apart.
    std::map<int, bool> lastPairs() const
    {
        const std::vector<kdsim::SimRequest> sent = model.requests(110);
        if (sent.empty())
            return {};
        KDRequestAllowCategory request;
        const QByteArray &raw = sent.back().raw;
        EXPECT_EQ(request.fromByteArray(raw.constData(), uint32_t(raw.size())), 0);
        std::map<int, bool> pairs;
        for (const auto &item : request.getItems())
            pairs[int(item.categoryId)] = item.allowed != 0;
        return pairs;
    }
    // Gives the state carried by the last 132, or -1 when none was sent.
    int lastSafeSearch() const
    {
        const std::vector<kdsim::SimRequest> sent = model.requests(132);
        if (sent.empty())
            return -1;
        KDRequestSetSafeSearch request;
        const QByteArray &raw = sent.back().raw;
        EXPECT_EQ(request.fromByteArray(raw.constData(), uint32_t(raw.size())), 0);
        return request.getState();
    }
    // Leaves the categories tab for the sites tab, answering the save box.
    QStringList leaveAnswering(std::vector<Answer> answers)
    {
        // The answers must be in place before the click, because a modal box holds the click until
        // it is closed.
        BoxAnswers boxes(std::move(answers));
        click(kdtest::child<KDPushButton>(container, "btSites"));
        return boxes.messages;
    }

    KDChildCategory *page = nullptr;
};

// The three children are opened one after another in the same host, so a state left over from the
// previous child would show up here too.
TEST_F(ChildCategory, OpeningAChildShowsItsStoredStatesAndTheSafeSearchSwitchByLevel)
{
    const LineState allowed{true, false}, blocked{false, false}, locked{false, true};
    struct Case
    {
        int id;
        std::map<int, LineState> lines;
        bool switchEnabled;
        const char *caption;
    };
    // The maps name sample lines only; lines not listed are not checked.
    const Case cases[] = {
        // 103, 100 and 102 are among the pre-teenager's locked groups.
        {kMia,
         {{2, locked}, {27, locked}, {7, locked}, {4, blocked}, {5, allowed}, {48, allowed}},
         false,
         "ids_block"},
        {kAna, {{2, allowed}, {7, allowed}, {9, blocked}, {48, allowed}}, true, "ids_block"},
        // A child 3+ shows every line blocked and locked, whatever is stored.
        {kZoe, {{2, locked}, {9, locked}, {48, locked}, {4, locked}}, false, "ids_block"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        openChild(c.id);
        // At least one read of each kind must come from this opening, since openChild cleared the
        // log; repeated reads are accepted.
        EXPECT_GE(model.count(126, c.id), 1);
        EXPECT_GE(model.count(131, c.id), 1);
        for (const auto &expected : c.lines)
            EXPECT_EQ(stateOf(expected.first), expected.second) << expected.first;
        EXPECT_EQ(safeSearchToggle()->isEnabled(), c.switchEnabled);
        EXPECT_EQ(safeSearchCaption(), common(c.caption));
        // Filling the rows must not count as an edit, or leaving the tab would ask about saving.
        EXPECT_FALSE(page->isDataChanged());
    }
    EXPECT_EQ(kdtest::child<QLabel>(page, "labelCustomSites")->text(),
              QStringLiteral("Catégories"));
}

// A save sends SafeSearch, then the changed pairs only; the reopened child,
// read anew from the service, shows what was saved.
// Counts the re-stylings of a page's widgets. The switches are left out:
// their look is their value.
class StyleChanges : public QObject
{
public:
    // A filter on the application sees the events of every object, so the widgets below root need
    // no filter of their own, even those created later.
    explicit StyleChanges(QWidget *root) : root(root) { qApp->installEventFilter(this); }
    ~StyleChanges() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The widget check comes first because the filter also receives events of objects that are
        // not widgets, and the static_cast is valid only after it.
        if (event->type() == QEvent::StyleChange && object->isWidgetType()
            && !qobject_cast<KDButtonToggle *>(object)
            && root->isAncestorOf(static_cast<QWidget *>(object)))
            ++count;
        // The event is only counted and goes on to its receiver.
        return false;
    }

private:
    QWidget *root;
};

// The rows keep their style sheets between loads: loading a child again,
// also after another child, restyles nothing that ends as it was.
TEST_F(ChildCategory, LoadsSetValuesAndKeepTheRowsLooks)
{
    openChild(kMia);
    const std::map<int, LineState> mia = lines();
    for (int id : {kMia, kAna}) {
        SCOPED_TRACE(id);
        // This first load may restyle rows, since it can change the child on show. The counter
        // starts after it and watches only the second, identical load.
        ASSERT_TRUE(page->loadData(uint32_t(id)));
        StyleChanges changes(page);
        ASSERT_TRUE(page->loadData(uint32_t(id)));
        EXPECT_EQ(changes.count, 0);
    }
    // Ana was loaded last, so this also checks that nothing of hers stays on Mia's rows.
    ASSERT_TRUE(page->loadData(kMia));
    EXPECT_EQ(lines(), mia);
}

TEST_F(ChildCategory, SaveSendsSafeSearchThenExactlyTheChangedPairs)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, int>> flips; // (group, category)
        std::vector<int> groupButtons;          // groups blocked whole
        std::map<int, bool> pairs;
    };
    // The expected pairs follow from Ana's stored block of 9 alone: flipping 70 blocks it, giving
    // {70, false}, while flipping 9 frees it, giving {9, true}. Blocking group 111 changes its
    // three allowed lines.
    const Case cases[] = {
        {"categories and SafeSearch", {{102, 70}, {102, 9}}, {}, {{70, false}, {9, true}}},
        {"a whole group", {}, {111}, {{13, false}, {29, false}, {33, false}}},
        {"SafeSearch only", {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case saved into the simulator, so the stored family is put back before a
        // new host reads it.
        model.setState(family());
        openHost();
        openChild(kAna);
        model.clearLog();
        // The loop variable hides the method of the same name, hence this->.
        for (const auto &flip : c.flips)
            this->flip(flip.first, flip.second);
        for (int group : c.groupButtons) {
            // The first click on a folded group only unfolds it.
            for (int i = 0; i < 2; ++i)
                click(kdtest::child<KDPushButton>(row(group), "buttonState"));
        }
        // Done in every case, so a 132 is always expected; Ana's caption goes from "ids_block" to
        // "ids_authorise".
        click(safeSearchToggle());
        EXPECT_EQ(safeSearchCaption(), common("ids_authorise"));
        EXPECT_TRUE(page->isDataChanged());

        const QStringList boxes = leaveAnswering({Answer::Yes});
        ASSERT_EQ(boxes.size(), 1);
        // The order matters, and the 110 is expected even in the last case, where it carries no
        // pairs.
        EXPECT_EQ(codesFor(kAna), (std::vector<int>{132, 110}));
        EXPECT_EQ(lastSafeSearch(), 1);
        EXPECT_EQ(lastPairs(), c.pairs);
        EXPECT_EQ(model.user(kAna)->safeSearch, 1);

        // A new host makes the checks below rest on what the service stored, not on what the old
        // page still showed.
        openHost();
        openChild(kAna);
        EXPECT_EQ(safeSearchCaption(), common("ids_authorise"));
        for (const auto &pair : c.pairs)
            EXPECT_EQ(stateOf(pair.first).allowed, pair.second) << pair.first;
        EXPECT_FALSE(page->isDataChanged());
    }
}

TEST_F(ChildCategory, ARefusedSaveShowsOneBoxAndTheStoredStateAgain)
{
    // The trace shows the size of the list, 1 or 2, which tells the two passes apart.
    for (const std::vector<int> &refused : {std::vector<int>{110}, std::vector<int>{132, 110}}) {
        SCOPED_TRACE(refused.size());
        model.setState(family());
        openHost();
        openChild(kAna);
        // Drops the faults of the previous pass, so that only those added below apply.
        model.clearFaults();
        for (int code : refused)
            model.addFault(code, kdsim::SimFault::False);
        flip(102, 70);
        model.clearLog();

        // Two boxes are expected, the save question and the error. The third answer lets a surplus
        // box be closed and counted by the size check.
        const QStringList boxes = leaveAnswering({Answer::Yes, Answer::Yes, Answer::Yes});
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[1], common("ids_technical_problem"));
        // The refused request is sent once and not tried again.
        EXPECT_EQ(model.count(110, kAna), 1);
        EXPECT_TRUE(model.user(kAna)->normalBlock.count(70) == 0);
        EXPECT_EQ(stateOf(70), (LineState{true, false}));
        EXPECT_FALSE(page->isDataChanged());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(ChildCategory, LeavingWithAChangeAndNonReloadsAndSendsNothing)
{
    openChild(kAna);
    flip(102, 70);
    click(safeSearchToggle());
    // Makes sure the edit took effect; otherwise the check after the reload would pass without
    // proving anything.
    EXPECT_FALSE(stateOf(70).allowed);
    model.clearLog();

    const QStringList boxes = leaveAnswering({Answer::No});
    EXPECT_EQ(boxes, QStringList{common("ids_completeWhenPass")});
    EXPECT_EQ(model.count(110), 0);
    EXPECT_EQ(model.count(132), 0);
    // The edit is gone: 70 is allowed again, as stored, and SafeSearch is back at "ids_block".
    EXPECT_EQ(stateOf(70), (LineState{true, false}));
    EXPECT_EQ(safeSearchCaption(), common("ids_block"));
    EXPECT_FALSE(page->isDataChanged());
}

TEST_F(ChildCategory, LeavingUnchangedAsksNothingAndAClosedBoxKeepsTheEdit)
{
    openChild(kAna);
    model.clearLog();
    // With no edit, no box may appear, so no answers are prepared.
    EXPECT_TRUE(leaveAnswering({}).isEmpty());
    EXPECT_EQ(container->currentTab(), int(KDChildSettings::TabSites));

    click(kdtest::child<KDPushButton>(container, "btCategories"));
    flip(102, 70);
    // Closing the box differs from answering No: the tab change is cancelled and 70 stays blocked
    // on screen as an unsaved change, with nothing sent.
    const QStringList boxes = leaveAnswering({Answer::Close});
    EXPECT_EQ(boxes, QStringList{common("ids_completeWhenPass")});
    EXPECT_EQ(container->currentTab(), int(KDChildSettings::TabCategories));
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(stateOf(70).allowed);
    EXPECT_TRUE(page->isDataChanged());
    EXPECT_EQ(model.count(110), 0);
    EXPECT_EQ(model.count(132), 0);
}

} // namespace
