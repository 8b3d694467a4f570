// The tray's menu, icon and tooltip by situation, its double click, its
// entries' signals and the log-out question against the service simulator.
// The menu is driven directly (offscreen), not through a notification area.
#include "KDLogLine.h"
#include "KDMessageBox.h"
#include "KDSocketClient.h"
#include "KDSystemTray.h"
#include "KdTestSupport.h"
#include "ServiceSimulator.h"
#include "ShellTestSupport.h"
#include "SimServiceModel.h"

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

// The test library finds PrintTo through the namespace of the argument's type, so it has to stand
// beside QString. A failed comparison then prints the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using shelltest::makeUser;

// Short names for the flags, so that the tables below can combine them, as in Default | Logged.
constexpr uint16_t Parent = KDUserInfo::FlagParent;
constexpr uint16_t Default = KDUserInfo::FlagDefault;
constexpr uint16_t Offline = KDUserInfo::FlagOffline;
constexpr uint16_t Bound = KDUserInfo::FlagBound;
constexpr uint16_t Logged = KDUserInfo::FlagLogged;

// One cached profile in short form, which arrangeCache() turns into a full one. The rid matters
// for bound profiles and stays 0 for the others.
struct Profile
{
    int id;
    const char16_t *name;
    int level;
    uint16_t flags;
    uint32_t rid = 0;
};

void arrangeCache(bool serviceActive, const std::vector<Profile> &profiles)
{
    KDClientData &cache = KDDataManager::instance()->clientData();
    // The cache is shared by all the tests, so profiles of an earlier case have to go first. A
    // tray that already exists must be told of the change with updateSystemTray().
    cache.clear();
    cache.setServiceStatus(serviceActive ? 1 : 0);
    for (const Profile &p : profiles)
        cache.setUserInfo(p.id, makeUser(p.name, p.level, p.flags, p.rid));
}

// Returns the texts in menu order and checks on the way that each entry can be used. A separator
// would appear as an empty text, so comparing the whole list also rules those out.
QStringList entries(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        EXPECT_TRUE(action->isEnabled() && action->isVisible()) << action->text().toStdString();
        texts << action->text();
    }
    return texts;
}

// Returns the first entry with exactly this text, or null, which the tests also use to show that
// an entry is not offered.
QAction *entry(KDSystemTray &tray, const QString &text)
{
    for (QAction *action : tray.contextMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Opens the menu and clicks the entry, as the user does.
void clickEntry(KDSystemTray &tray, const QString &text)
{
    QAction *action = entry(tray, text);
    // A failed assertion leaves this helper, not the test that called it.
    ASSERT_NE(action, nullptr) << text.toStdString();
    QMenu *menu = tray.contextMenu();
    menu->popup(QPoint(10, 10));
    // The menu has to be on screen before the click, which is aimed at the place the entry
    // occupies in it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// Answers the tray's message boxes in turn as they come up and notes what
// each one said. Yes clicks the first button (the only one of an
// information box).
class BoxAnswers
{
public:
    // Has to exist before the entry is clicked: the box opens during the click, which returns
    // after the box has closed. The timer runs in the box's own event loop and answers it from
    // there.
    explicit BoxAnswers(std::vector<bool> yes) : answers(std::move(yes))
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto *box = qobject_cast<KDMessageBox *>(QApplication::activeModalWidget());
            // A tick without a visible message box does nothing, and the next one looks again.
            // Once the answers are used up, a further box is left unanswered.
            if (!box || !box->isVisible() || answers.empty())
                return;
            kdtest::onModal(box, [&] {
                const QLabel *label = kdtest::child<QLabel>(box, "labelMain");
                // Everything is noted before the click, which closes the box.
                messages << label->text();
                plain << (label->textFormat() == Qt::PlainText);
                places << box->geometry();
                owners << box->windowHandle()->transientParent();
                const bool answer = answers.front();
                // Taken off before the click, so that the next box gets the next answer: {true,
                // true} confirms a question and then closes the information box that follows it.
                answers.erase(answers.begin());
                QTest::mouseClick(
                    kdtest::child<QPushButton>(box, answer ? "pushButtonYes" : "pushButtonNo"),
                    Qt::LeftButton);
            });
        });
        // An interval of 0 looks again each time the event loop has nothing else to do. The timer
        // is a member, so it stops when this object goes and cannot call into it afterwards.
        poll.start(0);
    }
    QStringList messages;
    // Whether the label was set to plain text, in which case markup in a profile's name shows as
    // written.
    QList<bool> plain;
    QList<QRect> places;
    // The window each box belongs to, as the window system is told; null when it belongs to none.
    QList<QWindow *> owners;

private:
    std::vector<bool> answers;
    QTimer poll;
};

// A family of the parent, the offline profile and two plain children.
const Profile parent{1, u"Parent", 7, Parent};
const Profile offline{3, u"Hors ligne", 0, Offline};
const Profile lea{5, u"Léa", 1, 0};
// The levels decide the picture: logged in, level 6 gives the Custom icon, where Léa's level 1
// gives ChildProfile.
const Profile zoe{7, u"Zoé", 6, 0};

// The RID of the account that runs the tests, as the program reads it.
uint32_t ownRid()
{
    // The RID arrives as text. A failure is recorded without leaving, since this function returns
    // a value, and text that is no number gives 0.
    std::u16string rid;
    EXPECT_TRUE(KDDataManager::instance()->checkCurrentLoggedOnWindowsAccount(rid));
    return QString::fromStdU16String(rid).toUInt();
}

// Works on a copy, so the shared constant profiles keep their flags for the other cases.
Profile logged(Profile p)
{
    p.flags |= Logged;
    return p;
}

class SystemTray : public ::testing::Test
{
protected:
    void SetUp() override { shelltest::loadShippedTexts(); }
};

TEST_F(SystemTray, MenuIconAndTooltipFollowTheSituation)
{
    const QString admin = "Ouvrir le Tutelio";
    const QString update = "Mettre à jour";
    const QStringList fixed{"Aide", "Désinstaller", "À propos..."};
    const QString active = "Tutelio Sarvolt";
    const Profile tom{6, u"Tom", 3, Bound, ownRid()};
    // Differs from tom in the RID alone. Adding 1 makes it another account's, whatever account
    // runs the tests.
    const Profile tomElsewhere{6, u"Tom", 3, Bound, ownRid() + 1};

    struct Case
    {
        const char *what;
        bool serviceActive;
        bool updateAvailable;
        std::vector<Profile> profiles;
        QStringList middle; // between the administrator (and update) entry and the fixed ones
        const char *icon;
        // An inactive service gives one fixed tooltip and leaves the middle of the menu empty even
        // with Léa logged in, while the icon still follows her profile.
        QString tooltip;
    };
    // The counted profiles leave out the offline and the default one. Parent, offline, Léa and Zoé
    // make three, so a logged-in Léa brings the entry for changing user; without Zoé there are two
    // and it is absent. The default profile's log-in names it in the tooltip, but the menu offers
    // the choice as if nobody were logged in. A profile bound to this account removes the choice
    // of user altogether.
    const Case cases[] = {
        {"service inactive",
         false,
         false,
         {parent, logged(lea), zoe},
         {},
         ":/images/ChildProfile.ico",
         "Le Tutelio Sarvolt est inactif"},
        {"service inactive, update",
         false,
         true,
         {parent, offline},
         {},
         ":/images/lock_update.ico",
         "Le Tutelio Sarvolt est inactif"},
        {"nobody logged in",
         true,
         false,
         {parent, offline, lea, zoe},
         {"Mode Parent", "Choisir un utilisateur"},
         ":/images/lock.ico",
         active},
        {"nobody logged in, parent alone",
         true,
         false,
         {parent, offline},
         {"Mode Parent"},
         ":/images/lock.ico",
         active},
        {"parent logged in",
         true,
         false,
         {logged(parent), offline, lea},
         {"Déconnecter Mode Parent", "Choisir un utilisateur"},
         ":/images/Parent.ico",
         active + " - Parent"},
        {"parent alone logged in",
         true,
         false,
         {logged(parent), offline},
         {"Déconnecter Mode Parent"},
         ":/images/Parent.ico",
         active + " - Parent"},
        {"child logged in, three counted",
         true,
         false,
         {parent, offline, logged(lea), zoe},
         {"Mode Parent", "Changer d'utilisateur", "Déconnecter Léa"},
         ":/images/ChildProfile.ico",
         active + " - Léa"},
        {"child logged in, two counted",
         true,
         false,
         {parent, offline, logged(lea)},
         {"Mode Parent", "Déconnecter Léa"},
         ":/images/ChildProfile.ico",
         active + " - Léa"},
        {"custom level, update",
         true,
         true,
         {parent, offline, lea, logged(zoe)},
         {"Mode Parent", "Changer d'utilisateur", "Déconnecter Zoé"},
         ":/images/Custom_update.ico",
         active + " - Zoé"},
        {"default profile logged in",
         true,
         false,
         {parent, {2, u"Profil par défaut", 4, Default | Logged}, lea, zoe},
         {"Mode Parent", "Choisir un utilisateur"},
         ":/images/AdultProfile.ico",
         active + " - Profil par défaut"},
        {"bound profile of this account",
         true,
         false,
         {parent, offline, lea, logged(tom)},
         {"Mode Parent"},
         ":/images/Teenager.ico",
         active + " - Tom"},
        {"bound profile of another account",
         true,
         false,
         {parent, offline, lea, logged(tomElsewhere)},
         {"Mode Parent", "Choisir un utilisateur"},
         ":/images/Teenager.ico",
         active + " - Tom"},
        // The offline profile's log-in is nobody's.
        {"no counted profile",
         true,
         false,
         {logged(offline), {2, u"Profil par défaut", 4, Default}},
         {},
         ":/images/lock.ico",
         active},
        {"offline profile logged in",
         true,
         false,
         {parent, logged(offline), lea, zoe},
         {"Mode Parent", "Choisir un utilisateur"},
         ":/images/lock.ico",
         active},
    };
    for (const Case &c : cases) {
        // The tray reads the cache when it is built, so the cache has to be ready first.
        arrangeCache(c.serviceActive, c.profiles);
        KDSystemTray tray;
        // Called only for an available update, so the other cases also check that a new tray
        // starts without one.
        if (c.updateAvailable)
            tray.setUpdateAvailable(true);
        QStringList expected{admin};
        if (c.updateAvailable)
            expected << update;
        // With an update and Zoé logged in this gives eight entries: the administrator, the
        // update, three in the middle and the three fixed ones.
        expected << c.middle << fixed;
        EXPECT_EQ(entries(tray.contextMenu()), expected) << c.what;
        EXPECT_EQ(tray.iconPath(), c.icon) << c.what;
        EXPECT_EQ(tray.icon()->toolTip(), c.tooltip) << c.what;
        EXPECT_FALSE(tray.icon()->icon().isNull()) << c.what;
    }
}

TEST_F(SystemTray, ServiceNamesShowAsWritten)
{
    // One name with both things that could be misread: tags, which rich text would swallow, and an
    // ampersand, which a menu takes for a shortcut mark.
    const Profile odd{5, u"<i>Zo&e</i>", 1, Logged};
    arrangeCache(true, {parent, offline, odd, zoe});
    KDSystemTray tray;
    // "&&" is how a menu shows one ampersand rather than a shortcut mark.
    EXPECT_NE(entry(tray, "Déconnecter <i>Zo&&e</i>"), nullptr);
    // The tooltip is read back as HTML. An unescaped name would lose its tags here and come out as
    // Zo&e.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(tray.icon()->toolTip()).toPlainText(),
              "Tutelio Sarvolt - <i>Zo&e</i>");
    // The answer is No because this fixture runs no service to log out from.
    BoxAnswers answers({false});
    clickEntry(tray, "Déconnecter <i>Zo&&e</i>");
    EXPECT_EQ(answers.messages,
              QStringList{"Souhaitez-vous déconnecter l'utilisateur \"<i>Zo&e</i>\" ?"});
    EXPECT_EQ(answers.plain, QList<bool>{true});
}

TEST_F(SystemTray, EveryIconCodeHasItsPictureAndOthersChangeNothing)
{
    arrangeCache(false, {parent});
    KDSystemTray tray;
    for (bool update : {false, true}) {
        // Set before the codes are tried, because the same code leads to another picture when an
        // update is available.
        tray.setUpdateAvailable(update);
        for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 100, 101}) {
            // Fatal, because after a refused code the path below would still belong to the code
            // before it.
            ASSERT_TRUE(tray.setTrayIcon(code)) << code;
            // Loads the picture from the path, so a name without a readable resource behind it
            // fails.
            EXPECT_FALSE(QImage(tray.iconPath()).isNull()) << tray.iconPath().toStdString();
            // Code 0 has a single picture: with an update, code 1 changes to an _update.ico name
            // while code 0 keeps its own.
            EXPECT_EQ(tray.iconPath().endsWith("_update.ico"), update && code != 0) << code;
        }
        // The path left by 101, the last accepted code, which the refused ones must not replace.
        const QString last = tray.iconPath();
        // The neighbours of the accepted ranges: -1 and 8 around 0 to 7, then 99 and 102 around
        // 100 and 101.
        for (int code : {-1, 8, 99, 102}) {
            EXPECT_FALSE(tray.setTrayIcon(code)) << code;
            EXPECT_EQ(tray.iconPath(), last) << code;
        }
    }
}

TEST_F(SystemTray, DoubleClickOpensTheChoiceOnlyWithAChildFreeToLogIn)
{
    const Profile tom{6, u"Tom", 3, Bound | Logged, ownRid()};
    struct Case
    {
        const char *what;
        bool serviceActive;
        std::vector<Profile> profiles;
        // True expects the choice after log-in, false the administrator's log-in instead.
        bool choice;
    };
    // The offline profile's log-in counts as nobody's, so Léa is free in the first case. In the
    // last she is free too, but the profile bound to this account is logged in and rules the
    // choice out.
    const Case cases[] = {
        {"a child free", true, {parent, logged(offline), lea}, true},
        {"service inactive", false, {parent, logged(offline), lea}, false},
        {"only the logged-in child", true, {parent, offline, logged(lea)}, false},
        {"bound profile logged in", true, {parent, offline, lea, tom}, false},
    };
    for (const Case &c : cases) {
        arrangeCache(c.serviceActive, c.profiles);
        KDSystemTray tray;
        QSignalSpy choice(&tray, &KDSystemTray::loginIntermediateRequested);
        QSignalSpy admin(&tray, &KDSystemTray::loginAdminRequested);
        // A single click and the request for the menu must emit neither signal, so that what is
        // counted afterwards comes from the double click.
        tray.activeTray(QSystemTrayIcon::Trigger);
        tray.activeTray(QSystemTrayIcon::Context);
        EXPECT_EQ(choice.count() + admin.count(), 0) << c.what;
        tray.activeTray(QSystemTrayIcon::DoubleClick);
        EXPECT_EQ(choice.count(), c.choice ? 1 : 0) << c.what;
        EXPECT_EQ(admin.count(), c.choice ? 0 : 1) << c.what;
    }
}

TEST_F(SystemTray, EntriesEmitTheirRequests)
{
    arrangeCache(true, {parent, offline, logged(lea), zoe, {8, u"Max", 2, 0}});
    KDSystemTray tray;
    tray.setUpdateAvailable(true);
    struct Case
    {
        QString entry;
        // Kept as text so that signals can stand in a table. A misspelt one compiles, but its spy
        // receives nothing and the count of 1 fails.
        const char *signal;
    };
    const Case cases[] = {
        {"Ouvrir le Tutelio", SIGNAL(loginAdminRequested())},
        {"Mode Parent", SIGNAL(loginParentRequested())},
        {"Changer d'utilisateur", SIGNAL(changeProfile())},
        {"Aide", SIGNAL(helpRequested())},
        {"Désinstaller", SIGNAL(doUninstall())},
        {"À propos...", SIGNAL(aboutRequested())},
    };
    for (const Case &c : cases) {
        QSignalSpy wanted(&tray, c.signal);
        // Counted beside the wanted signal: choosing an entry has to report the menu's closing
        // once as well.
        QSignalSpy menuClosed(&tray, &KDSystemTray::hideContextMenu);
        clickEntry(tray, c.entry);
        EXPECT_EQ(wanted.count(), 1) << c.entry.toStdString();
        EXPECT_EQ(menuClosed.count(), 1) << c.entry.toStdString();
    }

    // The update asks first; only yes passes it on.
    QSignalSpy updateWanted(&tray, &KDSystemTray::mettreAJourRequested);
    for (bool yes : {false, true}) {
        BoxAnswers answers({yes});
        clickEntry(tray, "Mettre à jour");
        EXPECT_EQ(answers.messages, QStringList{"Voulez-vous mettre à jour votre Tutelio ?"});
    }
    EXPECT_EQ(updateWanted.count(), 1);

    // With nobody logged in, the child log-in; the site report is never offered.
    arrangeCache(true, {parent, offline, lea, zoe});
    // Changing the cache does not rebuild the menu of a tray already in use; this call does.
    tray.updateSystemTray();
    QSignalSpy userWanted(&tray, &KDSystemTray::loginUserRequested);
    clickEntry(tray, "Choisir un utilisateur");
    EXPECT_EQ(userWanted.count(), 1);
    EXPECT_EQ(entry(tray, "Signaler un site non bloqué"), nullptr);
}

// A tray question belongs to the program's window in use and opens centred on
// it, so that a window manager keeps it above that window; with none of ours
// active it opens in the middle of the screen.
TEST_F(SystemTray, QuestionsOpenOverTheWindowInUse)
{
    arrangeCache(true, {parent, offline, logged(lea), zoe});
    KDSystemTray tray;
    tray.setUpdateAvailable(true);
    // Without a frame the outer and inner rectangles are the same. At 30, 40 with a size of 600 by
    // 400, the centre that the box must share is 329, 239.
    QWidget home(nullptr, Qt::Window | Qt::FramelessWindowHint);
    home.setGeometry(30, 40, 600, 400);
    home.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));

    // The tray takes the active window as the owner of its question.
    QApplication::setActiveWindow(&home);
    {
        // The block ends this helper's timer before the second one starts, as two at once would
        // compete for the same box.
        BoxAnswers answers({false});
        clickEntry(tray, "Mettre à jour");
        // Fatal, because reading the first place of an empty list would be invalid.
        ASSERT_EQ(answers.places.size(), 1);
        EXPECT_EQ(answers.places[0].center(), home.frameGeometry().center());
        EXPECT_EQ(answers.owners[0], home.windowHandle());
    }

    home.hide();
    // Hiding the window is followed by clearing the active one, so that no window is left for the
    // question to belong to.
    QApplication::setActiveWindow(nullptr);
    BoxAnswers answers({false});
    clickEntry(tray, "Mettre à jour");
    ASSERT_EQ(answers.places.size(), 1);
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    // One pixel in all is allowed, because centring in whole pixels has to round when the sizes do
    // not halve evenly.
    EXPECT_LE((answers.places[0].center() - middle).manhattanLength(), 1);
}

TEST_F(SystemTray, WithoutANotificationAreaItSaysSoOnceAndKeepsWorking)
{
    // The message belongs to platforms without such an area, so elsewhere there is nothing to
    // check.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this platform has a notification area";
    QTemporaryDir dir;
    const QString log = dir.filePath("UI.txt");
    {
        // The capture ends with the block, before the log is read.
        kdtest::LogCapture capture(log);
        arrangeCache(true, {parent, offline, logged(lea), zoe});
        KDSystemTray tray;
        tray.setUpdateAvailable(true);
        // Building the tray, setting the update and this refresh each give it a chance to repeat
        // the message, yet the log must hold it once.
        tray.updateSystemTray();
        QSignalSpy help(&tray, &KDSystemTray::helpRequested);
        clickEntry(tray, "Aide");
        EXPECT_EQ(help.count(), 1);
    }
    EXPECT_EQ(kdtest::readFile(log).count("No system tray available"), 1);
}

// The log-out question against the simulated service, which starts from its
// seed family: parent 1, offline 3 (logged in), Léa 5 and others.
class SystemTrayLogOut : public SystemTray
{
protected:
    void SetUp() override
    {
        // This override hides the base one, so the texts have to be loaded by calling it.
        SystemTray::SetUp();
        // Installed before the start, so that the model answers from the first request on.
        simulator.setRequestHandler(model.handler());
        ASSERT_TRUE(simulator.start());
        KDDataManager::instance()->clientData().clear();
    }
    void TearDown() override
    {
        // Checked after each log-out test, so a violation counted by the model fails it even when
        // the tray looks right.
        EXPECT_EQ(model.violations(), 0);
        // The client is a single instance that outlives the test, and so would its connection.
        KDSocketClient *client = KDSocketClient::getInstance();
        simulator.stop();
        // The next test's exchanges must find the connection down and reach
        // that test's simulator.
        EXPECT_TRUE(shelltest::waitUntil([client] { return !client->isConnected(); }));
    }

    // Logs the profile in at the service and imports the family.
    void logInAtService(int32_t id)
    {
        // Rewrites the mark of every user, so that exactly one holds it if the id exists. For id 1
        // the parent gains it and the offline profile, logged in by the seed, loses it.
        for (int32_t other : model.userIds()) {
            // A copy is changed and then handed back through setUser().
            kdsim::SimUser user = *model.user(other);
            user.flags = uint16_t(other == id ? (user.flags | Logged) : (user.flags & ~Logged));
            model.setUser(user);
        }
        KDDataManager *data = KDDataManager::instance();
        // Imported after the service has changed and before the test builds its tray, which reads
        // the cache.
        ASSERT_TRUE(data->importData());
        data->getServiceStatus();
        // Forgets the requests made so far, so that the tests count those of the log-out alone.
        model.clearLog();
    }
    // Gives 0 when nobody counts as logged in, which includes the offline profile holding the
    // mark.
    static int loggedId()
    {
        KDUserEntry entry;
        KDDataManager::instance()->getLoggedUser(entry);
        return entry.first;
    }

    kdsim::SimServiceModel model;
    kdsim::ServiceSimulator simulator;
};

TEST_F(SystemTrayLogOut, ChildLogOutLogsTheOfflineProfileIn)
{
    logInAtService(5);
    KDSystemTray tray;
    ASSERT_NE(entry(tray, "Déconnecter Léa"), nullptr);

    // No keeps the child logged in without asking the service.
    {
        BoxAnswers answers({false});
        clickEntry(tray, "Déconnecter Léa");
        EXPECT_EQ(answers.messages,
                  QStringList{"Souhaitez-vous déconnecter l'utilisateur \"Léa\" ?"});
    }
    // Nothing was sent on No, so the counts after the second click belong to the Yes.
    EXPECT_EQ(model.count(118), 0);

    BoxAnswers answers({true});
    clickEntry(tray, "Déconnecter Léa");
    EXPECT_EQ(answers.messages.size(), 1);
    EXPECT_EQ(model.count(118, 3), 1);
    // Together with the count for id 3 this shows a single request, made for the offline profile:
    // logging a child out means logging that one in.
    EXPECT_EQ(model.count(118), 1);
    EXPECT_TRUE(model.user(3)->flags & Logged);
    // The offline profile counts as nobody: the tray shows the locked shield.
    EXPECT_EQ(loggedId(), 0);
    // Nothing here asks for a refresh, so the log-out itself has to bring the menu, the icon and
    // the tooltip up to date.
    EXPECT_EQ(entry(tray, "Déconnecter Léa"), nullptr);
    EXPECT_NE(entry(tray, "Mode Parent"), nullptr);
    EXPECT_EQ(tray.iconPath(), ":/images/lock.ico");
    EXPECT_EQ(tray.icon()->toolTip(), "Tutelio Sarvolt");
}

TEST_F(SystemTrayLogOut, RefusedLogOutKeepsTheProfileAndSaysSo)
{
    logInAtService(1);
    KDSystemTray tray;
    // Added after logInAtService(), so that the log-out's own request is the one refused.
    model.addFault(118, kdsim::SimFault::False);
    // The second answer closes the box reporting the failure, whose only button counts as Yes.
    BoxAnswers answers({true, true});
    clickEntry(tray, "Déconnecter Mode Parent");
    EXPECT_EQ(answers.messages, QStringList({"Souhaitez-vous quitter le Mode Parent ?",
                                             "Impossible d'effectuer cette modification"}));
    // The request was sent for the offline profile and refused, so the parent keeps the mark and
    // the tray its Parent icon.
    EXPECT_EQ(model.count(118, 3), 1);
    EXPECT_EQ(loggedId(), 1);
    EXPECT_NE(entry(tray, "Déconnecter Mode Parent"), nullptr);
    EXPECT_EQ(tray.iconPath(), ":/images/Parent.ico");
}

TEST_F(SystemTrayLogOut, WithoutAnOfflineProfileTheLogOutFails)
{
    logInAtService(5);
    // Removed from the cache alone; the service still knows the profile. Without it the program
    // has no profile to log in instead of Léa.
    KDDataManager::instance()->clientData().deleteUser(3);
    KDSystemTray tray;
    BoxAnswers answers({true, true});
    clickEntry(tray, "Déconnecter Léa");
    // Fatal, because the next line reads the second message.
    ASSERT_EQ(answers.messages.size(), 2);
    EXPECT_EQ(answers.messages[1], "Impossible d'effectuer cette modification");
    EXPECT_EQ(loggedId(), 5);
}

} // namespace
