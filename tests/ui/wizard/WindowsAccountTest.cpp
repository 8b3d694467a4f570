/*
 * Checks the step that ties a profile to a Windows account: which accounts it offers, how many it
 * counts, and how its widgets and signals react to the mouse. Each test writes the machine's
 * accounts into a temporary root and the profiles into the shared cache, and only then builds the
 * step, which works from both. Results are read from the combo box, the getters and the recorded
 * signals.
 */
#include "ChildTestSupport.h"
#include "KDDataManager.h"
#include "KDUCWindowsAccount.h"
#include "KdTestSupport.h"
#include "WizardTestSupport.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wizardtest::Account;
using wizardtest::writeAccounts;

// Gives each entry as "text=RID", so one comparison covers the order, the displayed name and the
// account behind it.
QStringList listed(KDUCWindowsAccount &step)
{
    auto *combo = kdtest::child<KDCustomComboBox>(&step, "comboBoxWindowsAccount");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString();
    return items;
}

class WindowsAccountTest : public ::testing::Test
{
protected:
    void SetUp() override { childtest::prepare(); }
    // The data manager outlives the test, so its cached profiles are removed here.
    void TearDown() override { KDDataManager::instance()->clientData().clear(); }

    // As a member it exists before SetUp() runs and lasts until after TearDown().
    kdtest::ScopedRoot root;
};

TEST_F(WindowsAccountTest, OffersTheEnabledAccountsThatNoProfileHoldsYet)
{
    writeAccounts(root.path(), {
                                   {"alice", "Alice Martin", 1001, false},
                                   {"bob", "", 1002, false},   // bound to a profile
                                   {"carl", "", 1003, true},   // disabled
                                   {"dan_x", "", 1004, false}, // refused character
                                   {"salon", "", 1005, false}, // "Salon" exists
                                   {"elodie", "Élodie", 1006, false},
                                   {"zoe", "Zoé Abcdefghijklmnopqr", 1007, false}, // 22 characters
                                   {"lea", "", 1008, false},
                               });
    // "Bobby" holds bob's account through RID 1002 although the names differ, whereas "SALON"
    // holds no account and blocks salon by name alone.
    wizardtest::setProfiles({wizardtest::profile(u"Bobby", 1002), wizardtest::profile(u"SALON"),
                             wizardtest::profile(u"élodie")});
    KDUCWindowsAccount step;

    // Full names where there are some; an accented capital is not folded, so
    // "Élodie" differs from the profile "élodie".
    EXPECT_EQ(listed(step), (QStringList{"Alice Martin=1001", "Élodie=1006", "lea=1008"}));
    // Every enabled account counts, listed or not.
    EXPECT_EQ(step.getWindowsProfileCount(), 7);

    // What the step offers, the finish's re-check finds again.
    std::vector<std::string> rids;
    KDDataManager::instance()->listAllWindowsAccountRID(rids);
    for (const char *rid : {"1001", "1006", "1008"})
        EXPECT_NE(std::find(rids.begin(), rids.end(), rid), rids.end()) << rid;
    EXPECT_EQ(std::find(rids.begin(), rids.end(), std::string("1003")), rids.end());
}

// A bound account still counts while another is free, so two enabled accounts with one bound give
// 2. Once both are bound the count drops to 0.
TEST_F(WindowsAccountTest, TheCountDecidesWhetherTheStepIsShown)
{
    const struct
    {
        const char *what;
        std::vector<Account> accounts;
        std::vector<uint32_t> bound;
        int count;
    } cases[] = {
        {"no account", {}, {}, 0},
        {"a single enabled account", {{"alice", "", 1001, false}, {"bob", "", 1002, true}}, {}, 1},
        {"two enabled, one bound",
         {{"alice", "", 1001, false}, {"bob", "", 1002, false}},
         {1002},
         2},
        {"two enabled, both bound",
         {{"alice", "", 1001, false}, {"bob", "", 1002, false}},
         {1001, 1002},
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeAccounts(root.path(), c.accounts);
        std::vector<KDUserInfo> profiles;
        // The names only need to be distinct and unlike the logins, so that the RID alone makes
        // the match: 1001 % 26 is 13, giving "Pn", and 1002 gives "Po".
        for (uint32_t rid : c.bound)
            profiles.push_back(
                wizardtest::profile(u"P" + std::u16string(1, char16_t(u'a' + rid % 26)), rid));
        wizardtest::setProfiles(profiles);
        KDUCWindowsAccount step;
        EXPECT_EQ(step.getWindowsProfileCount(), c.count);
    }
}

TEST_F(WindowsAccountTest, ChoosingAnAccountOrAnotherUserWithTheMouse)
{
    writeAccounts(root.path(), {{"alice", "Alice Martin", 1001, false}, {"bob", "", 1002, false}});
    // Even with no children the cache holds the parent, whose RID is 0 and matches neither
    // account.
    wizardtest::setProfiles({});
    KDUCWindowsAccount step;
    step.show();
    auto *combo = kdtest::child<KDCustomComboBox>(&step, "comboBoxWindowsAccount");
    auto *select = kdtest::child<QPushButton>(&step, "pushButtonSelect");
    auto *yes = kdtest::child<QRadioButton>(&step, "radioButtonYes");
    auto *no = kdtest::child<QRadioButton>(&step, "radioButtonNo");
    std::vector<bool> nextEnabled, suggested;
    QObject::connect(&step, &KDUCWindowsAccount::enabledNextStep,
                     [&nextEnabled](bool on) { nextEnabled.push_back(on); });
    QObject::connect(&step, &KDUCWindowsAccount::suggestProfileWindows,
                     [&suggested](bool on) { suggested.push_back(on); });

    // At first: the existing user, no account yet, an invitation to pick one.
    EXPECT_TRUE(step.isExistingUserChosen());
    EXPECT_FALSE(step.isOtherUserChosen());
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(select->isVisible());
    EXPECT_EQ(select->text(), QStringLiteral("Veuillez sélectionner un utilisateur"));
    EXPECT_FALSE(step.isWindowsProfileSelected());
    QTest::mouseClick(yes, Qt::LeftButton);
    EXPECT_EQ(nextEnabled, std::vector<bool>{false});

    // The open list pushes the second choice below it, and gives it back.
    const int noY = no->y();
    QTest::mouseClick(select, Qt::LeftButton);
    ASSERT_TRUE(combo->isPopupShown());
    EXPECT_EQ(no->y(), noY + combo->view()->height());
    // Rows count from 0 in the order of the accounts file, so row 1 is bob. He has no full name,
    // which is why the step reports his login.
    wizardtest::clickPopupRow(combo, 1);
    EXPECT_FALSE(combo->isPopupShown());
    EXPECT_EQ(no->y(), noY);
    EXPECT_TRUE(step.isWindowsProfileSelected());
    EXPECT_EQ(step.getWindowsProfileName(), QStringLiteral("bob"));
    EXPECT_EQ(step.getWindowsProfileRID(), 1002u);
    EXPECT_FALSE(select->isVisible());
    EXPECT_EQ(nextEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(suggested, std::vector<bool>{true});

    QTest::mouseClick(no, Qt::LeftButton);
    EXPECT_TRUE(step.isOtherUserChosen());
    EXPECT_FALSE(combo->isVisible());
    // Another user needs no Windows account, so the next step stays enabled. Only the last value
    // is checked, leaving the number of signals open.
    EXPECT_EQ(nextEnabled.back(), true);
    EXPECT_EQ(suggested, (std::vector<bool>{true, false}));

    // Back to the existing user: the account picked before is still there.
    QTest::mouseClick(yes, Qt::LeftButton);
    EXPECT_TRUE(combo->isVisible());
    EXPECT_FALSE(select->isVisible());
    EXPECT_EQ(nextEnabled.back(), true);
    EXPECT_EQ(step.getWindowsProfileRID(), 1002u);
}

TEST_F(WindowsAccountTest, ListsMoreAccountsThanOneEnumerationReturns)
{
    // The stand-in hands out at most 100 accounts per call, as Windows does.
    std::vector<std::string> names;
    // All names are stored before any c_str() is taken. Account keeps bare pointers, and a growing
    // vector would move the strings and leave those pointers dangling.
    for (int i = 0; i < 250; ++i)
        names.push_back("user" + std::to_string(1000 + i));
    std::vector<Account> accounts;
    for (int i = 0; i < 250; ++i)
        accounts.push_back({names[size_t(i)].c_str(), "", 2000 + i, false});
    writeAccounts(root.path(), accounts);
    wizardtest::setProfiles({});
    KDUCWindowsAccount step;
    const QStringList items = listed(step);
    // At 100 accounts per call, 250 take three calls, of 100, 100 and 50. The assertion also
    // protects front() and back(), which need a non-empty list.
    ASSERT_EQ(items.size(), 250);
    EXPECT_EQ(items.front(), QStringLiteral("user1000=2000"));
    EXPECT_EQ(items.back(), QStringLiteral("user1249=2249"));
    EXPECT_EQ(step.getWindowsProfileCount(), 250);
}

} // namespace
