// The home screen's rows: which profiles are listed, in which order, with
// which picture, text and status; the scroll buttons; the comparison that
// decides a rebuild; a row click that finds nothing to open.
#include "KDHome.h"
#include "KDListWidgetItem.h"
#include "KDMessageBox.h"
#include "KDPushButton.h"
#include "KDSocketClient.h"
#include "KDStyle.h"
#include "KDTitleBar.h"
#include "KDWinRegistry.h"
#include "KdTestSupport.h"
#include "ShellTestSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using shelltest::makeUser;

// Drives a real home screen with made-up families and reads the outcome from its widgets, signals
// and grabbed pixels. The fixture's show() fills the shared cache, hands the same list to the
// screen and asks for an update; rows() turns the list widget back into plain values of this type.
// The later tests go on to the update banner, to long lists whose rows get widgets on demand, and
// to the way into the parent settings. There a timer answers the message box and a small dialog
// takes the place of the settings.
struct Row
{
    int id;
    QString name;
    QString profileText;
    QString status;
    QString avatar; // the picture's style, empty without one
};

// The cache, the worker's timings and the override cursors belong to the process and not to one
// home screen. SetUp therefore brings them to a known state before a test creates its screen.
class HomeScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The worker stays idle: the tests hand the lists over themselves.
        shelltest::loadShippedTexts();
        // This must come before a KDHome is created in the test. TearDown sets the first timing to
        // 1500 again.
        KD::testing::setHomeWorkerTimings(-1, 100);
        KDDataManager::instance()->clientData().clear();
        shelltest::clearOverrideCursors();
    }
    void TearDown() override { KD::testing::setHomeWorkerTimings(1500, 100); }

    // The cache decides how many normal profiles exist; the home screen
    // shows the list it was handed.
    static void show(KDHome &home, const std::map<int, KDUserInfo> &users)
    {
        // Clearing first makes a second call replace the family. Without it a profile dropped from
        // the list would still count in the cache.
        KDClientData &cache = KDDataManager::instance()->clientData();
        cache.clear();
        for (const auto &entry : users)
            cache.setUserInfo(entry.first, entry.second);
        home.takeUserList(users, 1);
        home.updateHomeScreen();
    }

    static std::vector<Row> rows(KDHome &home)
    {
        std::vector<Row> result;
        auto *list = kdtest::child<QListWidget>(&home, "listWidgetUsers");
        for (int i = 0; i < list->count(); ++i) {
            // An item without a widget gives null here and the next line uses the pointer, so
            // rows() is meant for lists short enough that each row has its widget.
            auto *row = qobject_cast<KDListWidgetItem *>(list->itemWidget(list->item(i)));
            result.push_back({row->getProfileID(), row->getUserName(),
                              kdtest::child<QLabel>(row, "labelProfileName")->text(),
                              kdtest::child<QLabel>(row, "labelProfileStatus")->text(),
                              kdtest::child<QLabel>(row, "labelAvatar")->styleSheet()});
        }
        return result;
    }
};

TEST_F(HomeScreen, ListsNormalProfilesSortedWithoutRegardToCase)
{
    KDHome home;
    // Ids 1 to 4 each carry a flag that keeps them off the list. The ids of the others run against
    // the alphabet, carl 5, bob 6, Alice 7, so an order by id would fail. An order that minds case
    // would fail too, as it gives Alice, Zoé, bob, carl.
    show(home, {{1, makeUser(u"Parent", 7, KDUserInfo::FlagParent)},
                {2, makeUser(u"Default", 1, KDUserInfo::FlagDefault)},
                {3, makeUser(u"Offline", 1, KDUserInfo::FlagOffline)},
                {4, makeUser(u"Special", 1, KDUserInfo::FlagSpecial)},
                {5, makeUser(u"carl", 3, 0)},
                {6, makeUser(u"bob", 5, KDUserInfo::FlagLogged)},
                {7, makeUser(u"Alice", 2, KDUserInfo::FlagDisabled | KDUserInfo::FlagLogged)},
                {8, makeUser(u"Zoé", 9, 0)}});
    const std::vector<Row> shown = rows(home);
    // Fatal, because the checks below index up to shown[3].
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(home.rowCount(), 4);
    EXPECT_EQ(shown[0].name, "Alice");
    EXPECT_EQ(shown[1].name, "bob");
    EXPECT_EQ(shown[2].name, "carl");
    EXPECT_EQ(shown[3].name, "Zoé");
    EXPECT_EQ(shown[0].profileText, "Pré-adolescent");
    EXPECT_EQ(shown[1].profileText, "Enfance");
    EXPECT_EQ(shown[2].profileText, "Adolescent");
    // A level the screen does not know: listed, without picture or text.
    EXPECT_EQ(shown[3].profileText, "");
    // Level 9 is the unknown one: the profile keeps its row, but its style names no picture file.
    EXPECT_FALSE(shown[3].avatar.contains(".png"));
    // Disabled: the greyed picture of its level.
    EXPECT_TRUE(shown[0].avatar.contains(":/images/PreTeenager_Disable.png"));
    EXPECT_TRUE(shown[1].avatar.contains(":/images/6YearsOld.png"));
    EXPECT_TRUE(shown[2].avatar.contains(":/images/Teenager.png"));
    // Logged in and enabled: the current protection; disabled: no status.
    EXPECT_EQ(shown[1].status, "Protection actuelle");
    // Alice is both logged in and disabled, and disabled wins; carl is neither and has no status
    // either.
    EXPECT_EQ(shown[0].status, "");
    EXPECT_EQ(shown[2].status, "");
}

TEST_F(HomeScreen, DefaultProfileStandsInOnlyWithoutChildren)
{
    KDHome home;
    std::map<int, KDUserInfo> users = {{1, makeUser(u"Parent", 7, KDUserInfo::FlagParent)},
                                       {2, makeUser(u"Famille", 1, KDUserInfo::FlagDefault)}};
    show(home, users);
    ASSERT_EQ(rows(home).size(), 1u);
    EXPECT_EQ(rows(home)[0].id, 2);

    // The default profile stays in the list handed over, so there is still one row, but its id
    // changes from 2 to 3.
    users[3] = makeUser(u"Léa", 1, 0);
    show(home, users);
    ASSERT_EQ(rows(home).size(), 1u);
    EXPECT_EQ(rows(home)[0].id, 3);
}

TEST_F(HomeScreen, ScrollButtonsAppearFromFourRows)
{
    KDHome home;
    // isVisible() is false for any child of a hidden window. Without this the checks that the
    // buttons are hidden would prove nothing.
    home.show();
    auto *up = kdtest::child<KDPushButton>(&home, "pushButtonUp");
    auto *down = kdtest::child<KDPushButton>(&home, "pushButtonDown");
    auto *list = kdtest::child<QListWidget>(&home, "listWidgetUsers");

    std::map<int, KDUserInfo> users;
    // Ids 2 to 4 give "Enfant C", "Enfant D" and "Enfant E": three rows, one short of the number
    // that brings the buttons.
    for (int id = 2; id <= 4; ++id)
        users[id] = makeUser(u"Enfant " + std::u16string(1, char16_t(u'A' + id)), 1, 0);
    show(home, users);
    EXPECT_FALSE(up->isVisible());
    EXPECT_FALSE(down->isVisible());
    EXPECT_FALSE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());

    users[5] = makeUser(u"Enfant Z", 1, 0);
    show(home, users);
    // Layout and scroll range can settle through posted events, so these are run before the state
    // is read.
    QApplication::processEvents();
    EXPECT_TRUE(up->isVisible());
    EXPECT_TRUE(down->isVisible());
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    EXPECT_TRUE(up->styleSheet().contains("ButtonUp_Disable.png"));

    QScrollBar *bar = list->verticalScrollBar();
    // Without a range to scroll the clicks below would move nothing.
    ASSERT_GT(bar->maximum(), bar->minimum());
    QTest::mouseClick(down, Qt::LeftButton);
    // One click may already reach the end of so short a list, and then there is no middle position
    // in which both buttons are enabled.
    if (bar->value() < bar->maximum()) {
        EXPECT_TRUE(up->isEnabled());
        EXPECT_TRUE(down->isEnabled());
    }
    // Setting the bar directly shows that the buttons follow its position, whoever moved it.
    bar->setValue(bar->maximum());
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    EXPECT_TRUE(down->styleSheet().contains("ButtonDown_Disable.png"));
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_TRUE(down->isEnabled());
}

TEST_F(HomeScreen, OnlyComparedFieldsCountAsAChange)
{
    const std::map<int, KDUserInfo> base = {{2, makeUser(u"Léa", 1, 0)}};
    struct Case
    {
        const char *what;
        void (*change)(KDUserInfo &);
        bool same;
    };
    // Salt and reserved byte may differ without counting as a change. A name that differs only in
    // case does count, although the sorting ignores case.
    const Case cases[] = {
        {"nothing", [](KDUserInfo &) {}, true},
        {"salt", [](KDUserInfo &u) { u.passwordSalt = 7; }, true},
        {"reserved byte", [](KDUserInfo &u) { u.reserved3 = 1; }, true},
        {"name case", [](KDUserInfo &u) { u.setName(u"léa"); }, false},
        {"level", [](KDUserInfo &u) { u.level = static_cast<KD::UserLevel>(2); }, false},
        {"rid", [](KDUserInfo &u) { u.rid = 1001; }, false},
        {"flags", [](KDUserInfo &u) { u.flags = KDUserInfo::FlagLogged; }, false},
        {"password kind", [](KDUserInfo &u) { u.passwordType = 1; }, false},
        {"password hash", [](KDUserInfo &u) { u.setPasswordHash(u"ab"); }, false},
    };
    for (const Case &c : cases) {
        // The change is made to a copy, so each case starts from the same base.
        std::map<int, KDUserInfo> other = base;
        c.change(other[2]);
        EXPECT_EQ(KD::sameUserLists(base, other), c.same) << c.what;
    }
    // The same record under another id is a change as well: the map's keys are compared along with
    // the records.
    std::map<int, KDUserInfo> renumbered = {{3, base.at(2)}};
    EXPECT_FALSE(KD::sameUserLists(base, renumbered));
    EXPECT_FALSE(KD::sameUserLists(base, {}));
}

TEST_F(HomeScreen, RowClickWithNothingToOpenLeavesTheNextClickFree)
{
    KDHome home;
    auto *list = kdtest::child<QListWidget>(&home, "listWidgetUsers");
    // Passing the list as parent adds the item to it and gives the list ownership. No widget is
    // set for it, so the click finds no profile row.
    auto *bare = new QListWidgetItem(QStringLiteral("no row"), list);
    home.itemUserClick(bare);
    EXPECT_FALSE(home.isSettingsOpen());
    // A null override cursor shows that the click left no cursor behind on the stack.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(HomeScreen, EveryWayOfClosingOnlyHidesAndTellsTheController)
{
    KDHome home;
    QSignalSpy shown(&home, &KDHome::otherDialogShown);
    home.show();
    // reject() closes the window, as the last way below shows, so Escape must not get that far.
    QTest::keyClick(&home, Qt::Key_Escape);
    EXPECT_TRUE(home.isVisible()) << "Escape does nothing";

    struct Way
    {
        const char *what;
        std::function<void(KDHome &)> close;
    };
    // QWidget::close() is not virtual: the call through the base reference passes by any close()
    // of the derived class and reaches the screen only through the close event.
    const Way ways[] = {
        {"title bar",
         [](KDHome &h) {
             QTest::mouseClick(kdtest::child<QPushButton>(
                                   kdtest::child<KDTitleBar>(&h, "frameTitle"), "pushButtonClose"),
                               Qt::LeftButton);
         }},
        {"close() through a base pointer", [](KDHome &h) { static_cast<QWidget &>(h).close(); }},
        {"window system",
         [](KDHome &h) {
             // Here the event arrives without any call to close().
             QCloseEvent event;
             QApplication::sendEvent(&h, &event);
         }},
        {"reject", [](KDHome &h) { h.reject(); }},
    };
    for (const Way &way : ways) {
        home.show();
        // Emptied after show(), so that the count covers the closing alone.
        shown.clear();
        way.close(home);
        EXPECT_FALSE(home.isVisible()) << way.what;
        ASSERT_EQ(shown.count(), 1) << way.what;
        EXPECT_FALSE(shown.at(0).at(0).toBool()) << way.what;
    }
}

namespace {

QColor paletteColor(int index)
{
    // Keeps only digits and commas: a text like "rgb(10, 20, 30)" becomes "10,20,30" and gives
    // those three channels. A missing part reads as an empty string and counts as 0.
    const QStringList parts
        = KD::paletteText(index).remove(QRegularExpression("[^0-9,]")).split(QLatin1Char(','));
    return QColor(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt());
}

} // namespace

TEST_F(HomeScreen, HoveredAndSelectedRowsShowTheListsHighlight)
{
    KDHome home;
    home.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));
    show(
        home,
        {{2, makeUser(u"Alice", 1, 0)}, {3, makeUser(u"Bob", 2, 0)}, {4, makeUser(u"Carl", 3, 0)}});
    auto *list = kdtest::child<QListWidget>(&home, "listWidgetUsers");
    const std::string highlight = paletteColor(9).name().toStdString();
    const std::string black = "#000000";
    // A free spot at the row's right end, and the avatar's corner, outside
    // its round picture.
    auto colours = [&](int row) {
        // A new picture is taken on each call, so it shows selection and hover as they are then.
        // visualItemRect() uses the viewport's coordinates, which are also those of the picture.
        const QImage picture = list->viewport()->grab().toImage();
        const QRect rect = list->visualItemRect(list->item(row));
        return std::make_pair(
            QColor(picture.pixel(rect.right() - 4, rect.top() + 40)).name().toStdString(),
            QColor(picture.pixel(rect.left() + 17, rect.top() + 6)).name().toStdString());
    };

    // Row 0 is selected while the mouse is over row 1, so one state holds all three cases:
    // selected, hovered and neither.
    list->setCurrentRow(0);
    QTest::mouseMove(list->viewport(), list->visualItemRect(list->item(1)).center());
    QApplication::processEvents();
    EXPECT_EQ(colours(0), std::make_pair(highlight, highlight)) << "selected";
    EXPECT_EQ(colours(1), std::make_pair(highlight, highlight)) << "hovered";
    EXPECT_EQ(colours(2), std::make_pair(black, black)) << "neither";
    // The rows' hand is their own: nothing is left on the override stack.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(HomeScreen, UnusableEntriesStayReadableAndGreyAllOver)
{
    KDHome home;
    home.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));

    // The disabled parent settings: gear and text in the same grey, nothing
    // left white.
    auto *settings = kdtest::child<QPushButton>(&home, "pushButtonParentSettings");
    ASSERT_FALSE(settings->isEnabled());
    const QImage button = settings->grab().toImage();
    // qGray() is a weighted mean of the channels and cannot exceed the largest one, which is what
    // value() returns. The brightest pixel may lie at most 5 above that value for palette colour
    // 7.
    int brightest = 0;
    for (int y = 0; y < button.height(); ++y) {
        for (int x = 0; x < button.width(); ++x)
            brightest = std::max(brightest, qGray(button.pixel(x, y)));
    }
    EXPECT_LE(brightest, paletteColor(7).value() + 5);
}

namespace {

// Both registry helpers below use this one path, so a test reads back the value it has set.
const std::u16string kUninstallKey
    = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rador";

// Sets "InstallMode", or removes it when value is null.
void setInstallMode(const char16_t *value)
{
    // Null removes the value only; the key itself is there afterwards. The result of the removal
    // is not looked at, so a value that was not there is fine.
    kdwin::HKEY key = nullptr;
    ASSERT_TRUE(KD::WinHelper::createRegistryKey(HKEY_LOCAL_MACHINE, kUninstallKey, key));
    if (value)
        ASSERT_TRUE(KD::WinHelper::writeRegistryString(key, u"InstallMode", value));
    else
        kdwin::RegDeleteValueW(key, u"InstallMode");
    kdwin::RegCloseKey(key);
}

std::u16string installModeText()
{
    kdwin::HKEY key = nullptr;
    // Stays empty when the key cannot be opened.
    std::u16string text;
    if (KD::WinHelper::createRegistryKey(HKEY_LOCAL_MACHINE, kUninstallKey, key)) {
        KD::WinHelper::readRegistryString(key, u"InstallMode", text);
        // The update test expects no open registry keys at the end of each case, and that count
        // would include one left open here.
        kdwin::RegCloseKey(key);
    }
    return text;
}

// The update asks the service for its download; without a service the
// attempt must not cost the connect's full wait.
void failServiceRequestsFast()
{
    KDSocket::Timeouts brief;
    brief.connectMs = 50;
    brief.receiveMs = 50;
    // Both are set because getInstance() may return a client that was made before the default
    // changed.
    KDSocket::setDefaultTimeouts(brief);
    KDSocketClient::getInstance()->setTimeouts(brief);
}

// Answers the next message box with the named button and keeps its text.
struct BoxAnswer
{
    explicit BoxAnswer(const char *button)
    {
        // The box runs its own event loop inside the click that opens it, so the answer has to be
        // arranged beforehand. A timer with interval 0 keeps looking from within that loop until a
        // KDMessageBox is the active modal widget. The function writes through this, so the object
        // must live until the box has been answered.
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [this, poll, button] {
            if (auto *box = qobject_cast<KDMessageBox *>(QApplication::activeModalWidget())) {
                // Stopped before the box is handled, so that a further timeout during the click
                // cannot answer twice. deleteLater() is needed because the timer is still inside
                // its own signal.
                poll->stop();
                poll->deleteLater();
                kdtest::onModal(box, [&] {
                    // The text is read first, since the click ends the box.
                    message = kdtest::child<QLabel>(box, "labelMain")->text();
                    QTest::mouseClick(kdtest::child<QPushButton>(box, button), Qt::LeftButton);
                });
            }
        });
        poll->start(0);
    }
    QString message;
};

// Stands in for the parent settings dialog: notes how the home screen stood
// while it ran, then closes.
struct ParentHost : QDialog
{
    int runs = 0;
    // Starts with the value the test does not want: a dialog that never ran cannot pass for one
    // that saw the home screen hidden.
    bool homeVisibleDuringRun = true;
    std::function<void()> whileRunning;
    // Must be set before the dialog is shown; the timer's function uses it without a check.
    KDHome *home = nullptr;

    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        // Put off until the event loop turns, so the dialog is really running when its state is
        // noted and accept() ends that run. whileRunning comes before accept() and so sees the
        // dialog still open.
        QTimer::singleShot(0, this, [this] {
            ++runs;
            homeVisibleDuringRun = home->isVisible();
            if (whileRunning)
                whileRunning();
            accept();
        });
    }
};

} // namespace

TEST_F(HomeScreen, UpdatePanelFoldsAndUnfolds)
{
    KDHome home;
    home.show();
    auto *panel = kdtest::child<QWidget>(&home, "frPopup");
    auto *arrow = kdtest::child<QPushButton>(&home, "btShow");
    EXPECT_FALSE(panel->isVisible()) << "hidden until the controller shows it";
    home.showCheckUpdatePanel(true);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->size(), QSize(home.width(), 80));
    // U+25B2 points up and goes with the full panel of 80; U+25BC points down and goes with the
    // folded one of 20.
    EXPECT_EQ(arrow->text(), QString(QChar(0x25B2)));

    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_EQ(panel->size(), QSize(home.width(), 20));
    EXPECT_EQ(arrow->text(), QString(QChar(0x25BC)));
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_EQ(panel->size(), QSize(home.width(), 80));
    EXPECT_EQ(arrow->text(), QString(QChar(0x25B2)));

    home.showCheckUpdatePanel(false);
    EXPECT_FALSE(panel->isVisible());
}

// The banner takes its own space: while it shows, folded or not, the
// headings and everything under them move below it inside the window, and
// they come back when it goes.
TEST_F(HomeScreen, UpdateBannerCoversNothing)
{
    KDHome home;
    home.show();
    auto *banner = kdtest::child<QWidget>(&home, "frPopup");
    auto *arrow = kdtest::child<QPushButton>(&home, "btShow");
    const char *const names[]
        = {"labelParent",  "labelMyFamily", "listWidgetUsers", "pushButtonParentSettings",
           "frameAddUser", "lineSeparate"};
    const auto place = [&](const char *name) {
        // geometry() is relative to a widget's own parent. Mapping to the window puts widgets with
        // different parents into one set of coordinates.
        auto *widget = kdtest::child<QWidget>(&home, name);
        return QRect(widget->mapTo(&home, QPoint(0, 0)), widget->size());
    };
    // Taken while the banner is hidden. Each later check compares with these first places and not
    // with the last ones, so small shifts cannot add up unseen.
    std::map<std::string, QRect> before;
    for (const char *name : names)
        before[name] = place(name);
    const QSize size = home.size();

    const auto coversNothing = [&](int bannerHeight) {
        // The window grows by the banner's height instead of squeezing its content: plus 80
        // unfolded, plus 20 folded, and the listed widgets move down by the same amount.
        EXPECT_EQ(home.height(), size.height() + bannerHeight);
        EXPECT_EQ(kdtest::child<QWidget>(&home, "frameBorderOutside")->height(), home.height());
        for (const char *name : names) {
            SCOPED_TRACE(name);
            // The separator starts under the title bar, and so under the
            // banner; the rest lies below it.
            if (bannerHeight > 0 && std::string(name) != "lineSeparate") {
                EXPECT_FALSE(place(name).intersects(banner->geometry()));
            }
            EXPECT_TRUE(home.rect().contains(place(name)));
            EXPECT_EQ(place(name), before[name].translated(0, bannerHeight));
        }
    };
    home.showCheckUpdatePanel(true);
    coversNothing(80);
    QTest::mouseClick(arrow, Qt::LeftButton);
    coversNothing(20);
    // Asking for the banner again while it is folded must not unfold it.
    home.showCheckUpdatePanel(true);
    coversNothing(20);
    QTest::mouseClick(arrow, Qt::LeftButton);
    coversNothing(80);
    home.showCheckUpdatePanel(false);
    coversNothing(0);
}

// A family of hundreds costs one plain item per profile: a row's widget is
// built when it comes into view, and it shows its own profile; the widgets
// stay bounded by the view, and a profile added or removed touches one row.
TEST_F(HomeScreen, LongFamiliesBuildOnlyTheRowsInView)
{
    KDHome home;
    home.show();
    std::map<int, KDUserInfo> users;
    for (int id = 2; id <= 1000; ++id) {
        // Padding to four digits, "Enfant 0002" to "Enfant 1000", makes the order by name the same
        // as the order by id. Row n therefore holds id n + 2, and the 999 rows end with id 1000 in
        // row 998.
        const QString name = QStringLiteral("Enfant %1").arg(id, 4, 10, QLatin1Char('0'));
        users[id] = makeUser(name.toStdU16String(), 1, 0);
    }
    show(home, users);
    auto *list = kdtest::child<QListWidget>(&home, "listWidgetUsers");
    ASSERT_EQ(list->count(), 999);
    EXPECT_EQ(home.rowCount(), 999);
    const auto built = [list] {
        // Counts the items that have a widget at the moment; the comparison adds 1 or 0.
        int count = 0;
        for (int i = 0; i < list->count(); ++i)
            count += list->itemWidget(list->item(i)) != nullptr;
        return count;
    };
    EXPECT_LE(built(), 30);

    auto *down = kdtest::child<KDPushButton>(&home, "pushButtonDown");
    QApplication::processEvents();
    // Stops one step before the end, so that the last step comes from the button, which must then
    // disable itself.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() - 1);
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_FALSE(down->isEnabled());
    auto *last = qobject_cast<KDListWidgetItem *>(list->itemWidget(list->item(998)));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getUserName(), "Enfant 1000");
    EXPECT_EQ(last->getProfileID(), 1000);
    EXPECT_LE(built(), 60);

    // Every row scrolled through, the rows far from the view have let their
    // widgets go; a profile that comes or goes puts in or takes out its one
    // row, the others keeping their items.
    QScrollBar *bar = list->verticalScrollBar();
    // Moves one step at a time and lets events run in between, so that rows get their widgets and
    // give them up as they would in real scrolling.
    for (bar->setValue(0); bar->value() < bar->maximum(); bar->setValue(bar->value() + 1))
        QApplication::processEvents();
    EXPECT_LE(built(), 60);
    // These rows hold ids 500 and 501. The pointers are kept to prove that the items themselves
    // survive an update.
    QListWidgetItem *before = list->item(498);
    QListWidgetItem *after = list->item(499);
    // The name sorts between "Enfant 0500" and "Enfant 0501" and takes row 499. The item before it
    // stays at 498 and the one after it moves to 500; removing the profile moves that one back to
    // 499.
    users[1001] = makeUser(u"Enfant 0500a", 1, 0);
    show(home, users);
    ASSERT_EQ(list->count(), 1000);
    EXPECT_EQ(list->item(498), before);
    EXPECT_EQ(list->item(500), after);
    EXPECT_LE(built(), 60);
    users.erase(1001);
    show(home, users);
    ASSERT_EQ(list->count(), 999);
    EXPECT_EQ(list->item(498), before);
    EXPECT_EQ(list->item(499), after);
    list->scrollToItem(after);
    QApplication::processEvents();
    // Scrolled into view, the item must have a widget, and it has to show the item's own profile
    // after the rows around it came and went.
    auto *moved = qobject_cast<KDListWidgetItem *>(list->itemWidget(after));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->getUserName(), "Enfant 0501");
}

TEST_F(HomeScreen, UpdateAsksFirstUnlessTheInstallationModeSaysOtherwise)
{
    // Writing under HKEY_LOCAL_MACHINE needs elevated rights.
    KDTEST_REQUIRE_ELEVATED();
    struct Case
    {
        const char *what;
        const char16_t *installMode; // null: no uninstall key at all
        const char *answer;          // null: no question expected
        bool runsSettings;
        std::u16string storedAfter;
    };
    // A leading number other than 0 skips the question, even with letters after it: "12abc" works
    // like 12. "abc" has no leading number and is asked about like 0. Stored text is left as it
    // was, but a missing value is written as "0".
    const Case cases[] = {
        {"mode 1", u"1", nullptr, true, u"1"},
        {"mode 12 with a tail", u"12abc", nullptr, true, u"12abc"},
        {"mode 0, yes", u"0", "pushButtonYes", true, u"0"},
        {"mode 0, no", u"0", "pushButtonNo", false, u"0"},
        {"not a number", u"abc", "pushButtonYes", true, u"abc"},
        {"missing, written as 0", nullptr, "pushButtonNo", false, u"0"},
    };
    failServiceRequestsFast();
    for (const Case &c : cases) {
        setInstallMode(c.installMode);
        KDHome home;
        ParentHost host;
        host.home = &home;
        home.setParentSettingsHost(&host);
        home.show();
        home.showCheckUpdatePanel(true);
        // Has to exist before the click, which does not return until the box is closed. Without an
        // expected question none is made.
        std::unique_ptr<BoxAnswer> answer;
        if (c.answer)
            answer = std::make_unique<BoxAnswer>(c.answer);
        QTest::mouseClick(kdtest::child<QPushButton>(&home, "btCheckUpdate"), Qt::LeftButton);
        if (answer)
            EXPECT_EQ(answer->message, "Voulez-vous mettre à jour votre Tutelio ?") << c.what;
        else
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
        // "No" must leave the settings closed; in the other cases they run once.
        EXPECT_EQ(host.runs, c.runsSettings ? 1 : 0) << c.what;
        EXPECT_TRUE(home.isVisible()) << c.what;
        EXPECT_EQ(installModeText(), c.storedAfter) << c.what;
        // Covers the keys opened by the screen as well as those of the helpers above.
        EXPECT_EQ(kdwin::testing::openRegistryKeyCount(), 0u) << c.what;
    }
}

TEST_F(HomeScreen, ParentSettingsHideTheHomeScreenAndAreNeverRunTwice)
{
    failServiceRequestsFast();
    KDHome home;
    ParentHost host;
    host.home = &home;
    home.setParentSettingsHost(&host);
    // An update announced while the settings run asks for them once more.
    host.whileRunning = [&home] { home.showUpdater(); };
    QSignalSpy shown(&home, &KDHome::otherDialogShown);
    home.show();
    shown.clear();

    // Returns only after the host has closed, so its notes can be read at once. The call made by
    // whileRunning falls inside this one and must not start a second run, which would make the
    // count 2.
    home.showUpdater();
    EXPECT_EQ(host.runs, 1);
    EXPECT_FALSE(host.homeVisibleDuringRun);
    EXPECT_TRUE(home.isVisible());
    // Only the first and the last signal are fixed: true as the settings open, false once the home
    // screen is back. The number in between is left open.
    ASSERT_GE(shown.count(), 2);
    EXPECT_TRUE(shown.at(0).at(0).toBool());
    EXPECT_FALSE(shown.last().at(0).toBool());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Afterwards the next request runs them again.
    host.whileRunning = nullptr;
    home.showUpdater();
    EXPECT_EQ(host.runs, 2);
}

} // namespace
