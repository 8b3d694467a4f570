// The container builds a tab's page when the tab is first shown: a fresh
// host has the activity page alone, and a page built later shows the child
// the others show and saves through the leave check like one built at once.
#include "ChildTestSupport.h"
#include "KDButtonToggle.h"
#include "KDChildSettings.h"
#include "KDComboBoxQuota.h"
#include "KDPushButton.h"
#include "KDRequestChangeUserName.h"
#include "KDSettingsPage.h"
#include "SimFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using childtest::Answer;
using childtest::BoxAnswers;

// Ids 1, 5 and 6 are in use in this family, which leaves 7 as the next free one.
constexpr int kAna = 5, kLeo = 6;

// Drops the seeded users so that exactly three remain. Ana's and Léo's sites differ in number,
// which lets a test tell whose data a page has loaded.
kdsim::SimState family()
{
    kdsim::SimState state = kdsim::seedState();
    state.users.clear();
    kdsim::SimUser ana = kdsim::makeUser(kAna, u"Ana", 4, 0);
    // Two sites with flag 1 and one with 0: the sites page has to list two as authorised and one
    // as blocked.
    ana.personal = {{u"a.example", 1}, {u"b.example", 1}, {u"c.example", 0}};
    ana.safeSearch = 1;
    // The array starts on Sunday, so index 1 is Monday. The combo counts in hours: 180 minutes
    // reads back as 3.
    ana.quotaMinutes[1] = 180; // Monday
    kdsim::SimUser leo = kdsim::makeUser(kLeo, u"Léo", 3, 0);
    leo.personal = {{u"leo.example", 1}};
    for (const kdsim::SimUser &user :
         {kdsim::makeUser(1, u"Parent", 7, KDUserInfo::FlagParent), ana, leo})
        state.users[user.id] = user;
    state.nextId = 7;
    return state;
}

struct TabCase
{
    const char *name;
    KDChildSettings::Tab tab;
    const char *button;
};

// The arrays showsAna, change and saveCodes in the tests below are read with the index of this
// table. A tab added or moved here needs its entry at the same position in each of them.
const TabCase kLaterTabs[] = {
    {"planning", KDChildSettings::TabPlanning, "btPlanning"},
    {"categories", KDChildSettings::TabCategories, "btCategories"},
    {"sites", KDChildSettings::TabSites, "btSites"},
    {"account", KDChildSettings::TabAccount, "btParametres"},
};

class ChildSettingsPages : public childtest::HostTest
{
protected:
    // The leading colons matter: a plain family() would find this member again and recurse without
    // end.
    kdsim::SimState family() const override { return ::family(); }

    // Opens a tab as the parent would, by its button, and checks that the click built and showed
    // the page. The checks here do not stop the test, so a missing page comes back as null and
    // callers must assert on the result before using it.
    QWidget *openTab(const TabCase &c)
    {
        QTest::mouseClick(kdtest::child<KDPushButton>(container, c.button), Qt::LeftButton);
        EXPECT_EQ(container->currentTab(), c.tab);
        EXPECT_TRUE(container->isPageBuilt(c.tab));
        QWidget *page
            = container->isPageBuilt(c.tab) ? container->page(c.tab)->pageWidget() : nullptr;
        EXPECT_TRUE(page && page->isVisible());
        return page;
    }
    // Goes through the tabs in index order, so the result is sorted whatever order the pages were
    // built in.
    std::vector<int> builtTabs() const
    {
        std::vector<int> built;
        for (int tab = 0; tab < KDChildSettings::TabCount; ++tab)
            if (container->isPageBuilt(tab))
                built.push_back(tab);
        return built;
    }
};

TEST_F(ChildSettingsPages, OnlyTheShownTabsPagesAreBuiltAndEachLoadsTheShownChild)
{
    EXPECT_EQ(builtTabs(), std::vector<int>{KDChildSettings::TabActivity});
    // Loading children builds nothing more.
    ASSERT_TRUE(host->showChild(kLeo));
    // Ana is shown last, so pages built from here on must load her. One that took Léo would list a
    // single site and fail the check below.
    ASSERT_TRUE(host->showChild(kAna));
    EXPECT_EQ(builtTabs(), std::vector<int>{KDChildSettings::TabActivity});

    // What each page shows of Ana once its tab is first shown.
    const std::function<bool(QWidget *)> showsAna[] = {
        [](QWidget *page) {
            return kdtest::child<KDComboBoxQuota>(page, "comboBoxMonday")->getQuota() == 3;
        },
        [](QWidget *page) {
            return kdtest::child<QLabel>(page, "labelStatus")->text()
                   == childtest::common("ids_authorise");
        },
        [](QWidget *page) {
            return kdtest::child<QListWidget>(page, "listWidgetListSiteAuthorise")->count() == 2
                   && kdtest::child<QListWidget>(page, "listWidgetListSiteBlock")->count() == 1;
        },
        [](QWidget *page) {
            return kdtest::child<QLineEdit>(page, "lineEditName")->text() == QStringLiteral("Ana");
        },
    };
    std::vector<int> expected{KDChildSettings::TabActivity};
    for (size_t i = 0; i < std::size(kLaterTabs); ++i) {
        const TabCase &c = kLaterTabs[i];
        SCOPED_TRACE(c.name);
        QWidget *page = openTab(c);
        ASSERT_TRUE(page);
        expected.push_back(c.tab);
        // Tabs are opened in table order while builtTabs() answers in index order, hence the sort
        // before comparing.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(builtTabs(), expected);
        EXPECT_TRUE(showsAna[i](page));
        // Filling a new page must not count as an edit, or the next tab click would meet the leave
        // check.
        EXPECT_FALSE(container->page(c.tab)->isDataChanged());
    }
}

// A change on a page built when its tab was first shown is asked about on
// leaving and saved by "Oui" as on any page.
TEST_F(ChildSettingsPages, APageBuiltOnFirstShowSavesThroughTheLeaveCheck)
{
    // The change each page takes, as the parent makes it, and the request
    // that saves it.
    const std::function<void(QWidget *)> change[] = {
        [](QWidget *page) {
            auto *monday = kdtest::child<KDComboBoxQuota>(page, "comboBoxMonday");
            // Home selects the first entry, one hour, which differs from Ana's stored three.
            QTest::keyClick(monday, Qt::Key_Home);
        },
        [](QWidget *page) {
            // Looks among the page's direct children only, so a toggle of the same name nested
            // deeper cannot be picked.
            QTest::mouseClick(
                kdtest::child<KDButtonToggle>(page, "pushButtonToggle", Qt::FindDirectChildrenOnly),
                Qt::LeftButton);
        },
        [](QWidget *page) {
            kdtest::child<QLineEdit>(page, "lineEditSiteAuthorise")->setText("d.example");
            // setText() only fills the field; Return is sent as a real key event to enter the
            // site.
            QTest::keyClick(kdtest::child<QLineEdit>(page, "lineEditSiteAuthorise"),
                            Qt::Key_Return);
        },
        [](QWidget *page) {
            auto *name = kdtest::child<QLineEdit>(page, "lineEditName");
            name->setFocus();
            QTest::keyClicks(name, "s");
        },
    };
    // Planning: a quota (111) or the grid (112).
    const std::vector<int> saveCodes[]
        = {{111, 112}, {132}, {109}, {KDRequestChangeUserName::Code}};
    for (size_t i = 0; i < std::size(kLaterTabs); ++i) {
        const TabCase &c = kLaterTabs[i];
        SCOPED_TRACE(c.name);
        // Each case starts from the original family and a new host, so neither an earlier save nor
        // an already built page carries over.
        model.setState(::family());
        openHost();
        ASSERT_TRUE(host->showChild(kAna));
        ASSERT_FALSE(container->isPageBuilt(c.tab));
        QWidget *page = openTab(c);
        ASSERT_TRUE(page);
        change[i](page);
        ASSERT_TRUE(container->page(c.tab)->isDataChanged());
        // Cleared after the edit, so that only requests made by leaving the tab are counted.
        model.clearLog();

        BoxAnswers boxes({Answer::Yes});
        QTest::mouseClick(kdtest::child<KDPushButton>(container, "btActivite"), Qt::LeftButton);
        EXPECT_EQ(boxes.messages, QStringList{childtest::common("ids_completeWhenPass")});
        EXPECT_EQ(container->currentTab(), KDChildSettings::TabActivity);
        // Adds up the requests for every code listed for the tab; where two are listed, either one
        // is enough.
        int saves = 0;
        for (int code : saveCodes[i])
            saves += model.count(code, kAna);
        EXPECT_GE(saves, 1);
        // After the save the page must agree with the stored values again, or leaving it once more
        // would ask a second time.
        EXPECT_FALSE(container->page(c.tab)->isDataChanged());
    }
}

} // namespace
