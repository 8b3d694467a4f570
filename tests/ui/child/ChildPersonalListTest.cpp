// The sites tab: addresses through the check and the normal form as typed
// into the page, the list rules on screen (duplicates, a domain allowed over
// its blocked pages, an edit refused and rolled back), and, inside the real
// settings host against the service simulator, what a save sends, the repair
// of stored addresses, and change sets larger than one request.
#include "ChildTestSupport.h"
#include "KDChildPersonalList.h"
#include "KDChildSettings.h"
#include "KDCommonScreen.h"
#include "KDDataManager.h"
#include "KDPushButton.h"
#include "KDRequestAddPersonalList.h"
#include "KDSiteListPanel.h"
#include "KDStyle.h"
#include "KDURLLine.h"
#include "ServiceSimulator.h"
#include "SimFixture.h"
#include "SimServiceModel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>

namespace {

using childtest::Answer;
using childtest::BoxAnswers;
using childtest::common;

QListWidget *allowedList(QWidget *page)
{
    return kdtest::child<QListWidget>(page, "listWidgetListSiteAuthorise");
}
QListWidget *blockedList(QWidget *page)
{
    return kdtest::child<QListWidget>(page, "listWidgetListSiteBlock");
}

// Every row's text; a row not seen yet gets its widget on the way.
QStringList rows(QListWidget *list)
{
    auto *panel = qobject_cast<KDSiteListPanel *>(list->parentWidget());
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << panel->rowOf(list->item(i))->text();
    return texts;
}

// Where a widget lies on the page.
QRect onPage(QWidget *page, QWidget *widget)
{
    return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
}

int rowWidgets(QListWidget *list)
{
    int count = 0;
    for (int i = 0; i < list->count(); ++i)
        count += list->itemWidget(list->item(i)) != nullptr;
    return count;
}

// Types the address into a list's field and adds it as the parent would,
// answering every box with its first button; gives the boxes' messages.
QStringList type(QWidget *page, bool allowed, const QString &text, bool byButton = false)
{
    auto *field
        = kdtest::child<QLineEdit>(page, allowed ? "lineEditSiteAuthorise" : "lineEditSiteBlock");
    field->setText(text);
    BoxAnswers boxes({Answer::Yes, Answer::Yes});
    if (byButton)
        QTest::mouseClick(kdtest::child<KDPushButton>(page, allowed ? "pushButtonSiteAuthorise"
                                                                    : "pushButtonSiteBlock"),
                          Qt::LeftButton);
    else
        QTest::keyClick(field, Qt::Key_Return);
    return boxes.messages;
}

std::u16string unified(const QString &text)
{
    std::u16string url = text.toStdU16String();
    KDDataManager::instance()->unifyURL(url);
    return url;
}

class PersonalListPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        childtest::prepare();
        page.resize(710, 540);
        page.show();
        page.loadData(0);
    }
    KDChildPersonalList page;
};

TEST_F(PersonalListPage, AddressesThroughTheCheckAndTheNormalForms)
{
    struct Case
    {
        QString typed;
        const char *refusal; // null: accepted
        QString row;         // what the list shows
        std::u16string sent; // what the data manager sends for it
    };
    const QString longPath = QStringLiteral("x.example/") + QString(20000, QLatin1Char('a'));
    const Case cases[] = {
        {"https://www.Site.example/", nullptr, "site.example", u"site.example"},
        {"site.example/", nullptr, "site.example", u"site.example"},
        // Only a scheme at the start goes; the query is cut on the way out.
        {"site.example/?q=https://autre.example", nullptr, "site.example/?q=https://autre.example",
         u"site.example"},
        {"http://site.example/a#top", nullptr, "site.example/a#top", u"site.example/a"},
        {"Sub.Site.example:8080/Path/page.html", nullptr, "sub.site.example:8080/path/page.html",
         u"sub.site.example:8080/path/page.html"},
        {"*.site.example", nullptr, "*.site.example", u"*.site.example"},
        {"site.example/?q=été", nullptr, "site.example/?q=été", u"site.example"},
        // The field keeps 2,048 characters of a pasted 20,000.
        {longPath, nullptr, longPath.left(2048), longPath.left(2048).toStdU16String()},
        {"  site.example", "ids_invalidURL", {}, {}},
        {"HTTP://site.example", "ids_invalidURL", {}, {}},
        {"ftp://site.example", "ids_invalidURL", {}, {}},
        {"localhost", "ids_invalidURL", {}, {}},
        {"site.example//", "ids_invalidURL", {}, {}},
        {"école.example", "ids_invalidURL", {}, {}},
        {"site.example/a b", "ids_invalidURL", {}, {}},
        {"   ", "ids_emptyField", {}, {}},
        {"https://www./", "ids_emptyField", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.left(60).toStdString());
        page.loadData(0);
        const QStringList boxes = type(&page, false, c.typed);
        auto *field = kdtest::child<QLineEdit>(&page, "lineEditSiteBlock");
        if (c.refusal) {
            EXPECT_EQ(boxes, QStringList{common(c.refusal)});
            EXPECT_TRUE(rows(blockedList(&page)).isEmpty());
            EXPECT_EQ(field->text(), c.typed);
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
            EXPECT_EQ(rows(blockedList(&page)), QStringList{c.row});
            EXPECT_EQ(unified(c.row), c.sent);
            EXPECT_TRUE(field->text().isEmpty());
        }
    }

    // Long input straight into the check: decided, never a crash.
    EXPECT_FALSE(KDChildPersonalList::checkURLFormat(QString(20000, QLatin1Char('a'))));
    EXPECT_TRUE(KDChildPersonalList::checkURLFormat(longPath));
    EXPECT_TRUE(KDChildPersonalList::checkURLFormat(QStringLiteral("x.example/?")
                                                    + QString(20000, QLatin1Char('.'))));
    QString dotted;
    for (int i = 0; i < 10000; ++i)
        dotted += QStringLiteral("a.");
    EXPECT_FALSE(KDChildPersonalList::checkURLFormat(dotted));
    EXPECT_TRUE(KDChildPersonalList::checkURLFormat(dotted + QStringLiteral("fr")));
}

TEST_F(PersonalListPage, ListRulesOnScreen)
{
    for (const char *address : {"site.example/jeux", "site.example/videos", "jeux.site.example"})
        EXPECT_TRUE(type(&page, false, address).isEmpty());
    EXPECT_EQ(kdtest::child<QLabel>(&page, "labelSiteBlock")->text(),
              QStringLiteral("Sites bloqués (3)"));
    EXPECT_FALSE(allowedList(&page)->isVisible());
    EXPECT_EQ(onPage(&page, kdtest::child<QLabel>(&page, "labelSiteBlock")).y(), 215);

    // A blocked address is refused in the other list, naming where it is.
    EXPECT_EQ(type(&page, true, "site.example/jeux"), QStringList{common("ids_existBlackURL")});
    // A page of a domain covers nothing; the domain covers its pages, with one box.
    EXPECT_TRUE(type(&page, true, "site.example/page", true).isEmpty());
    EXPECT_EQ(type(&page, true, "Site.example", true), QStringList{common("ids_sameDomain")});
    EXPECT_EQ(rows(blockedList(&page)), QStringList{"jeux.site.example"});
    EXPECT_EQ(rows(allowedList(&page)), (QStringList{"site.example", "site.example/page"}));
    EXPECT_EQ(kdtest::child<QLabel>(&page, "labelSiteAuthorise")->text(),
              QStringLiteral("Sites autorisés (2)"));
    EXPECT_EQ(onPage(&page, allowedList(&page)), QRect(40, 175, 650, 90));
    EXPECT_EQ(onPage(&page, blockedList(&page)), QRect(40, 365, 650, 90));
    EXPECT_EQ(onPage(&page, kdtest::child<QLabel>(&page, "labelSiteBlock")).y(), 275);

    // An edit into an address of its own list is refused and rolled back;
    // the tool tips show the addresses as typed.
    QListWidget *list = allowedList(&page);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    auto *row = qobject_cast<KDURLLine *>(list->itemWidget(list->item(1)));
    ASSERT_TRUE(row);
    QTest::mouseClick(kdtest::child<QWidget>(row, "pushButtonEdit"), Qt::LeftButton);
    EXPECT_FALSE(kdtest::child<QLineEdit>(&page, "lineEditSiteBlock")->isEnabled());
    {
        BoxAnswers boxes({Answer::Yes});
        EXPECT_FALSE(page.isDataComplete());
        EXPECT_EQ(boxes.messages, QStringList{common("ids_incompleteWhenPass")});
    }
    kdtest::child<QLineEdit>(row, "lineEditText")->setText("Site.example");
    {
        BoxAnswers boxes({Answer::Yes});
        QTest::mouseClick(kdtest::child<QWidget>(row, "pushButtonEdit"), Qt::LeftButton);
        EXPECT_EQ(boxes.messages, QStringList{common("ids_existWhiteURL")});
    }
    EXPECT_EQ(rows(list), (QStringList{"site.example", "site.example/page"}));
    EXPECT_TRUE(page.isDataComplete());
    EXPECT_TRUE(kdtest::child<QLineEdit>(&page, "lineEditSiteBlock")->isEnabled());

    // Deleting asks first; No keeps the row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    row = qobject_cast<KDURLLine *>(list->itemWidget(list->item(0)));
    for (Answer answer : {Answer::No, Answer::Yes}) {
        BoxAnswers boxes({answer});
        QTest::mouseClick(kdtest::child<QWidget>(row, "pushButtonDelete"), Qt::LeftButton);
        EXPECT_EQ(boxes.messages, QStringList{common("ids_confirmDeleteURL")});
    }
    EXPECT_EQ(rows(list), QStringList{"site.example/page"});

    // A save covers both lists and takes their rows out of reach.
    for (bool locked : {true, false}) {
        page.setLocked(locked);
        for (const auto &cover : {std::make_pair(list, "labelWListOverlay"),
                                  std::make_pair(blockedList(&page), "labelBListOverlay")}) {
            auto *overlay = kdtest::child<QLabel>(&page, cover.second);
            EXPECT_EQ(overlay->isVisible(), locked);
            EXPECT_EQ(overlay->geometry(), cover.first->geometry());
            EXPECT_EQ(cover.first->isEnabled(), !locked);
            EXPECT_EQ(cover.first->item(0)->flags() == Qt::ItemFlags(), locked);
        }
    }

    type(&page, true, "a.example/?x=<b>&y=1");
    EXPECT_EQ(KD::plainToolTip(QStringLiteral("a.example/?x=<b>&y=1")), list->item(0)->toolTip());
}

// A reload while the box of an edit check is up (a broadcast) must not
// delete the row whose signal is still running, nor act on stale rows.
TEST_F(PersonalListPage, AReloadDuringAnEditCheckDeletesNoRowInUse)
{
    for (const char *address : {"a.example", "b.example"})
        EXPECT_TRUE(type(&page, false, address).isEmpty());
    QListWidget *list = blockedList(&page);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    auto *row = qobject_cast<KDURLLine *>(list->itemWidget(list->item(1)));
    QTest::mouseClick(kdtest::child<QWidget>(row, "pushButtonEdit"), Qt::LeftButton);
    kdtest::child<QLineEdit>(row, "lineEditText")->setText("a.example");

    QStringList messages;
    int ticks = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<KDMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        kdtest::onModal(box, [&] {
            if (ticks++ == 0) {
                messages << kdtest::child<QLabel>(box, "labelMain")->text();
                page.loadData(0);
            } else if (ticks == 3) {
                QTest::mouseClick(kdtest::child<QWidget>(box, "pushButtonYes"), Qt::LeftButton);
            }
        });
    });
    poll.start(0);
    QTest::mouseClick(kdtest::child<QWidget>(row, "pushButtonEdit"), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{common("ids_existBlackURL")});
    EXPECT_TRUE(rows(list).isEmpty());
    EXPECT_TRUE(page.isDataComplete());
    EXPECT_TRUE(kdtest::child<QLineEdit>(&page, "lineEditSiteBlock")->isEnabled());
}

// The cache holds child 7 alone with `count` sites "s0000.example" on, every
// other one allowed when `alternate`, else all blocked.
bool cacheSites(int count, bool alternate)
{
    KDClientData &cache = KDDataManager::instance()->clientData();
    cache.clear();
    bool ok = cache.addUser(7, u"Léa", KD::UserLevel(3), 0);
    for (int i = 0; ok && i < count; ++i) {
        const QString url = QStringLiteral("s%1.example").arg(i, 4, 10, QLatin1Char('0'));
        ok = cache.addPersonalListItem(7, url.toStdU16String(), alternate ? uint8_t(i % 2) : 0);
    }
    return ok;
}

// Long lists: a row gets its widget only when it comes into view, so loading
// or changing a list of thousands builds a handful of rows; the rows the
// parent scrolls to still show their addresses and act.
TEST_F(PersonalListPage, LongListsBuildOnlyTheRowsInView)
{
    KDClientData &cache = KDDataManager::instance()->clientData();
    ASSERT_TRUE(cacheSites(2000, true));
    page.loadData(7);
    QListWidget *list = blockedList(&page);
    ASSERT_EQ(list->count(), 1000);
    EXPECT_EQ(allowedList(&page)->count(), 1000);
    EXPECT_LE(rowWidgets(list), 30);
    EXPECT_EQ(kdtest::child<QLabel>(&page, "labelSiteBlock")->text(), "Sites bloqués (1000)");

    // Adding one address rebuilds the list with as few widgets.
    EXPECT_TRUE(type(&page, false, "zz.example").isEmpty());
    ASSERT_EQ(list->count(), 1001);
    EXPECT_LE(rowWidgets(list), 30);

    // Scrolled to the end, the last rows show their addresses, and the last
    // one can be deleted from its own buttons.
    list->scrollToBottom();
    QCoreApplication::processEvents();
    auto *last = qobject_cast<KDURLLine *>(list->itemWidget(list->item(1000)));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text(), "zz.example");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1000)).center());
    BoxAnswers boxes({Answer::Yes});
    QTest::mouseClick(kdtest::child<QWidget>(last, "pushButtonDelete"), Qt::LeftButton);
    EXPECT_EQ(boxes.messages, QStringList{common("ids_confirmDeleteURL")});
    EXPECT_EQ(list->count(), 1000);
    EXPECT_FALSE(rows(list).contains("zz.example"));
    page.loadData(0);
    cache.clear();
}

// However far the parent scrolled, the rows alive stay a few views' worth;
// an add or a removal then puts in or takes out its one row, the other rows
// keeping their items, and the rows in view show their addresses.
TEST_F(PersonalListPage, AfterAFullScrollAnAddOrARemovalTouchesOneRow)
{
    KDClientData &cache = KDDataManager::instance()->clientData();
    ASSERT_TRUE(cacheSites(3000, false));
    page.loadData(7);
    QListWidget *list = blockedList(&page);
    auto *panel = qobject_cast<KDSiteListPanel *>(list->parentWidget());
    ASSERT_EQ(list->count(), 3000);
    const auto liveRows = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return list->viewport()->findChildren<KDURLLine *>().size();
    };
    const auto viewShowsItsRows = [&] {
        const int first = list->verticalScrollBar()->value();
        for (int row = first; row < std::min(list->count(), first + 4); ++row) {
            auto *line = qobject_cast<KDURLLine *>(list->itemWidget(list->item(row)));
            if (!line || line->text() != panel->addresses.at(row)
                || list->item(row)->toolTip() != KD::plainToolTip(panel->addresses.at(row)))
                return false;
        }
        return true;
    };
    constexpr int kBound = 40;
    QSignalSpy built(panel, &KDSiteListPanel::rowCreated);
    // A few views a step: the test need not stop at every row.
    QScrollBar *bar = list->verticalScrollBar();
    for (; bar->value() < bar->maximum(); bar->setValue(bar->value() + 3 * bar->pageStep()))
        QCoreApplication::processEvents();
    EXPECT_GE(built.size(), 1000);
    EXPECT_LE(liveRows(), kBound);
    EXPECT_EQ(panel->builtRowCount(), liveRows());

    // In the middle of the list, by the address's order.
    list->scrollToItem(list->item(2500), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    QListWidgetItem *before = list->item(2500);
    QListWidgetItem *after = list->item(2501);
    built.clear();
    EXPECT_TRUE(type(&page, false, "s2500a.example").isEmpty());
    ASSERT_EQ(list->count(), 3001);
    EXPECT_EQ(list->item(2500), before);
    EXPECT_EQ(list->item(2502), after);
    EXPECT_LE(built.size(), 1);
    EXPECT_TRUE(viewShowsItsRows());
    EXPECT_EQ(kdtest::child<QLabel>(&page, "labelSiteBlock")->text(), "Sites bloqués (3001)");
    EXPECT_LE(liveRows(), kBound);

    for (bar->setValue(0); bar->value() < bar->maximum();
         bar->setValue(bar->value() + 3 * bar->pageStep()))
        QCoreApplication::processEvents();
    list->scrollToItem(list->item(2500), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    built.clear();
    ASSERT_EQ(panel->rowOf(list->item(2501))->text(), "s2500a.example");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2501)).center());
    BoxAnswers boxes({Answer::Yes});
    QTest::mouseClick(
        kdtest::child<QWidget>(list->itemWidget(list->item(2501)), "pushButtonDelete"),
        Qt::LeftButton);
    EXPECT_EQ(boxes.messages, QStringList{common("ids_confirmDeleteURL")});
    ASSERT_EQ(list->count(), 3000);
    EXPECT_EQ(list->item(2500), before);
    EXPECT_EQ(list->item(2501), after);
    EXPECT_FALSE(panel->addresses.contains("s2500a.example"));
    // At most the row that came into view from below.
    EXPECT_LE(built.size(), 1);
    EXPECT_TRUE(viewShowsItsRows());
    EXPECT_LE(liveRows(), kBound);
    page.loadData(0);
    cache.clear();
}

// ---- inside the host, against the simulator --------------------------------

constexpr int kLea = 5;

kdsim::SimState family(const std::map<std::u16string, uint8_t> &personal)
{
    kdsim::SimState state = kdsim::seedState();
    state.users.clear();
    kdsim::SimUser lea = kdsim::makeUser(kLea, u"Léa", 3, 0);
    lea.personal = personal;
    for (const kdsim::SimUser &user :
         {kdsim::makeUser(1, u"Parent", 7, KDUserInfo::FlagParent), lea})
        state.users[user.id] = user;
    state.nextId = 6;
    return state;
}

class ChildPersonalList : public childtest::HostTest
{
protected:
    kdsim::SimState family() const override { return ::family(personalSites); }
    void hostOpened() override
    {
        page = dynamic_cast<KDChildPersonalList *>(container->page(KDChildSettings::TabSites));
        ASSERT_TRUE(page);
    }

    void open(const std::map<std::u16string, uint8_t> &personal)
    {
        personalSites = personal;
        model.setState(family());
        openHost();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(host->showChild(uint32_t(kLea)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        model.clearLog();
        EXPECT_TRUE(showSites().isEmpty());
    }
    // Comes back to the sites tab; gives the messages of the boxes on the way.
    QStringList showSites()
    {
        BoxAnswers boxes({Answer::Yes});
        QTest::mouseClick(kdtest::child<KDPushButton>(container, "btSites"), Qt::LeftButton);
        EXPECT_TRUE(page->isVisible());
        return boxes.messages;
    }
    // Leaves the tab for the categories, answering the boxes in turn.
    QStringList leave(std::vector<Answer> answers)
    {
        BoxAnswers boxes(std::move(answers));
        QTest::mouseClick(kdtest::child<KDPushButton>(container, "btCategories"), Qt::LeftButton);
        return boxes.messages;
    }
    // Deletes a row, answering Yes.
    void remove(QListWidget *list, const QString &address)
    {
        const int index = rows(list).indexOf(address);
        ASSERT_GE(index, 0) << address.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(index)).center());
        BoxAnswers boxes({Answer::Yes});
        QTest::mouseClick(
            kdtest::child<QWidget>(list->itemWidget(list->item(index)), "pushButtonDelete"),
            Qt::LeftButton);
        ASSERT_EQ(boxes.messages, QStringList{common("ids_confirmDeleteURL")});
    }
    std::vector<KDRequestAddPersonalList::Item> items(const kdsim::SimRequest &sent) const
    {
        KDRequestAddPersonalList request;
        EXPECT_EQ(request.fromByteArray(sent.raw.constData(), uint32_t(sent.raw.size())), 0);
        return request.getItems();
    }

    std::map<std::u16string, uint8_t> personalSites;
    KDChildPersonalList *page = nullptr;
};

TEST_F(ChildPersonalList, SaveSendsTheDifferencesInOneRequest)
{
    open({{u"a.example", 0}, {u"b.example", 0}, {u"c.example", 1}});
    EXPECT_EQ(rows(blockedList(page)), (QStringList{"a.example", "b.example"}));
    EXPECT_EQ(rows(allowedList(page)), QStringList{"c.example"});

    remove(blockedList(page), "b.example");
    remove(blockedList(page), "a.example");
    EXPECT_TRUE(type(page, true, "a.example").isEmpty());
    EXPECT_TRUE(type(page, false, "https://www.Shop.example/?ref=1").isEmpty());
    EXPECT_TRUE(page->isDataChanged());

    EXPECT_EQ(leave({Answer::Yes}), QStringList{common("ids_completeWhenPass")});
    const std::vector<kdsim::SimRequest> sent = model.requests(109);
    ASSERT_EQ(sent.size(), 1u);
    // Stored entries first in address order (a move is a removal from the old
    // list then an addition to the new one), then the new addresses, unified.
    const QByteArray golden = QByteArray::fromHex(
        "05000000 04000000"
        "00 01 14000000 61002e006500780061006d0070006c0065000000"
        "01 00 14000000 61002e006500780061006d0070006c0065000000"
        "00 01 14000000 62002e006500780061006d0070006c0065000000"
        "01 01 1a000000 730068006f0070002e006500780061006d0070006c0065000000");
    EXPECT_EQ(sent[0].raw.mid(152).toHex(), golden.toHex());
    EXPECT_EQ(model.user(kLea)->personal,
              (std::map<std::u16string, uint8_t>{
                  {u"a.example", 1}, {u"c.example", 1}, {u"shop.example", 0}}));

    // The reloaded tab shows what was stored, and nothing is left to send.
    showSites();
    EXPECT_EQ(rows(blockedList(page)), QStringList{"shop.example"});
    EXPECT_EQ(rows(allowedList(page)), (QStringList{"a.example", "c.example"}));
    EXPECT_FALSE(page->isDataChanged());
    EXPECT_EQ(model.count(109), 1);
}

// Stored addresses with a trailing "/" or a "#" are repaired once, by the
// first leave check (here the one on the way into the tab), without a box;
// the lists then show the repaired addresses and later checks send nothing.
TEST_F(ChildPersonalList, TheRepairOfStoredAddressesConverges)
{
    open({{u"a.example/", 0}, {u"b.example#top", 1}, {u"c.example", 1}});
    const std::vector<kdsim::SimRequest> sent = model.requests(109);
    ASSERT_EQ(sent.size(), 1u);
    const auto repair = items(sent[0]);
    ASSERT_EQ(repair.size(), 4u);
    // Removals name the addresses as stored; additions are unified.
    const std::pair<std::u16string, bool> expected[] = {{u"a.example/", false},
                                                        {u"a.example", true},
                                                        {u"b.example#top", false},
                                                        {u"b.example", true}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(repair[i].url, expected[i].first) << i;
        EXPECT_EQ(bool(repair[i].isAdd), expected[i].second) << i;
    }
    EXPECT_EQ(model.user(kLea)->personal,
              (std::map<std::u16string, uint8_t>{
                  {u"a.example", 0}, {u"b.example", 1}, {u"c.example", 1}}));
    EXPECT_EQ(rows(blockedList(page)), QStringList{"a.example"});
    EXPECT_EQ(rows(allowedList(page)), (QStringList{"b.example", "c.example"}));

    EXPECT_TRUE(leave({Answer::Yes}).isEmpty());
    EXPECT_TRUE(showSites().isEmpty());
    EXPECT_FALSE(page->isDataChanged());
    EXPECT_EQ(model.count(109), 1);
}

// 249 blocked pages of one domain, the domain allowed: 250 changes go in
// two requests; a refusal stops at the first, with one box, and the tab
// shows the stored lists again. One test per outcome: each builds hundreds
// of rows, slow under the sanitizers.
class ChildPersonalListChunks : public ChildPersonalList, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ChildPersonalListChunks, LargeChangeSetsGoInChunks)
{
    const bool refused = GetParam();
    std::map<std::u16string, uint8_t> pages;
    for (int i = 0; i < 249; ++i)
        pages[u"s.example/p" + QString::number(i).toStdU16String()] = 0;
    open(pages);
    EXPECT_EQ(type(page, true, "s.example"), QStringList{common("ids_sameDomain")});
    EXPECT_TRUE(rows(blockedList(page)).isEmpty());
    if (refused)
        model.addFault(109, kdsim::SimFault::False);

    const QStringList boxes = leave({Answer::Yes, Answer::Yes});
    const std::vector<kdsim::SimRequest> sent = model.requests(109);
    if (!refused) {
        EXPECT_EQ(boxes, QStringList{common("ids_completeWhenPass")});
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(items(sent[0]).size(), 200u);
        EXPECT_EQ(items(sent[1]).size(), 50u);
        EXPECT_EQ(items(sent[1]).back().url, u"s.example");
        EXPECT_EQ(model.user(kLea)->personal,
                  (std::map<std::u16string, uint8_t>{{u"s.example", 1}}));
    } else {
        EXPECT_EQ(boxes,
                  (QStringList{common("ids_completeWhenPass"), common("ids_technical_problem")}));
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_EQ(model.user(kLea)->personal, pages);
        EXPECT_TRUE(showSites().isEmpty());
        EXPECT_EQ(rows(blockedList(page)).size(), 249);
        EXPECT_TRUE(rows(allowedList(page)).isEmpty());
        EXPECT_FALSE(page->isDataChanged());
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(SavedOrRefused, ChildPersonalListChunks, ::testing::Values(false, true));

TEST_F(ChildPersonalList, LeavingDuringAnEditKeepsTheTab)
{
    open({{u"a.example", 1}});
    QListWidget *list = allowedList(page);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QTest::mouseClick(kdtest::child<QWidget>(list->itemWidget(list->item(0)), "pushButtonEdit"),
                      Qt::LeftButton);
    kdtest::child<QLineEdit>(list->itemWidget(list->item(0)), "lineEditText")->setText("b.example");
    EXPECT_EQ(leave({Answer::Yes}), QStringList{common("ids_incompleteWhenPass")});
    EXPECT_TRUE(page->isVisible());

    // A click outside abandons the edit; the tab can then be left untouched.
    EXPECT_TRUE(container->endUrlEditing(QPoint()));
    EXPECT_EQ(rows(list), QStringList{"a.example"});
    EXPECT_TRUE(leave({Answer::Yes}).isEmpty());
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(model.count(109), 0);
}

} // namespace
