// The settings host and the child settings container against the service
// simulator on loopback: the leave check with a small page that follows the
// page protocol, the lock and wait cursor while a page saves, closing the
// host, deleting the shown profile, and reading the shown child again after
// a fresh import.
#include "ChildTestPage.h"
#include "ChildTestSupport.h"
#include "KDChildSettings.h"
#include "KDCommonScreen.h"
#include "KDDataManager.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDMessageBox.h"
#include "KDPushButton.h"
#include "KDSettingsPage.h"
#include "KDSocket.h"
#include "KDTitleBar.h"
#include "KdPlatform.h"
#include "KdTestSupport.h"
#include "ServiceSimulator.h"
#include "SimFixture.h"
#include "SimServiceModel.h"
#include "TipsDialog.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <system_error>

namespace {

using childtest::Answer;
using childtest::BoxAnswers;
using childtest::common;

// kLogged is not part of family(); the test about deleting a logged-in child adds it, and nextId
// starts above it.
constexpr int kMia = 5, kLeo = 6, kLogged = 7;

// Mia's name holds markup to prove that the header shows it literally, and Léo is disabled so that
// the other form of the avatar is covered.
kdsim::SimState family()
{
    kdsim::SimState state = kdsim::seedState();
    state.users.clear();
    for (const kdsim::SimUser &user : {
             kdsim::makeUser(1, u"Parent", 7, KDUserInfo::FlagParent),
             kdsim::makeUser(kMia, u"<b>Mia</b>", 2, 0),
             kdsim::makeUser(kLeo, u"Léo", 3, KDUserInfo::FlagDisabled),
         })
        state.users[user.id] = user;
    state.nextId = 8;
    return state;
}

// Replaces three of the real pages with TestPage, whose flags decide what the leave check finds
// and whose event list records what the container asked of it. Tests can so drive the container
// without editing real fields.
class ChildSettings : public childtest::HostTest
{
protected:
    kdsim::SimState family() const override { return ::family(); }
    // Runs once the host is open. The pages go in before Mia is shown, so they are loaded with her
    // like real ones, and the log is cleared last so that a test counts only its own requests.
    void hostOpened() override
    {
        for (int tab : {KDChildSettings::TabPlanning, KDChildSettings::TabCategories,
                        KDChildSettings::TabAccount}) {
            auto page = std::make_unique<TestPage>();
            // The container takes ownership in setPage(), so the plain pointer has to be taken
            // before the move. It is good only as long as the container keeps that page.
            pages[tab] = page.get();
            container->setPage(tab, std::move(page));
        }
        ASSERT_TRUE(host->showChild(kMia));
        model.clearLog();
    }

    void clickTab(const char *button)
    {
        QTest::mouseClick(kdtest::child<KDPushButton>(container, button), Qt::LeftButton);
    }
    // Forgets what the pages recorded while a test was being set up. Tabs without a TestPage hold
    // null here and are skipped.
    void clearEvents()
    {
        for (TestPage *page : pages)
            if (page) {
                page->events.clear();
                page->changedAsked = 0;
            }
    }

    // Indexed by tab. The activity and sites entries stay null, since hostOpened() puts no
    // TestPage there.
    TestPage *pages[KDChildSettings::TabCount] = {};
};

TEST_F(ChildSettings, TextsAndHeaderShowTheChildAsPlainTextAndAnUnknownIdChangesNothing)
{
    auto *name = kdtest::child<QLabel>(container, "labelMemberName");
    auto *level = kdtest::child<QLabel>(container, "labelLevelName");
    auto *avatar = kdtest::child<QLabel>(container, "labelAvatar");
    EXPECT_EQ(name->text(), QStringLiteral("<b>Mia</b>"));
    // With automatic format detection the label would render the tags and show a bold Mia instead
    // of the typed name.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(level->text(), common("ids_profilePreTeenager"));
    // Mia's level 2 gives the Age9 picture. Léo below has level 3 and the disabled flag, which
    // gives Age13 in its disabled form.
    EXPECT_TRUE(avatar->styleSheet().contains(":/images/Age9.png"));
    EXPECT_EQ(pages[KDChildSettings::TabCategories]->shown, uint32_t(kMia));
    auto *close = kdtest::child<QPushButton>(kdtest::child<KDTitleBar>(host, "frameTitle"),
                                             "pushButtonClose");
    EXPECT_EQ(close->text(), QString());
    EXPECT_EQ(close->toolTip(), QStringLiteral("Fermer"));
    EXPECT_EQ(kdtest::child<QPushButton>(container, "pushButtonBack")->text(),
              QStringLiteral("Accueil"));

    ASSERT_TRUE(host->loadChildData(kLeo));
    EXPECT_EQ(level->text(), common("ids_profileTeenager"));
    EXPECT_TRUE(avatar->styleSheet().contains(":/images/Age13_Disable.png"));

    // No user has id 99. The load reports failure and leaves both the header and the pages on Léo,
    // not half switched.
    EXPECT_FALSE(host->loadChildData(99));
    EXPECT_EQ(name->text(), QStringLiteral("Léo"));
    EXPECT_EQ(pages[KDChildSettings::TabCategories]->shown, uint32_t(kLeo));
}

// A profile of a level without a header row (0, or 7 as the parent's) shows
// no avatar at all rather than the one of the child shown before it.
TEST_F(ChildSettings, LevelWithoutHeaderRowClearsThePreviousAvatar)
{
    constexpr int kOther = 8;
    auto *level = kdtest::child<QLabel>(container, "labelLevelName");
    auto *avatar = kdtest::child<QLabel>(container, "labelAvatar");
    // Both levels go through the same steps, and each pass loads Mia first so that there is an
    // avatar to clear.
    for (const int levelWithoutRow : {0, 7}) {
        kdsim::SimState state = ::family();
        state.users[kOther]
            = kdsim::makeUser(kOther, u"Sans", static_cast<uint8_t>(levelWithoutRow), 0);
        state.nextId = kOther + 1;
        model.setState(state);
        // Changing the simulator's state does not touch the data manager by itself; the import
        // brings the new profile in before the host is asked to show it.
        ASSERT_TRUE(KDDataManager::instance()->importData());
        ASSERT_TRUE(host->loadChildData(kMia));
        ASSERT_TRUE(avatar->styleSheet().contains(":/images/Age9.png"));

        // A level without a picture is no failed load: the child is still shown.
        ASSERT_TRUE(host->loadChildData(kOther)) << levelWithoutRow;
        // A label can get its picture from the style sheet or from a pixmap, so both have to be
        // empty.
        EXPECT_FALSE(avatar->styleSheet().contains(".png")) << avatar->styleSheet().toStdString();
        EXPECT_TRUE(avatar->pixmap(Qt::ReturnByValue).isNull());
        // The level text is left as it was.
        EXPECT_EQ(level->text(), common("ids_profilePreTeenager"));
    }
}

// The header's tool tip shows the name as it is, neither as markup nor with
// its characters written as entities.
TEST_F(ChildSettings, HeaderToolTipShowsTheNameAsTyped)
{
    // What a tool tip shows of its text: rich text when it looks like it.
    const auto shown = [](const QString &tip) {
        // Text that does not look rich is shown character by character, so an ampersand written as
        // an entity in a tip without tags would appear as the entity and fail the comparison.
        if (!Qt::mightBeRichText(tip))
            return tip;
        // Rich text is laid out and read back as plain text. A name with tags put in unescaped
        // would lose them here, while an escaped one comes back as typed.
        QTextDocument document;
        document.setHtml(tip);
        return document.toPlainText();
    };
    auto *name = kdtest::child<QLabel>(container, "labelMemberName");
    // The names cover a bare ampersand, real tags, an entity typed as part of the name, and a
    // letter outside ASCII.
    for (const char16_t *typed : {u"Tom & Jerry", u"<b>Mia</b>", u"a &amp; b", u"Léo"}) {
        kdsim::SimState state = ::family();
        state.users[kMia].name = typed;
        model.setState(state);
        ASSERT_TRUE(KDDataManager::instance()->importData());
        ASSERT_TRUE(host->loadChildData(kMia));
        EXPECT_EQ(shown(name->toolTip()), QString::fromStdU16String(typed));
    }
}

// Leaving the planning tab for the categories tab, by the page's state and
// the answer given in the box.
TEST_F(ChildSettings, LeaveCheckMatrix)
{
    // One row of the matrix: the state the page reports, the answers for the boxes, and what must
    // follow.
    struct Case
    {
        const char *name;
        bool changed, complete, valid;
        std::vector<Answer> answers;
        const char *message; // nullptr: no box
        bool leaves;
        QStringList events; // of the planning page
        int saves;          // SafeSearch changes the service saw
    };
    const QStringList none;
    const QStringList reload{"load"};
    // The order counts: the page is submitted first and then loaded again from what was stored.
    const QStringList save{"submit", "load"};
    // The first button saves and leaves only when the page is complete and valid; otherwise it
    // means going back to finish the entries, so the tab stays and nothing is sent. The second
    // drops the changes, reloads and leaves. Closing the box stays on the tab and touches nothing.
    const Case cases[] = {
        {"no change", false, true, true, {}, nullptr, true, none, 0},
        {"change, Oui", true, true, true, {Answer::Yes}, "ids_completeWhenPass", true, save, 1},
        {"change, Non", true, true, true, {Answer::No}, "ids_completeWhenPass", true, reload, 0},
        {"change, closed",
         true,
         true,
         true,
         {Answer::Close},
         "ids_completeWhenPass",
         false,
         none,
         0},
        {"incomplete, complete",
         true,
         false,
         true,
         {Answer::Yes},
         "ids_incompleteWhenPass",
         false,
         none,
         0},
        {"incomplete, cancel",
         true,
         false,
         true,
         {Answer::No},
         "ids_incompleteWhenPass",
         true,
         reload,
         0},
        {"incomplete, closed",
         true,
         false,
         true,
         {Answer::Close},
         "ids_incompleteWhenPass",
         false,
         none,
         0},
        {"invalid, complete",
         true,
         true,
         false,
         {Answer::Yes},
         "ids_incorrectWhenPass",
         false,
         none,
         0},
        {"invalid, cancel",
         true,
         true,
         false,
         {Answer::No},
         "ids_incorrectWhenPass",
         true,
         reload,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(host->loadChildData(kMia));
        // Every case ends on the categories tab, by its own click or by the one at the end of the
        // loop, so planning has to be opened again.
        if (container->currentTab() != KDChildSettings::TabPlanning)
            clickTab("btPlanning");
        ASSERT_EQ(container->currentTab(), KDChildSettings::TabPlanning);
        TestPage *planning = pages[KDChildSettings::TabPlanning];
        planning->changed = c.changed;
        planning->complete = c.complete;
        planning->valid = c.valid;
        // Loading the child and switching tabs also call into the pages, so the records are
        // emptied only after that, just before the click under test.
        clearEvents();
        model.clearLog();

        // Must exist before the click: the box opens and is answered while the click is still
        // being handled.
        BoxAnswers boxes(c.answers);
        clickTab("btCategories");

        EXPECT_EQ(boxes.messages, c.message ? QStringList{common(c.message)} : QStringList());
        EXPECT_EQ(container->currentTab(),
                  c.leaves ? KDChildSettings::TabCategories : KDChildSettings::TabPlanning);
        EXPECT_EQ(pages[KDChildSettings::TabCategories]->isVisible(), c.leaves);
        EXPECT_EQ(planning->isVisible(), !c.leaves);
        EXPECT_EQ(planning->events, c.events);
        // The page is asked exactly once per leave, even when it has no change and no box appears.
        EXPECT_EQ(planning->changedAsked, 1);
        EXPECT_EQ(model.count(132), c.saves);
        // No wait cursor may be left behind, whichever way the check ended.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        planning->complete = planning->valid = true;
        // A case that stayed is still on the planning tab. With the change flag off, the click
        // leaves without a box, for which no answer would be left.
        if (!c.leaves) {
            planning->changed = false;
            clickTab("btCategories");
        }
    }
}

TEST_F(ChildSettings, CurrentTabClickAsksNothingAndCompleteFocusesTheAccountFields)
{
    TestPage *account = pages[KDChildSettings::TabAccount];
    clickTab("btParametres");
    clearEvents();
    // Marked as changed, so that a leave check run by mistake for a click on the tab already shown
    // would be noticed.
    account->changed = true;
    clickTab("btParametres");
    EXPECT_EQ(account->changedAsked, 0);

    account->valid = false;
    BoxAnswers boxes({Answer::Yes});
    clickTab("btActivite");
    EXPECT_EQ(boxes.messages, QStringList{common("ids_incorrectWhenPass")});
    // Focus is the sole event: going back to correct the fields neither submits the page nor
    // reloads it, which would lose what was typed.
    EXPECT_EQ(account->events, QStringList{"focus"});
    EXPECT_EQ(container->currentTab(), KDChildSettings::TabAccount);
}

TEST_F(ChildSettings, SaveLocksTheHostUnderTheWaitCursorAndThenUnlocksIt)
{
    clickTab("btPlanning");
    TestPage *planning = pages[KDChildSettings::TabPlanning];
    planning->changed = true;
    auto *close
        = kdtest::child<QWidget>(kdtest::child<KDTitleBar>(host, "frameTitle"), "pushButtonClose");
    auto *back = kdtest::child<QWidget>(container, "pushButtonBack");
    // These start at the opposite of what is expected, so the checks fail if the page is never
    // submitted.
    bool closeEnabled = true, backEnabled = true, pageEnabled = true;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // Called while the page is being submitted, the only moment at which the lock can be seen; by
    // the time clickTab() returns it has been lifted.
    planning->duringSubmit = [&] {
        closeEnabled = close->isEnabled();
        backEnabled = back->isEnabled();
        pageEnabled = planning->isEnabled();
        // Null when no override cursor is set, in which case the arrow is recorded and the check
        // below fails.
        const QCursor *override = QApplication::overrideCursor();
        cursor = override ? override->shape() : Qt::ArrowCursor;
    };
    QSignalSpy locks(container, &KDChildSettings::lockParent);

    BoxAnswers boxes({Answer::Yes});
    clickTab("btCategories");

    EXPECT_FALSE(closeEnabled);
    EXPECT_FALSE(backEnabled);
    EXPECT_FALSE(pageEnabled);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(close->isEnabled());
    EXPECT_TRUE(back->isEnabled());
    // Exactly one lock and one unlock, in that order. A missing unlock would leave the host
    // unusable, and the assert keeps the two reads below in range.
    ASSERT_EQ(locks.size(), 2);
    EXPECT_TRUE(locks[0][0].toBool());
    EXPECT_FALSE(locks[1][0].toBool());
}

// "Oui" reloads the saved page alone (and the categories page too when an
// account save brought a new level, with its categories); "Non" reloads all.
TEST_F(ChildSettings, ASaveReloadsOnlyTheSavedPage)
{
    using Tab = KDChildSettings::Tab;
    // A row names the tab left with a change, the answer, whether the submit also brings a new
    // level, and the tabs that must then load.
    struct Case
    {
        const char *name;
        Tab saved;
        Answer answer;
        bool newLevel;
        std::vector<Tab> reloaded;
    };
    const Case cases[] = {
        {"planning, Oui",
         KDChildSettings::TabPlanning,
         Answer::Yes,
         false,
         {KDChildSettings::TabPlanning}},
        {"account, Oui",
         KDChildSettings::TabAccount,
         Answer::Yes,
         false,
         {KDChildSettings::TabAccount}},
        {"account with a new level, Oui",
         KDChildSettings::TabAccount,
         Answer::Yes,
         true,
         {KDChildSettings::TabAccount, KDChildSettings::TabCategories}},
        {"planning, Non",
         KDChildSettings::TabPlanning,
         Answer::No,
         false,
         {KDChildSettings::TabPlanning, KDChildSettings::TabCategories,
          KDChildSettings::TabAccount}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clickTab(c.saved == KDChildSettings::TabPlanning ? "btPlanning" : "btParametres");
        ASSERT_EQ(container->currentTab(), c.saved);
        TestPage *saved = pages[c.saved];
        saved->changed = true;
        // Stands in for an account save that brings a new level: Mia goes from 2 to 3 in the data
        // manager while the page is being submitted, so the container can notice the difference
        // afterwards.
        saved->duringSubmit = [&] {
            if (c.newLevel)
                KDDataManager::instance()->changeLevel(kMia, KD::UserLevel(3));
        };
        clearEvents();

        kdtest::LogCapture capture;
        const auto logCount = [&capture](const char *line) { return capture.count(line); };
        // The counts before the click serve as a base, so the comparison covers only the lines
        // this click adds.
        const int resets = logCount("Call resetData-----------");
        const int reloads = logCount("Reload the saved page-----------");
        BoxAnswers boxes({c.answer});
        clickTab("btActivite");
        ASSERT_EQ(container->currentTab(), KDChildSettings::TabActivity);
        // The log says what happened: after "Oui" only the saved page reloads.
        EXPECT_EQ(logCount("Call resetData-----------"), resets);
        EXPECT_EQ(logCount("Reload the saved page-----------"),
                  reloads + (c.answer == Answer::Yes ? 1 : 0));

        // Only the tabs with a TestPage can be checked, as the others record no events.
        for (Tab tab : {KDChildSettings::TabPlanning, KDChildSettings::TabCategories,
                        KDChildSettings::TabAccount}) {
            const bool expected
                = std::find(c.reloaded.begin(), c.reloaded.end(), tab) != c.reloaded.end();
            EXPECT_EQ(pages[tab]->events.contains("load"), expected) << tab;
        }
        // The callback refers to this round's loop variables and must not outlive them, as the
        // pages are used again in the next round.
        saved->duringSubmit = nullptr;
    }
    // The header follows the saved account.
    EXPECT_EQ(kdtest::child<QLabel>(container, "labelLevelName")->text(),
              common("ids_profileTeenager"));
}

TEST_F(ChildSettings, SaveThatBreaksOffUnlocksTheHostAndStaysOnTheTab)
{
    clickTab("btPlanning");
    TestPage *planning = pages[KDChildSettings::TabPlanning];
    planning->changed = true;
    // Throws out of the submit as a dropped connection would. The container has to catch it within
    // the click and still undo the lock and the cursor.
    planning->duringSubmit
        = [] { throw std::system_error(std::make_error_code(std::errc::connection_reset)); };
    BoxAnswers boxes({Answer::Yes});
    clickTab("btCategories");
    // The tab stays open, so the unsaved change is still in front of the parent.
    EXPECT_EQ(container->currentTab(), KDChildSettings::TabPlanning);
    EXPECT_TRUE(kdtest::child<QWidget>(container, "pushButtonBack")->isEnabled());
    EXPECT_TRUE(
        kdtest::child<QWidget>(kdtest::child<KDTitleBar>(host, "frameTitle"), "pushButtonClose")
            ->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ChildSettings, HostCloseRunsTheLeaveCheckAndSignalsOnlyWhenItCloses)
{
    // The two signals tell listeners that the host is done; a close that was called off must send
    // neither of them.
    QSignalSpy done(host.get(), &KDCommonScreen::doneEditing);
    QSignalSpy closed(host.get(), &KDCommonScreen::commonScreenClose);
    clickTab("btCategories");
    pages[KDChildSettings::TabCategories]->changed = true;
    auto *close
        = kdtest::child<QWidget>(kdtest::child<KDTitleBar>(host, "frameTitle"), "pushButtonClose");
    {
        // Closing the box calls off the closing of the host. The block ends this set of answers
        // before the next one is installed.
        BoxAnswers boxes({Answer::Close});
        QTest::mouseClick(close, Qt::LeftButton);
        ASSERT_EQ(boxes.messages.size(), 1);
        // Centred on the host, give or take the halving.
        EXPECT_LE((boxes.centres[0] - host->geometry().center()).manhattanLength(), 2);
    }
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(done.size(), 0);
    EXPECT_EQ(closed.size(), 0);

    // The host must not react to either key by closing, which would bypass its close button.
    QTest::keyClick(host.get(), Qt::Key_Escape);
    QTest::keyClick(host.get(), Qt::Key_Return);
    EXPECT_TRUE(host->isVisible());

    BoxAnswers boxes({Answer::No});
    // The back button takes the same way out as the close button: answering no drops the change,
    // closes the host, sends each signal once and saves nothing.
    QTest::mouseClick(kdtest::child<QWidget>(container, "pushButtonBack"), Qt::LeftButton);
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(model.count(132), 0);
}

TEST_F(ChildSettings, DeletingTheShownProfileClosesTheHostWithoutASaveQuestion)
{
    QSignalSpy deleted(host.get(), &KDCommonScreen::userDeleted);
    QSignalSpy closed(host.get(), &KDCommonScreen::commonScreenClose);
    clickTab("btParametres");
    // An unsaved change is pending on purpose: if the deletion went through the leave check, a
    // second box would show up.
    pages[KDChildSettings::TabAccount]->changed = true;
    {
        BoxAnswers boxes({Answer::No});
        container->deleteProfile(kMia);
        EXPECT_EQ(boxes.messages, QStringList{common("ids_confirmDeleteProfile")});
    }
    // Declining the question sends no request, and the host stays open on the child.
    EXPECT_EQ(model.count(113), 0);
    EXPECT_TRUE(host->isVisible());

    BoxAnswers boxes({Answer::Yes});
    container->deleteProfile(kMia);
    EXPECT_EQ(boxes.messages.size(), 1); // no save question follows
    EXPECT_EQ(model.count(113, kMia), 1);
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(deleted.size(), 1);
    EXPECT_EQ(closed.size(), 1);
    KDUserInfo gone;
    // The profile is gone from the data manager too, without a new import.
    EXPECT_FALSE(KDDataManager::instance()->getUserInfo(kMia, gone));
}

TEST_F(ChildSettings, RefusedDeletionKeepsTheHostOpen)
{
    QSignalSpy deleted(host.get(), &KDCommonScreen::userDeleted);
    // The simulator answers the deletion with a refusal. The request does go out, but nothing may
    // be announced or closed on the strength of it.
    model.addFault(113, kdsim::SimFault::False);
    BoxAnswers boxes({Answer::Yes});
    container->deleteProfile(kMia);
    EXPECT_EQ(model.count(113), 1);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(deleted.size(), 0);
}

// The question for a logged-in child depends on how many plain child
// profiles would remain to fall back to.
TEST_F(ChildSettings, DeletingALoggedInChildNamesWhatHappensNext)
{
    // The number of other children in the family, and the question expected for it.
    struct Case
    {
        int extraChildren;
        const char *message;
    };
    for (const Case &c :
         {Case{0, "ids_deleteUserLogIntoDefault"}, Case{1, "ids_deleteUserLogIntoOffline"}}) {
        SCOPED_TRACE(c.message);
        kdsim::SimState state = family();
        state.users[kLogged] = kdsim::makeUser(kLogged, u"Zoé", 3, KDUserInfo::FlagLogged);
        // Mia and Léo are taken out so that extraChildren alone decides how many profiles remain:
        // none leads to the default question, one to the offline question.
        state.users.erase(kMia);
        state.users.erase(kLeo);
        for (int i = 0; i < c.extraChildren; ++i)
            state.users[20 + i] = kdsim::makeUser(20 + i, u"Autre", 2, 0);
        model.setState(state);
        // Emptied first, so that the import builds the list from the new state alone.
        KDDataManager::instance()->clientData().clear();
        ASSERT_TRUE(KDDataManager::instance()->importData());
        BoxAnswers boxes({Answer::No});
        // The id is passed in, so the question can be tested for a child other than the one on
        // screen. The answer is no, as only the wording matters here.
        container->deleteProfile(kLogged);
        EXPECT_EQ(boxes.messages, QStringList{common(c.message)});
    }
}

// The pages' own signals reach the container: a return button runs the leave
// check and empties the page area, the account page's delete asks and
// deletes, and a click in the host ends an address edit on the sites page.
TEST_F(ChildSettings, PageSignalsAndHostClicksReachTheContainer)
{
    QSignalSpy deleted(host.get(), &KDCommonScreen::userDeleted);
    clickTab("btCategories");
    TestPage *categories = pages[KDChildSettings::TabCategories];
    categories->changed = true;
    {
        BoxAnswers boxes({Answer::Close});
        // Emitted from the test in place of the page's own return button. Closing the box keeps
        // the page where it is.
        emit categories->done();
        EXPECT_EQ(boxes.messages, QStringList{common("ids_completeWhenPass")});
        EXPECT_TRUE(categories->isVisible());
    }
    {
        BoxAnswers boxes({Answer::No});
        emit categories->done();
        EXPECT_FALSE(categories->isVisible());
        // The page is hidden, but its tab remains the current one.
        EXPECT_EQ(container->currentTab(), KDChildSettings::TabCategories);
    }

    // hostOpened() gives the sites tab no TestPage, so one is put in here to record the call.
    auto sites = std::make_unique<TestPage>();
    TestPage *sitesPage = sites.get();
    container->setPage(KDChildSettings::TabSites, std::move(sites));
    clickTab("btSites");
    // The click goes to the host widget itself and not to the page, which shows that the host
    // passes it on.
    QTest::mouseClick(host.get(), Qt::LeftButton, {}, QPoint(500, 600));
    EXPECT_EQ(sitesPage->events, QStringList{"endEditing"});

    BoxAnswers boxes({Answer::Yes});
    // The account page is not the one on screen; its signal is connected all the same and goes
    // through the usual question and deletion.
    emit pages[KDChildSettings::TabAccount]->deleteRequested(kMia);
    EXPECT_EQ(boxes.messages, QStringList{common("ids_confirmDeleteProfile")});
    EXPECT_EQ(model.count(113, kMia), 1);
    EXPECT_EQ(deleted.size(), 1);
}

// A host builds the page of its mode only: the child host no parent page,
// the parent host no second child page.
TEST_F(ChildSettings, AHostBuildsOnlyThePageOfItsMode)
{
    EXPECT_TRUE(host->hasChildPage());
    EXPECT_FALSE(host->hasParentPage());
    // A new host has neither page until a mode is set; mode 2 then builds the parent page alone.
    KDCommonScreen parentHost;
    EXPECT_FALSE(parentHost.hasChildPage());
    EXPECT_FALSE(parentHost.hasParentPage());
    parentHost.setMode(2);
    EXPECT_TRUE(parentHost.hasParentPage());
    EXPECT_FALSE(parentHost.hasChildPage());
}

TEST_F(ChildSettings, FreshImportReadsTheShownChildAgainOnlyWhileShown)
{
    // The shown child is read again with one request of each kind, for that child only.
    host->reimportShownChild();
    EXPECT_EQ(model.count(126, kMia), 1);
    EXPECT_EQ(model.count(131, kMia), 1);

    model.clearLog();
    // With the host hidden there is nothing to refresh, so not a single request may go out.
    host->hide();
    host->reimportShownChild();
    EXPECT_EQ(model.requests().size(), 0u);
}

TEST_F(ChildSettings, EachTabShowsItsTipsOnceAndTheActivityTabNone)
{
    // A static flag shared by all containers; it has to be on before the first tab click for the
    // tips to appear.
    KDChildSettings::tipsEnabled = true;
    // Counts the visible tips windows among all top-level widgets, since they are not looked up
    // through the container.
    auto tipsShown = [] {
        int shown = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<TipsDialog *>(widget) && widget->isVisible())
                ++shown;
        return shown;
    };
    clickTab("btPlanning");
    EXPECT_EQ(tipsShown(), 1);
    container->closeTips();
    clickTab("btActivite");
    // A second visit to planning shows nothing, even though its tips were closed in between. The
    // sites tab below still has its own first showing to come.
    clickTab("btPlanning");
    EXPECT_EQ(tipsShown(), 0);
    clickTab("btSites");
    EXPECT_EQ(tipsShown(), 1);
    // The tips are windows of their own, so closing the host has to take them down as well.
    host->close();
    EXPECT_EQ(tipsShown(), 0);
}

} // namespace
