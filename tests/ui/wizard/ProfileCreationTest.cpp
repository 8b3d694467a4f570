// The profile creation wizard end to end: its walk through the steps, and the
// profile it asks the simulated service to create.
#include "ChildTestSupport.h"
#include "KDAccountCreation.h"
#include "KDChoiceProfileLevel.h"
#include "KDCreatePassword.h"
#include "KDDataManager.h"
#include "KDHome.h"
#include "KDListWidgetItem.h"
#include "KDLogLine.h"
#include "KDMonitoring.h"
#include "KDPlanningTime.h"
#include "KDProfileCreation.h"
#include "KDScreenProgress.h"
#include "KDScreenProgressDot.h"
#include "KDUCWindowsAccount.h"
#include "KdTestSupport.h"
#include "ServiceTestSupport.h"
#include "SimFixture.h"
#include "WizardTestSupport.h"

#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtEndian>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using childtest::Answer;
using childtest::BoxAnswers;
using kdsim::SimFault;
using wizardtest::Account;

// Three enabled accounts; the first is bound to the seed family's Tom, the
// other two are offered.
const std::vector<Account> kThreeAccounts = {
    {"alice", "", 1001, false},
    {"bruno", "Bruno Petit", 1002, false},
    {"chloe", "", 1003, false},
};

// One half-hour byte per slot, 07:00 to 22:00 allowed each day.
QByteArray defaultPlanningHex()
{
    // Each "00" or "01" is the hex text of one byte, so the counts are slots: 14 half hours reach
    // 07:00, 30 more reach 22:00 and 4 fill the day to 48. Seven days give 336 bytes, or 672 hex
    // digits.
    const QByteArray day = QByteArray("00").repeated(14) + QByteArray("01").repeated(30)
                           + QByteArray("00").repeated(4);
    return day.repeated(7);
}

// The request's payload after its 152-byte header.
QByteArray payload(const kdsim::SimRequest &request)
{
    // Offsets used by the tests count from here: rid at 0, name length at 4, password length at 8,
    // the two texts from 12, then the level byte.
    return request.raw.mid(152);
}

// Runs the real wizard against a simulated service. The helpers act through widgets as a user
// would, then the tests read what the model received. The model, simulator and root are new for
// each test, but the data manager is a process-wide singleton, so its cache has to be emptied by
// hand.
class ProfileCreationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        childtest::prepare();
        // With no account listed the wizard opens on the name step. Tests that need the account
        // step write their own list before they build a wizard.
        wizardtest::writeAccounts(root.path(), {});
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_TRUE(kdtest::startServiceWithFamily(model, simulator, kdsim::seedState()));
    }
    void TearDown() override
    {
        // These timings outlive the fixture. Setting them here keeps the short ones of the home
        // screen test out of the next test, even when an assertion ended that test early.
        KD::testing::setHomeWorkerTimings(1500, 100);
        simulator.stop();
        data()->clientData().clear();
    }
    static KDDataManager *data() { return KDDataManager::instance(); }

    // Which of the five step screens shows, with the indicator's dots
    // ("2:4/2": step 2, four dots, the second current; "0:-": no dots).
    static std::string where(KDProfileCreation &wizard)
    {
        // Stays -1 when no step shows, so a blank wizard reads as "-1:" and cannot pass for the
        // first step.
        int shown = -1;
        // The position in this array is the number reported: 0 account, 1 name, 2 level, 3
        // planning, 4 password. It is the number of the screen, not of the dot: with an existing
        // account the level screen reads "2:2/1", screen 2 but the first of two dots.
        const QWidget *steps[] = {
            kdtest::child<KDUCWindowsAccount>(&wizard), kdtest::child<KDAccountCreation>(&wizard),
            kdtest::child<KDChoiceProfileLevel>(&wizard), kdtest::child<KDPlanningTime>(&wizard),
            kdtest::child<KDCreatePassword>(&wizard)};
        for (int i = 0; i < 5; ++i) {
            // Asks about visibility relative to the wizard, so the answer does not depend on the
            // wizard itself being on screen.
            if (steps[i]->isVisibleTo(&wizard))
                shown = shown < 0 ? i : 9; // 9: more than one shows
        }
        auto *indicator = kdtest::child<KDScreenProgress>(&wizard, "frameStepImage");
        std::string text = std::to_string(shown) + ":";
        if (!indicator->isVisibleTo(&wizard))
            return text + "-";
        // Hidden dots are skipped before counting, so total is the length of the current path and
        // current is a 1-based place among the visible dots. This relies on findChildren returning
        // the dots in display order. Current stays 0 when no dot has the current style.
        int total = 0;
        int current = 0;
        for (auto *dot : indicator->findChildren<KDScreenProgressDot *>()) {
            if (!dot->isVisibleTo(indicator))
                continue;
            ++total;
            // The current dot is orange ringed in white.
            const QString style = dot->styleSheet();
            // This compares style sheet text, spaces included: writing the same colour as
            // "rgb(232, 73, 15)" would make the current dot read as 0.
            if (style.contains(QStringLiteral("background-color: rgb(232,73,15)"))
                && style.contains(QStringLiteral("solid rgb(255,255,255)")))
                current = total;
        }
        return text + std::to_string(total) + "/" + std::to_string(current);
    }

    static QPushButton *button(KDProfileCreation &wizard, const char *name)
    {
        return kdtest::child<QPushButton>(&wizard, name);
    }
    static void next(KDProfileCreation &wizard)
    {
        // The click is handled before this returns, including any message box the step opens.
        // Answers to a box must therefore be set up before the call.
        QTest::mouseClick(button(wizard, "pushButtonNext"), Qt::LeftButton);
    }
    static void previous(KDProfileCreation &wizard)
    {
        QTest::mouseClick(button(wizard, "pushButtonPrevious"), Qt::LeftButton);
    }
    static void typeName(KDProfileCreation &wizard, const QString &name)
    {
        auto *field = kdtest::child<QLineEdit>(&wizard, "lineEditName");
        // Keys are added to the text already there, so a second name would otherwise be appended
        // to the first.
        field->clear();
        QTest::keyClicks(field, name);
    }
    static void chooseAge(KDProfileCreation &wizard, int age)
    {
        auto *years = kdtest::child<QComboBox>(&wizard, "comboBoxYearSelection");
        // The entry is found by its text, the current year less the age: in 2030 an age of 4 picks
        // "2026".
        const int row = years->findText(QString::number(QDate::currentDate().year() - age));
        // A fatal assertion leaves this helper only. The calling test is marked as failed but
        // carries on with the year unchanged.
        ASSERT_GE(row, 0) << age;
        years->setCurrentIndex(row);
    }
    static void chooseLevel(KDProfileCreation &wizard, KD::UserLevel level)
    {
        auto *levels = kdtest::child<KDCustomComboBox>(&wizard, "comboBoxProfileList");
        // Looked up by the level stored with the entry, so the wording and order of the list may
        // change without touching the tests.
        const int row = levels->findData(int(level));
        ASSERT_GE(row, 0) << int(level);
        // clickPopupRow needs the list to be open already.
        levels->showPopup();
        wizardtest::clickPopupRow(levels, row);
    }
    // The row counts the accounts offered, not those in kThreeAccounts: alice is bound already and
    // left out, so row 0 is bruno, rid 1002.
    static void chooseAccount(KDProfileCreation &wizard, int row)
    {
        auto *accounts = kdtest::child<KDCustomComboBox>(&wizard, "comboBoxWindowsAccount");
        accounts->showPopup();
        wizardtest::clickPopupRow(accounts, row);
    }
    static void chooseOtherUser(KDProfileCreation &wizard)
    {
        // Without a position the click would go to the widget's centre, which can lie outside the
        // part a radio button reacts to when the widget is wider than its text. This point is near
        // the left edge.
        QTest::mouseClick(kdtest::child<QRadioButton>(&wizard, "radioButtonNo"), Qt::LeftButton, {},
                          QPoint(8, 12));
    }
    // Adds to both fields without clearing them, so a second attempt must empty the field first.
    static void typePasswords(KDProfileCreation &wizard, const QString &password,
                              const QString &confirmation)
    {
        QTest::keyClicks(kdtest::child<QLineEdit>(&wizard, "lineEditPassword"), password);
        QTest::keyClicks(kdtest::child<QLineEdit>(&wizard, "lineEditPasswordConfirm"),
                         confirmation);
    }

    // Declared first, so it exists before the model and the simulator and is destroyed after them.
    kdtest::ScopedRoot root;
    // Tests queue faults here and read back the requests received; those of type 100 ask for a
    // profile to be created.
    kdsim::SimServiceModel model;
    kdsim::ServiceSimulator simulator;
};

// Each case ends on its last step without pressing the finish button, so it can check the steps,
// the dots and the level while no creation request goes out.
TEST_F(ProfileCreationTest, StepsShownAndCountedForEachPath)
{
    // A walk is a string of moves: N Next and P Previous (each noted with
    // where the wizard then stands), n the name "Petit Chat", 4 a birth year
    // four years back, o another user, a the first account offered, c and t
    // the levels Child and Pre-teenager.
    const struct
    {
        const char *what;
        bool accounts;
        // In "aNPNN" the account is chosen once: after P returns to the account step, the next N
        // goes straight on, so the choice must survive going back. In "oNn4PNNN" the age of 4
        // suggests Child, which drops the password step, so the name screen reads "1:4/1" before
        // and "1:3/1" after.
        const char *walk;
        std::vector<std::string> trail;
        KD::UserLevel level;
    } cases[] = {
        {"no account step, the default year suggests Teenager",
         false,
         "nNNN",
         {"2:4/2", "3:4/3", "4:4/4"},
         KD::LevelTeenager},
        {"no account step, level Child makes step 3 the last",
         false,
         "nNcN",
         {"2:4/2", "3:3/3"},
         KD::LevelChild},
        {"Child, then another level, brings the password step back",
         false,
         "nNctNN",
         {"2:4/2", "3:4/3", "4:4/4"},
         KD::LevelPreTeenager},
        {"account step, another user",
         true,
         "oNnNNN",
         {"1:4/1", "2:4/2", "3:4/3", "4:4/4"},
         KD::LevelTeenager},
        {"account step, an existing account skips the name and the password",
         true,
         "aNPNN",
         {"2:2/1", "0:-", "2:2/1", "3:2/2"},
         KD::LevelTeenager},
        {"account step, an age of 4, back to the accounts and on again",
         true,
         "oNn4PNNN",
         {"1:4/1", "0:-", "1:3/1", "2:3/2", "3:3/3"},
         KD::LevelChild},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Written before the wizard is built, because the accounts decide which step it opens on.
        wizardtest::writeAccounts(root.path(),
                                  c.accounts ? kThreeAccounts : std::vector<Account>{});
        KDProfileCreation wizard;
        wizard.show();
        // The opening position is checked here because the trail starts with the first N or P.
        EXPECT_EQ(where(wizard), c.accounts ? "0:-" : "1:4/1");
        std::vector<std::string> trail;
        for (const char *move = c.walk; *move; ++move) {
            switch (*move) {
            case 'N':
                next(wizard);
                break;
            case 'P':
                previous(wizard);
                break;
            case 'n':
                typeName(wizard, "Petit Chat");
                break;
            case '4':
                chooseAge(wizard, 4);
                break;
            case 'o':
                chooseOtherUser(wizard);
                break;
            case 'a':
                chooseAccount(wizard, 0);
                break;
            case 'c':
                chooseLevel(wizard, KD::LevelChild);
                break;
            case 't':
                chooseLevel(wizard, KD::LevelPreTeenager);
                break;
            }
            // The trail holds one entry per N or P, so comparing it whole also catches a move that
            // was skipped.
            if (*move == 'N' || *move == 'P')
                trail.push_back(where(wizard));
        }
        EXPECT_EQ(trail, c.trail);
        // From here to the end of the pass this name hides the next() helper.
        QPushButton *next = button(wizard, "pushButtonNext");
        EXPECT_EQ(next->text(), childtest::common("ids_begin_create_user"));
        // The finish button looks as Next does on the other steps: the same
        // bold font, its text centred and wider than the text.
        EXPECT_TRUE(next->font().bold());
        EXPECT_EQ(next->font().pointSize(), 11);
        // A font in the style sheet would override the one set on the button, and the two checks
        // above would no longer describe what is drawn.
        EXPECT_FALSE(next->styleSheet().contains("font"));
        EXPECT_TRUE(next->styleSheet().contains("text-align:center"));
        // Measured with the button's own font, so the check follows the label if its wording
        // changes.
        EXPECT_GT(next->width(), next->fontMetrics().horizontalAdvance(next->text()));
        EXPECT_EQ(wizard.newUserInfo().level, c.level);
        EXPECT_EQ(model.count(100), 0);
    }
}

// Covers the whole path: tile, modal wizard, request bytes, then the new row on the home screen.
// The click on the tile does not return while the wizard is open, so the wizard has to be driven
// by a timer.
TEST_F(ProfileCreationTest, ANewChildFromTheHomeScreen)
{
    KD::testing::setHomeWorkerTimings(0, 20);
    KDHome home;
    home.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));

    // The wizard runs modally from the tile; it is driven from inside its
    // own event loop.
    bool driven = false;
    QTimer poll;
    // With an interval of 0 this fires on each pass of whichever event loop is running, the
    // wizard's nested one included.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *wizard = qobject_cast<KDProfileCreation *>(QApplication::activeModalWidget());
        // The first calls may come before the wizard is up. The driven flag stops a second run if
        // the timer fires again while the clicks below are still being handled.
        if (!wizard || !wizard->isVisible() || driven)
            return;
        driven = true;
        EXPECT_FALSE(home.isVisible());
        typeName(*wizard, "Petit Chat");
        // Three presses go from the name through level and planning to the password step. The
        // default year suggests Teenager, hence level 3 in the request; the fourth press finishes.
        next(*wizard);
        next(*wizard);
        next(*wizard);
        typePasswords(*wizard, "abcd", "abcd");
        next(*wizard);
    });
    poll.start(0);
    QTest::mouseClick(kdtest::child<QPushButton>(&home, "pushButtonAddUser"), Qt::LeftButton);
    poll.stop();
    // Without this, a wizard that never appeared would only show up later as a missing request.
    ASSERT_TRUE(driven);
    EXPECT_TRUE(home.isVisible());

    const auto added = model.requests(100);
    ASSERT_EQ(added.size(), 1u);
    // rid 0, name of 20 bytes, password of 8, "Petit Chat", "abcd", level 3,
    // seven unlimited quotas, the default planning. Not printed: it holds the
    // password.
    const QByteArray golden = QByteArray::fromHex("00000000"
                                                  "14000000"
                                                  "08000000"
                                                  "5000650074006900740020004300680061007400"
                                                  "6100620063006400"
                                                  "03"
                                                  "18181818181818"
                                                  + defaultPlanningHex());
    // The whole payload is compared, 12 + 20 + 8 + 1 + 7 + 336 = 384 bytes, so extra bytes at the
    // end fail too.
    EXPECT_TRUE(payload(added[0]) == golden);
    // In the seed family the next new profile gets id 7; other tests here count on the same id.
    EXPECT_EQ(model.user(7)->name, u"Petit Chat");

    // The worker's refresh puts the new child among the rows.
    auto *list = kdtest::child<QListWidget>(&home, "listWidgetUsers");
    // Reads the list afresh on each call, since rows may change while the test waits. Rows whose
    // widget is of another type are passed over.
    const auto hasRow = [list] {
        for (int i = 0; i < list->count(); ++i) {
            auto *row = qobject_cast<KDListWidgetItem *>(list->itemWidget(list->item(i)));
            if (row && row->getUserName() == QStringLiteral("Petit Chat"))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(kdtest::waitUntil(hasRow));
    home.hide();
}

// Choosing an existing account leaves two steps, level and planning, so the third Next is the
// finish. The name comes from the account's full name and no password is asked for.
TEST_F(ProfileCreationTest, AnExistingAccountIsBoundWithoutPassword)
{
    wizardtest::writeAccounts(root.path(), kThreeAccounts);
    KDProfileCreation wizard;
    QSignalSpy back(&wizard, &KDProfileCreation::closeAndBackToHome);
    wizard.show();
    chooseAccount(wizard, 0);
    next(wizard);
    next(wizard);
    next(wizard);

    const auto added = model.requests(100);
    ASSERT_EQ(added.size(), 1u);
    // rid 1002, name of 22 bytes, no password, "Bruno Petit", level 3.
    const QByteArray golden = QByteArray::fromHex("ea030000"
                                                  "16000000"
                                                  "00000000"
                                                  "420072007500"
                                                  "6e006f00200050006500740069007400"
                                                  "03");
    // Only the first 12 + 22 + 1 = 35 bytes are compared; the quotas and planning after them are
    // left out. The rid is little-endian: 1002 is 0x03ea, sent as ea 03 00 00. With no password
    // inside, the bytes may be printed on failure.
    EXPECT_EQ(payload(added[0]).left(golden.size()).toHex(), golden.toHex());
    KDUserInfo created;
    // Asks the data manager, not the model: the finish must also have brought the new profile into
    // the cache.
    ASSERT_TRUE(data()->getUserInfo(7, created));
    // Masked, so other flags may be set beside this one.
    EXPECT_EQ(created.flags & KDUserInfo::FlagBound, KDUserInfo::FlagBound);
    EXPECT_EQ(created.rid, 1002u);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(back.count(), 1);
}

// The account is valid when chosen and is then removed, or disabled, while the wizard is on its
// last step. The finish must look at the accounts again instead of trusting the earlier choice.
TEST_F(ProfileCreationTest, AnAccountGoneBeforeTheFinishCreatesNothing)
{
    const std::vector<Account> disabled
        = {kThreeAccounts[0], {"bruno", "Bruno Petit", 1002, true}, kThreeAccounts[2]};
    for (const auto &after :
         {std::vector<Account>{kThreeAccounts[0], kThreeAccounts[2]}, disabled}) {
        // Puts back the full list, which the previous pass cut down.
        wizardtest::writeAccounts(root.path(), kThreeAccounts);
        KDProfileCreation wizard;
        QSignalSpy back(&wizard, &KDProfileCreation::closeAndBackToHome);
        wizard.show();
        chooseAccount(wizard, 0);
        next(wizard);
        next(wizard);
        wizardtest::writeAccounts(root.path(), after);
        BoxAnswers boxes({Answer::Yes});
        next(wizard);
        EXPECT_EQ(boxes.messages,
                  QStringList{"Cet utilisateur windows de cet ordinateur n'existe pas !"});
        EXPECT_EQ(model.count(100), 0);
        EXPECT_FALSE(wizard.isVisible());
        EXPECT_EQ(back.count(), 1);
        // Null means no override cursor is left, so the failure path must undo any wait cursor it
        // set.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A refusal alone does not decide the outcome. The finish imports again, and the error is shown
// unless the new profile can be read back from the service. The wizard closes and returns home
// either way.
TEST_F(ProfileCreationTest, ARefusedCreationIsReportedUnlessTheServiceHasTheProfile)
{
    const QString refused = QStringLiteral("Impossible de créer un nouveau profil !");
    // Profile 4 of the seed family beside the new profile 7.
    enum Unreadable { NoneUnreadable, OtherUnreadable, NewUnreadable };
    const struct
    {
        const char *what;
        // The model holds the profile although the creation request was answered with a refusal.
        bool serviceHasIt;
        bool importFails;
        Unreadable unreadable;
        // Puts the name in the local cache only. A lookup by name that trusted old entries would
        // wrongly take this for success.
        bool staleEntry;
        QStringList messages;
    } cases[] = {
        {"refused, the re-import shows no such profile",
         false,
         false,
         NoneUnreadable,
         false,
         {refused}},
        {"refused, yet the re-import finds the profile", true, false, NoneUnreadable, false, {}},
        {"refused, and the re-import fails", false, true, NoneUnreadable, false, {refused}},
        {"refused, the profile is read back while another one cannot be read",
         true,
         false,
         OtherUnreadable,
         false,
         {}},
        {"refused, and the new profile itself cannot be read back",
         true,
         false,
         NewUnreadable,
         false,
         {refused}},
        {"refused; only an entry the service no longer lists bears the name",
         false,
         false,
         NoneUnreadable,
         true,
         {refused}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        model.setState(kdsim::seedState());
        // Removes what the last pass left, such as the stale entry 42, before the import fills the
        // cache from the reset model.
        data()->clientData().clear();
        ASSERT_TRUE(data()->importData());
        KDProfileCreation wizard;
        QSignalSpy back(&wizard, &KDProfileCreation::closeAndBackToHome);
        wizard.show();
        typeName(wizard, "Petit Chat");
        next(wizard);
        // Child has no password step, so the planning step is the last and the Next after it
        // finishes.
        chooseLevel(wizard, KD::LevelChild);
        next(wizard);

        // The faults are queued only now, so they meet the requests of the finish and not the
        // import at the start of the pass.
        model.addFault(100, SimFault::False);
        // Taken names are refused at the name step: the stale entry comes after.
        if (c.staleEntry)
            data()->clientData().setUserInfo(42, wizardtest::profile(u"Petit Chat"));
        if (c.serviceHasIt)
            model.setUser(kdsim::makeUser(7, u"Petit Chat", 1, 0));
        if (c.importFails)
            model.addFault(125, SimFault::WrongType, 4);
        // The last argument picks the profile that cannot be read: 7 is the new one, 4 another
        // member of the family.
        if (c.unreadable != NoneUnreadable)
            model.addFault(127, SimFault::WrongType, 2, c.unreadable == NewUnreadable ? 7 : 4);
        // An answer is ready even where no box is expected; in those cases the list of messages
        // must stay empty.
        BoxAnswers boxes({Answer::Yes});
        next(wizard);
        // The box comes up inside the click; nothing is left to answer.
        QApplication::processEvents();
        EXPECT_EQ(boxes.messages, c.messages);
        EXPECT_FALSE(wizard.isVisible());
        EXPECT_EQ(back.count(), 1);
        // A fault that was not used up would otherwise hit the import of the next pass.
        model.clearFaults();
    }
}

// Both ways out, the title bar's cross and the Back button, must ask the same question. No leaves
// everything as it was; Yes closes without sending a request.
TEST_F(ProfileCreationTest, ClosingAsksAndNoKeepsTheStepAndTheName)
{
    KDProfileCreation wizard;
    QSignalSpy back(&wizard, &KDProfileCreation::closeAndBackToHome);
    wizard.show();
    typeName(wizard, "Petit Chat");
    next(wizard);
    ASSERT_EQ(wizard.currentStep(), 2);

    // Escape closes a plain Qt dialog by default; here it must not get round the question.
    QTest::keyClick(&wizard, Qt::Key_Escape);
    EXPECT_TRUE(wizard.isVisible());

    {
        // The inner scope ends these answers before the second box gets its own.
        BoxAnswers boxes({Answer::No});
        auto *title = kdtest::child<KDTitleBar>(&wizard, "frameTitle");
        QTest::mouseClick(kdtest::child<QWidget>(title, "pushButtonClose"), Qt::LeftButton);
        EXPECT_EQ(boxes.messages, QStringList{"Souhaitez-vous abandonner ?"});
    }
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.currentStep(), 2);
    EXPECT_EQ(back.count(), 0);
    previous(wizard);
    EXPECT_EQ(kdtest::child<QLineEdit>(&wizard, "lineEditName")->text(), "Petit Chat");

    {
        BoxAnswers boxes({Answer::Yes});
        QTest::mouseClick(button(wizard, "pushButtonBack"), Qt::LeftButton);
        EXPECT_EQ(boxes.messages, QStringList{"Souhaitez-vous abandonner ?"});
    }
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(model.count(100), 0);
}

// The first step opens with the name field ready for typing: the letters a
// parent types go into it, not into a window without focus.
TEST_F(ProfileCreationTest, TheNameStepOpensReadyForTyping)
{
    KDProfileCreation wizard;
    wizard.show();
    // Qt gives keyboard focus only within the active window, so the focus check below needs this
    // and the wait after it.
    QApplication::setActiveWindow(&wizard);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
    ASSERT_EQ(wizard.currentStep(), 1);
    auto *name = kdtest::child<QLineEdit>(&wizard, "lineEditName");
    EXPECT_EQ(QApplication::focusWidget(), name);
    // Typed into whatever has the focus, unlike typeName, which sends keys straight to the field
    // and would hide a missing focus.
    QTest::keyClicks(QApplication::focusWidget(), "Zoe");
    EXPECT_EQ(name->text(), "Zoe");
}

TEST_F(ProfileCreationTest, ATakenNameKeepsTheNameStep)
{
    KDProfileCreation wizard;
    wizard.show();
    // "Tom" exists; the letters A to Z match whatever their case.
    typeName(wizard, "tOM");
    next(wizard);
    // The name is refused on the spot: the wizard stays where it is and no request is sent.
    EXPECT_EQ(wizard.currentStep(), 1);
    EXPECT_EQ(kdtest::child<QLabel>(&wizard, "labelLevelName")->text(),
              childtest::common("ids_nameExisted"));
    EXPECT_EQ(model.count(100), 0);
}

// The password step is filled in, then choosing Child removes it from the path. What was typed
// there must not reach the request.
TEST_F(ProfileCreationTest, APasswordOfAStepNoLongerInUseIsNotSent)
{
    for (const char *typed : {"abc", "abcd"}) {
        SCOPED_TRACE(typed);
        model.setState(kdsim::seedState());
        data()->clientData().clear();
        ASSERT_TRUE(data()->importData());
        // Drops the requests of the previous pass, whose creation would otherwise be counted with
        // this one.
        model.clearLog();
        KDProfileCreation wizard;
        wizard.show();
        typeName(wizard, "Petit Chat");
        next(wizard);
        next(wizard);
        next(wizard);
        ASSERT_EQ(wizard.currentStep(), 4);
        typePasswords(wizard, typed, typed);
        // Two presses go from step 4 back to the level step. With Child chosen, the next two go to
        // planning and then finish.
        previous(wizard);
        previous(wizard);
        chooseLevel(wizard, KD::LevelChild);
        next(wizard);
        next(wizard);

        const auto added = model.requests(100);
        ASSERT_EQ(added.size(), 1u);
        // The lengths of the name (20 bytes) and of the password (none); the
        // level byte follows both texts. A sent password is never printed.
        const QByteArray sent = payload(added[0]);
        // Bytes 4 to 11 hold both lengths, little-endian: 14000000 is 20 for the name and 00000000
        // is an empty password.
        EXPECT_EQ(sent.mid(4, 8).toHex(), QByteArray("1400000000000000"));
        // With no password the level byte is at 12 + 20 + 0 = 32. Adding the length actually sent
        // keeps the offset right even if the check above has failed.
        const int level = 12 + 20 + qFromLittleEndian<int32_t>(sent.constData() + 8);
        ASSERT_LT(level, sent.size());
        EXPECT_EQ(int(sent[level]), 1);
    }
}

// The passwords typed (a mistyped confirmation first), then neither in the
// log, the traffic recorder nor the test's own output, in UTF-8 or UTF-16LE.
TEST_F(ProfileCreationTest, PasswordsStayOutOfTheLogTheRecorderAndTheOutput)
{
    // Held in an optional so that the capture can be ended before its file is read.
    auto capture = std::make_optional<kdtest::LogCapture>();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const QStringList secrets = {QStringLiteral("Wq7-enfant"), QStringLiteral("Wq7-faute")};
    {
        // The scope destroys the wizard while the captures still run, so anything written on its
        // way out is searched as well.
        KDProfileCreation wizard;
        wizard.show();
        typeName(wizard, "Petit Chat");
        next(wizard);
        next(wizard);
        next(wizard);
        typePasswords(wizard, secrets[0], secrets[1]);
        kdtest::child<QLineEdit>(&wizard, "lineEditPasswordConfirm")->clear();
        QTest::keyClicks(kdtest::child<QLineEdit>(&wizard, "lineEditPasswordConfirm"), secrets[0]);
        next(wizard);
    }
    const QByteArray output = QByteArray::fromStdString(testing::internal::GetCapturedStdout()
                                                        + testing::internal::GetCapturedStderr());
    // The path is fetched first, as reset() destroys the object that knows it.
    const QString logPath = capture->path();
    capture.reset();
    // Shows that the creation really was sent; otherwise finding no password would prove nothing.
    // The check for an empty log below has the same purpose.
    ASSERT_EQ(model.count(100), 1);

    const QByteArray log = kdtest::readFile(logPath);
    ASSERT_FALSE(log.isEmpty());
    const QByteArray recorded = kdtest::readFile(
        QString::fromStdString(KD::Monitoring::filePath(data()->getMonitoring()->getFileName())));
    for (int i = 0; i < secrets.size(); ++i) {
        const QByteArray utf8 = secrets[i].toUtf8();
        // UTF-16 text contains zero bytes, so the length is given explicitly, two bytes per code
        // unit.
        const QByteArray utf16(reinterpret_cast<const char *>(secrets[i].utf16()),
                               secrets[i].size() * 2);
        for (const auto &place :
             {std::make_pair("log", &log), std::make_pair("recorder", &recorded),
              std::make_pair("output", &output)}) {
            // Only the index is printed, never the password.
            EXPECT_FALSE(place.second->contains(utf8))
                << "password " << i << " in the " << place.first << " (UTF-8)";
            EXPECT_FALSE(place.second->contains(utf16))
                << "password " << i << " in the " << place.first << " (UTF-16LE)";
        }
    }
}

// A press of Next that arrives while the finish's message box runs its own
// loop does nothing: one finish, one message.
TEST_F(ProfileCreationTest, NextPressedDuringTheFinishIsIgnored)
{
    // The refusal makes the finish open its message box, which is the moment this test needs.
    model.addFault(100, SimFault::False);
    KDProfileCreation wizard;
    wizard.show();
    typeName(wizard, "Petit Chat");
    next(wizard);
    chooseLevel(wizard, KD::LevelChild);
    next(wizard);

    int boxes = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<KDMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // The slot is called directly because the modal box blocks mouse input to the wizard. It
        // happens on the first box only, then Yes closes the box so that the finish can end.
        if (++boxes == 1)
            wizard.on_pushButtonNext_clicked();
        QTest::mouseClick(kdtest::child<QWidget>(box, "pushButtonYes"), Qt::LeftButton);
    });
    // Started before the click, which does not return until the box has been answered.
    poll.start(0);
    next(wizard);
    poll.stop();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(model.count(100), 1);
    EXPECT_FALSE(wizard.isVisible());
}

} // namespace
