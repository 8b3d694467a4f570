// The parent settings against the service simulator on loopback: the home
// screen's settings button runs the host in its parent mode with three tabs
// and comes back home; the leave check saves, cancels or keeps the parent on
// a changed page; the consent switch sends its byte; update events and the
// home screen's update road reach the updater inside the page. Passwords are
// compared, never printed.
#include "ChildTestSupport.h"
#include "KDHome.h"
#include "KDLineEdit.h"
#include "KDParentConfidentiality.h"
#include "KDParentEditor.h"
#include "KDParentSettings.h"
#include "KDParentUpdater.h"
#include "KDPushButton.h"
#include "KDRequestChangeStatistic.h"
#include "KDTitleBar.h"
#include "KdTestSupport.h"
#include "SimFixture.h"
#include "TabButton.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using childtest::Answer;
using childtest::BoxAnswers;
using childtest::common;

constexpr const char *kNewPassword = "Tournesol42";

kdsim::SimState family()
{
    kdsim::SimState state = kdsim::seedState();
    state.users.clear();
    for (const kdsim::SimUser &user : {
             kdsim::makeUser(1, u"Mia", 2, 0),
             kdsim::makeUser(2, u"Parent", 7, KDUserInfo::FlagParent),
         })
        state.users[user.id] = user;
    state.nextId = 3;
    state.config.email = u"parent@example.org";
    state.config.question = u"Ville natale ?";
    state.config.allowStatistic = 1;
    return state;
}

// Pictures for a look at the screens, when KD_SHOTS_DIR names a folder.
void shot(QWidget &widget, const char *name)
{
    const QString dir = qEnvironmentVariable("KD_SHOTS_DIR");
    if (!dir.isEmpty())
        widget.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Runs `inside` once the parent settings run modally; a dialog it leaves open
// is hidden afterwards, so that a failing check cannot hold the test.
class WhileRunning
{
public:
    explicit WhileRunning(std::function<void(KDCommonScreen *)> inside) : run(std::move(inside))
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<KDCommonScreen *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll.stop();
            ran = true;
            run(dialog);
            if (dialog->isVisible())
                dialog->hide();
        });
        poll.start(0);
    }
    bool ran = false;

private:
    std::function<void(KDCommonScreen *)> run;
    QTimer poll;
};

class ParentSettings : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        childtest::prepare();
        model = std::make_unique<kdsim::SimServiceModel>();
        simulator = std::make_unique<kdsim::ServiceSimulator>();
        simulator->setRequestHandler(model->handler());
        ASSERT_TRUE(simulator->start());
        // An editor whose destructor did not wake its count-down would hang.
        KDParentEditor::setDefaultCountDownTick(std::chrono::hours(1));
        KD::testing::setHomeWorkerTimings(-1, 100);
    }
    static void TearDownTestSuite()
    {
        KD::testing::setHomeWorkerTimings(1500, 100);
        KDParentEditor::setDefaultCountDownTick(KDParentEditor::DefaultTick);
        simulator->stop();
        simulator.reset();
        model.reset();
    }

    void SetUp() override
    {
        model->setState(family());
        model->clearFaults();
        model->setEchoBroadcasts(false);
        KDDataManager::instance()->clientData().clear();
        ASSERT_TRUE(KDDataManager::instance()->importData());
        ASSERT_TRUE(KDDataManager::instance()->importConfig());
        KD::testing::resetUpdaterState();
        model->clearLog();
    }
    void TearDown() override
    {
        host.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        KDDataManager::instance()->clientData().clear();
        KD::testing::resetUpdaterState();
    }

    // A parent settings host, loaded and shown as the home screen shows it.
    KDParentSettings *openHost()
    {
        host = std::make_unique<KDCommonScreen>();
        host->setMode(2);
        host->loadParentData();
        host->show();
        model->clearLog();
        return host->parentSettings();
    }

    static TabButton *caption(KDParentSettings *page, const char *name)
    {
        return kdtest::child<TabButton>(page, QLatin1String(name));
    }
    // The caption is selected when its orange bar shows.
    static bool selected(TabButton *tab)
    {
        return kdtest::child<QLabel>(tab, QStringLiteral("labelFooter"))->isVisibleTo(tab);
    }
    static void click(TabButton *tab)
    {
        QTest::mouseClick(kdtest::child<QLabel>(tab, QStringLiteral("labelCaption")),
                          Qt::LeftButton);
    }
    static void clickClose(QWidget *dialog)
    {
        QTest::mouseClick(
            kdtest::child<QWidget>(kdtest::child<KDTitleBar>(dialog, QStringLiteral("frameTitle")),
                                   QStringLiteral("pushButtonClose")),
            Qt::LeftButton);
    }
    static void flipConsent(KDParentSettings *page)
    {
        QTest::mouseClick(kdtest::child<QPushButton>(page->confidentialityPage(),
                                                     QStringLiteral("pushButtonActivation")),
                          Qt::LeftButton);
    }
    static void typePassword(KDParentSettings *page, bool withConfirmation)
    {
        auto *password = kdtest::child<KDLineEdit>(page->editorPage(), "lineEditPassword");
        QTest::keyClicks(password, QLatin1String(kNewPassword));
        if (withConfirmation)
            QTest::keyClicks(
                kdtest::child<KDLineEdit>(page->editorPage(), "lineEditConfirmPassword"),
                QLatin1String(kNewPassword));
    }
    static QString typedPassword(KDParentSettings *page)
    {
        return kdtest::child<KDLineEdit>(page->editorPage(), "lineEditPassword")->text();
    }

    static std::unique_ptr<kdsim::SimServiceModel> model;
    static std::unique_ptr<kdsim::ServiceSimulator> simulator;
    std::unique_ptr<KDCommonScreen> host;
};

std::unique_ptr<kdsim::SimServiceModel> ParentSettings::model;
std::unique_ptr<kdsim::ServiceSimulator> ParentSettings::simulator;

// The home screen's button runs its own host in the parent mode, hides
// itself meanwhile, and the way back closes the host and shows home again.
TEST_F(ParentSettings, HomeButtonRunsTheHostWithThreeTabsAndComesBack)
{
    KDHome home;
    auto *button = kdtest::child<QPushButton>(&home, QStringLiteral("pushButtonParentSettings"));
    EXPECT_FALSE(button->isEnabled()); // no settings dialog yet
    home.buildParentSettingsHost();
    ASSERT_TRUE(button->isEnabled());
    home.show();
    QSignalSpy shown(&home, &KDHome::otherDialogShown);

    WhileRunning inside([&](KDCommonScreen *dialog) {
        model->clearLog();
        KDParentSettings *page = dialog->parentSettings();
        EXPECT_EQ(dialog->mode(), 2);
        EXPECT_TRUE(page->isVisible());
        // The parent host builds no child page; one built would stay hidden.
        EXPECT_TRUE(!dialog->hasChildPage() || !dialog->childSettings()->isVisible());
        EXPECT_FALSE(home.isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The stored consent was loaded with the page.
        EXPECT_TRUE(page->confidentialityPage()->allowed());

        const struct
        {
            const char *caption;
            const char *key;
            QWidget *page;
            const char *shot;
        } tabs[] = {
            {"widgetEditor", "ids_tabEditor", page->editorPage(), "parent-settings-account"},
            {"widgetUpdater", "ids_tabUpdater", page->updaterPage(), "parent-settings-updater"},
            {"widgetConfidentiality", "ids_tabConfidentiality", page->confidentialityPage(),
             "parent-settings-consent"},
        };
        for (int tab : {0, 1, 2, 0}) {
            click(caption(page, tabs[tab].caption));
            EXPECT_EQ(page->currentTab(), tab);
            for (const auto &each : tabs) {
                const bool current = &each == &tabs[tab];
                EXPECT_EQ(selected(caption(page, each.caption)), current) << each.caption;
                EXPECT_EQ(each.page->isVisible(), current) << each.caption;
                EXPECT_EQ(
                    kdtest::child<QLabel>(caption(page, each.caption), "labelCaption")->text(),
                    common(each.key));
            }
            shot(*dialog, tabs[tab].shot);
        }
        EXPECT_EQ(model->requests().size(), 0u); // nothing changed, nothing asked
        QTest::mouseClick(kdtest::child<QPushButton>(page, QStringLiteral("pushButtonBack")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_TRUE(inside.ran);
    auto *dialog = qobject_cast<KDCommonScreen *>(home.parentSettingsHost());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(home.isVisible());
    ASSERT_GE(shown.count(), 2);
    EXPECT_TRUE(shown.at(0).at(0).toBool());
    EXPECT_FALSE(shown.last().at(0).toBool());
}

// What the parent's answer does to a changed page, left by another tab's
// caption or by closing the host.
TEST_F(ParentSettings, LeaveCheckSavesCancelsOrStays)
{
    enum class Change { Consent, Password, PasswordOnly };
    enum class Leave { ByCaption, ByClose };
    struct Case
    {
        const char *name;
        Change change;
        Leave leave;
        Answer answer;
        const char *messageKey;
        bool left;
        int code; // the request a save sends
        int sent;
    };
    const Case cases[] = {
        {"consent, yes", Change::Consent, Leave::ByCaption, Answer::Yes, "ids_completeWhenPass",
         true, KDRequestChangeStatistic::Code, 1},
        {"consent, no", Change::Consent, Leave::ByCaption, Answer::No, "ids_completeWhenPass", true,
         KDRequestChangeStatistic::Code, 0},
        {"consent, box closed", Change::Consent, Leave::ByCaption, Answer::Close,
         "ids_completeWhenPass", false, KDRequestChangeStatistic::Code, 0},
        {"password, yes", Change::Password, Leave::ByClose, Answer::Yes, "ids_completeWhenPass",
         true, 116, 1},
        {"password, no", Change::Password, Leave::ByClose, Answer::No, "ids_completeWhenPass", true,
         116, 0},
        {"password, box closed", Change::Password, Leave::ByClose, Answer::Close,
         "ids_completeWhenPass", false, 116, 0},
        {"unconfirmed password, complete", Change::PasswordOnly, Leave::ByClose, Answer::Yes,
         "ids_incompleteWhenPass", false, 116, 0},
        {"unconfirmed password, cancel", Change::PasswordOnly, Leave::ByCaption, Answer::No,
         "ids_incompleteWhenPass", true, 116, 0},
    };
    // One host for every case, as the home screen keeps one: building a
    // host is slow under the sanitizers.
    KDParentSettings *page = openHost();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model->setState(family());
        ASSERT_TRUE(KDDataManager::instance()->importConfig());
        host->loadParentData();
        host->show();
        click(
            caption(page, c.change == Change::Consent ? "widgetConfidentiality" : "widgetEditor"));
        model->clearLog();
        if (c.change == Change::Consent) {
            flipConsent(page);
        } else {
            typePassword(page, c.change == Change::Password);
        }
        ASSERT_TRUE(page->isDataChanged());
        const int startTab = page->currentTab();
        const char *target = c.change == Change::Consent ? "widgetEditor" : "widgetUpdater";

        BoxAnswers answers({c.answer});
        if (c.leave == Leave::ByCaption)
            click(caption(page, target));
        else
            clickClose(host.get());

        ASSERT_EQ(answers.messages.size(), 1);
        EXPECT_EQ(answers.messages.front(), common(c.messageKey));
        EXPECT_EQ(model->count(c.code), c.sent);
        if (c.leave == Leave::ByClose) {
            EXPECT_EQ(host->isVisible(), !c.left);
        } else {
            EXPECT_EQ(page->currentTab() != startTab, c.left);
            EXPECT_EQ(selected(caption(page, target)), c.left);
        }
        // Left: saved or reloaded, nothing pending. Stayed: the input is kept.
        EXPECT_EQ(page->isDataChanged(), !c.left);
        if (c.change == Change::Consent) {
            // Still on only where the flip was cancelled.
            EXPECT_EQ(page->confidentialityPage()->allowed(), c.left && c.sent == 0);
            EXPECT_EQ(model->config().allowStatistic, c.sent ? 0 : 1);
        } else {
            EXPECT_EQ(typedPassword(page) == QLatin1String(kNewPassword), !c.left);
        }
        if (!c.left && c.leave == Leave::ByCaption) {
            EXPECT_TRUE(selected(caption(page, "widgetConfidentiality")));
            EXPECT_FALSE(selected(caption(page, "widgetEditor")));
            EXPECT_FALSE(selected(caption(page, "widgetUpdater")));
        }
    }
}

// Off then on: each save sends 122 whose one byte is the consent; the host's
// close button is disabled while the save runs. Flipping twice is no change.
TEST_F(ParentSettings, ConsentOffAndOnSendsItsByte)
{
    {
        // Before the first load the switch shows the refusal.
        KDParentConfidentiality fresh;
        EXPECT_FALSE(fresh.allowed());
        EXPECT_TRUE(kdtest::child<QPushButton>(&fresh, "pushButtonActivation")
                        ->styleSheet()
                        .contains(":/images/InActive.png"));
    }
    KDParentSettings *page = openHost();
    auto *closeButton
        = kdtest::child<QWidget>(kdtest::child<KDTitleBar>(host, QStringLiteral("frameTitle")),
                                 QStringLiteral("pushButtonClose"));
    click(caption(page, "widgetConfidentiality"));
    auto *switchButton = kdtest::child<QPushButton>(page->confidentialityPage(),
                                                    QStringLiteral("pushButtonActivation"));
    EXPECT_TRUE(switchButton->styleSheet().contains(":/images/Active.png"));

    flipConsent(page);
    flipConsent(page);
    EXPECT_FALSE(page->isDataChanged());
    {
        BoxAnswers answers({});
        click(caption(page, "widgetUpdater"));
        EXPECT_TRUE(answers.messages.isEmpty());
    }
    EXPECT_EQ(page->currentTab(), KDParentSettings::TabUpdater);
    click(caption(page, "widgetConfidentiality"));

    QSignalSpy locks(page, &KDParentSettings::lockParent);
    bool closeEnabledDuringSave = true;
    QObject::connect(page, &KDParentSettings::lockParent, [&](bool lock) {
        if (lock)
            closeEnabledDuringSave = closeButton->isEnabled();
    });
    for (const char expected : {'\0', '\1'}) {
        SCOPED_TRACE(int(expected));
        model->clearLog();
        flipConsent(page);
        BoxAnswers answers({Answer::Yes});
        clickClose(host.get());
        EXPECT_FALSE(host->isVisible());
        const std::vector<kdsim::SimRequest> sent = model->requests(KDRequestChangeStatistic::Code);
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent.front().raw.size(), 153);
        EXPECT_EQ(sent.front().raw.at(152), expected);
        EXPECT_EQ(page->confidentialityPage()->allowed(), expected == '\1');
        EXPECT_TRUE(switchButton->styleSheet().contains(expected ? ":/images/Active.png"
                                                                 : ":/images/InActive.png"));
        host->show();
        if (!expected)
            shot(*host, "parent-settings-consent-off");
    }
    EXPECT_FALSE(closeEnabledDuringSave);
    EXPECT_TRUE(closeButton->isEnabled());
    ASSERT_EQ(locks.count(), 4);
    EXPECT_TRUE(locks.at(0).at(0).toBool());
    EXPECT_FALSE(locks.at(1).at(0).toBool());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Update events reach the updater inside the page while it is hidden; an
// update asked for while the page runs switches to the updater tab without a
// question, and a change left pending there is not saved.
TEST_F(ParentSettings, UpdateEventsAndTheUpdateRoadReachTheUpdaterInThePage)
{
    KDHome home;
    home.buildParentSettingsHost();
    home.showCheckUpdateStatus(3, u"");
    auto *dialog = qobject_cast<KDCommonScreen *>(home.parentSettingsHost());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    KDParentSettings *page = dialog->parentSettings();
    KDParentUpdater *updater = page->updaterPage();
    auto *status = kdtest::child<QPushButton>(updater, "btChangeLogLink");
    EXPECT_EQ(status->text(), QString::fromUtf8("Pas de mise à jour disponible"));
    EXPECT_EQ(KDParentUpdater::lastStatus(), 3);
    home.show();

    // Started before the run: a timer started inside another timer's call
    // would not fire in the pop-up's loop.
    BoxAnswers answers({Answer::Yes});
    WhileRunning inside([&](KDCommonScreen *running) {
        EXPECT_EQ(running, dialog);
        click(caption(page, "widgetConfidentiality"));
        flipConsent(page);
        model->clearLog();

        // The tray's update entry while the settings run.
        home.showUpdater();
        EXPECT_EQ(QApplication::activeModalWidget(), dialog); // no question, no second run
        EXPECT_EQ(page->currentTab(), KDParentSettings::TabUpdater);
        EXPECT_TRUE(updater->isVisible());
        EXPECT_FALSE(page->confidentialityPage()->isVisible());
        EXPECT_TRUE(selected(caption(page, "widgetUpdater")));
        EXPECT_FALSE(selected(caption(page, "widgetConfidentiality")));
        EXPECT_EQ(model->count(140), 1);
        EXPECT_TRUE(KDParentUpdater::manualInstall());
        EXPECT_EQ(KDParentUpdater::lastStatus(), 1);

        home.showUpdateProgress(418, u"");
        EXPECT_EQ(status->text(), common("ids_download_start"));
        shot(*dialog, "parent-settings-downloading");
        clickClose(dialog);
    });
    QTest::mouseClick(kdtest::child<QPushButton>(&home, QStringLiteral("pushButtonParentSettings")),
                      Qt::LeftButton);

    EXPECT_TRUE(inside.ran);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(home.isVisible());
    EXPECT_EQ(answers.messages, QStringList{common("ids_completeWhenPass")});
    // Saved on the updater tab: nothing is sent, both pages read again.
    EXPECT_EQ(model->count(KDRequestChangeStatistic::Code), 0);
    EXPECT_TRUE(page->confidentialityPage()->allowed());
    EXPECT_FALSE(page->isDataChanged());
}

} // namespace
