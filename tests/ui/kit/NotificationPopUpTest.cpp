/*
 * Shows notices in the pop-up and checks its rows, size, corner position, countdown and links.
 * showPopUp adds messages to a queue and rebuilds the list from it, countDown ages them, and the
 * close button or hidePopUp empties the queue, while the welcome link and the new-version notice
 * keep it. The tests call countDown themselves instead of waiting for the timer. Addresses the
 * pop-up opens go to a recorder registered with QDesktopServices, which has to be unregistered
 * before the recorder is gone.
 */
#include "KDLanguage.h"
#include "KDNotificationItem.h"
#include "KDNotificationPopUp.h"
#include "KDTitleBar.h"
#include "KdTestSupport.h"
#include "KitTestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

// Stands in for the browser: records the addresses the pop-up asks to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Kept in the order of opening, so a test can check both how many addresses were opened and
    // which.
    QList<QUrl> opened;

public slots:
    // Must stay a slot under this name, because QDesktopServices calls the handler through the
    // name it was registered with.
    void open(const QUrl &url) { opened << url; }
};

namespace {

class NotificationPopUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The texts come before the pop-up, which is expected to carry its captions as soon as it
        // is built.
        kittest::loadShippedTexts();
        popUp = std::make_unique<KDNotificationPopUp>();
        list = kdtest::child<QListWidget>(popUp, "listWidgetText");
        welcome = kdtest::child<QLabel>(popUp, "labelWelcome");
        welcomeLink = kdtest::child<QPushButton>(popUp, "pushButtonLink");
        // This child is a button despite its object name, and the lookup needs the matching type.
        updateLink = kdtest::child<QPushButton>(popUp, "labelLink");
        ASSERT_TRUE(list && welcome && welcomeLink && updateLink);
    }

    // The texts of the rows on screen, without their line feed.
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) {
            QWidget *row = list->itemWidget(list->item(i));
            // Each label ends in a line feed that is not part of the message; an empty message
            // therefore gives an empty string here.
            texts << kdtest::child<QLabel>(row, "labelText")->text().chopped(1);
        }
        return texts;
    }
    // Runs the pop-up's countdown directly, once per simulated second. It is called by name and,
    // being in the same thread, has finished when the call returns.
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QMetaObject::invokeMethod(popUp.get(), "countDown");
    }

    // Owns the widgets the pointers below refer to, and is built anew for each test.
    std::unique_ptr<KDNotificationPopUp> popUp;
    QListWidget *list = nullptr;
    QLabel *welcome = nullptr;
    QPushButton *welcomeLink = nullptr;
    QPushButton *updateLink = nullptr;
};

TEST_F(NotificationPopUpTest, BuiltHiddenAtTheCornerWithItsTexts)
{
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_EQ(popUp->size(), QSize(280, 160));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Both corners are those of QRect, so the pop-up touches the edges of the available area
    // without covering a task bar.
    EXPECT_EQ(popUp->geometry().bottomRight(), area.bottomRight());
    EXPECT_TRUE(popUp->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(popUp->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(popUp->testAttribute(Qt::WA_ShowWithoutActivating));

    auto *bar = kdtest::child<KDTitleBar>(popUp, "frameTitle");
    EXPECT_EQ(bar->geometry(), QRect(1, 1, 278, 25));
    EXPECT_EQ(kdtest::child<QLabel>(bar, "labelTitle")->text(), "Tutelio");
    // The button is centred in the bar's height, 5 + 15 + 5 = 25, and ends 10 pixels before its
    // right edge: 278 - 253 - 15 = 10.
    EXPECT_EQ(kdtest::child<QPushButton>(bar, "pushButtonClose")->geometry(),
              QRect(253, 5, 15, 15));
    EXPECT_EQ(welcomeLink->text(), "Ouvrir le Tutelio");
    EXPECT_EQ(welcomeLink->toolTip(), "Ouvrir le Tutelio");
    EXPECT_EQ(welcome->text(), "Bienvenue dans votre Tutelio Sarvolt");
    EXPECT_TRUE(welcome->isHidden());
    EXPECT_TRUE(welcomeLink->isHidden());
    EXPECT_TRUE(updateLink->isHidden());
}

// A notice stays above the program's windows and out of task lists however
// quickly it comes back after hiding, and a new notice comes to the top.
TEST_F(NotificationPopUpTest, ShownAgainAtOnceItKeepsItsWindowStates)
{
    const Qt::WindowFlags wanted = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                   | Qt::WindowDoesNotAcceptFocus;
    QWidget other(nullptr, Qt::Window);
    other.show();
    for (int round = 0; round < 3; ++round) {
        popUp->showPopUp(u"Message");
        ASSERT_TRUE(popUp->isVisible());
        ASSERT_NE(popUp->windowHandle(), nullptr);
        // Other flags may be set as well; only those wanted have to be there.
        EXPECT_EQ(popUp->windowHandle()->flags() & wanted, wanted);
        // Qt's window types share bits, and a splash screen has all those of a tool window, so the
        // exact type needs its own check.
        EXPECT_EQ(popUp->windowType(), Qt::Tool);
        // Puts the other window on top before the next round, so that showing the notice again has
        // something to overcome.
        other.raise();
        popUp->hide();
    }
}

// The links are underlined text on the notice's black, without the grey
// frame the notice's style gives every widget.
TEST_F(NotificationPopUpTest, LinksAreDrawnAsPlainText)
{
    // The styles have to hold after switching between the two kinds of notice, not just on the
    // first show.
    popUp->showPopUp(std::u16string(), true);
    popUp->showPopUpNewVersion(true, u"https://www.tutelio.fr/changelog/8.1.html");
    popUp->showPopUp(std::u16string(), true);
    for (QPushButton *link : {welcomeLink, updateLink}) {
        // The two links belong to different notices, so each is shown explicitly before it is
        // drawn.
        link->show();
        const QImage drawn = link->grab().toImage();
        // Points on the left, top and right edges, plus the second column, where a frame would
        // leave its colour.
        for (const QPoint edge :
             {QPoint(0, drawn.height() / 2), QPoint(1, drawn.height() / 2),
              QPoint(drawn.width() / 2, 0), QPoint(drawn.width() - 1, drawn.height() / 2)})
            EXPECT_EQ(QColor(drawn.pixel(edge)), QColor(Qt::black))
                << link->objectName().toStdString() << " at " << edge.x() << "," << edge.y();
    }
}

TEST_F(NotificationPopUpTest, OneRowPerQueuedMessageOldestFirst)
{
    popUp->showPopUp(u"Premier", false, u"Second");
    EXPECT_TRUE(popUp->isVisible());
    EXPECT_EQ(rows(), QStringList({"Premier", "Second"}));
    // An empty second message adds no row, unlike an empty first one, which is queued.
    popUp->showPopUp(u"Troisième", false, u"");
    EXPECT_EQ(rows(), QStringList({"Premier", "Second", "Troisième"}));
    EXPECT_TRUE(welcome->isHidden());
    EXPECT_TRUE(welcomeLink->isHidden());

    // The window's broad label rule (bold 12 pt) leaves the compact title alone,
    // and the black body is painted.
    auto *title
        = kdtest::child<QLabel>(kdtest::child<KDTitleBar>(popUp, "frameTitle"), "labelTitle");
    EXPECT_EQ(title->font().pointSize(), 9);
    EXPECT_TRUE(popUp->testAttribute(Qt::WA_StyledBackground));
}

TEST_F(NotificationPopUpTest, EachMessageLastsTenTicksAndTheWindowTenAfterTheLastShow)
{
    // The two counts start together here at ten. After three ticks the second show gives its own
    // message ten and sets the window back to ten, while the first message keeps its remaining
    // seven.
    popUp->showPopUp(u"Premier");
    tick(3);
    popUp->showPopUp(u"Second");
    EXPECT_EQ(rows(), QStringList({"Premier", "Second"}));
    tick(7); // the first message has now had its ten ticks
    EXPECT_TRUE(popUp->isVisible());
    EXPECT_EQ(rows(), QStringList({"Premier", "Second"})) << "rows stay until the next show";
    // Showing rebuilds the rows, and the first message is dropped only now. The second still has
    // 10 - 7 = 3 ticks left and stays, and the window starts again at ten.
    popUp->showPopUp(u"Troisième");
    EXPECT_EQ(rows(), QStringList({"Second", "Troisième"}));
    tick(9);
    EXPECT_TRUE(popUp->isVisible());
    // The tenth tick since the last show hides the window.
    tick();
    EXPECT_FALSE(popUp->isVisible());
    tick(5); // hidden, the tick goes on harmlessly
    // The earlier messages have all run out by now, so only the new one is listed.
    popUp->showPopUp(u"Nouveau");
    EXPECT_EQ(rows(), QStringList({"Nouveau"}));
}

TEST_F(NotificationPopUpTest, TimerTicksEverySecond)
{
    // Found by its type alone, as no name is given.
    auto *timer = kdtest::child<QTimer>(popUp);
    ASSERT_NE(timer, nullptr);
    // The timer runs even though the pop-up has not been shown yet.
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
}

TEST_F(NotificationPopUpTest, RowHeightFollowsTheTextLength)
{
    // Long texts: the rough count by length, taller than the lines drawn.
    const struct
    {
        int characters;
        // Both pairs fit 25 pixels for every 24 characters: 96 / 24 * 25 = 100 and 72 / 24 * 25 =
        // 75.
        int height;
    } cases[] = {{96, 100}, {72, 75}};
    for (const auto &c : cases) {
        popUp->showPopUp(std::u16string(c.characters, u'a'));
        // New messages go to the end, so the last item is the one just added.
        QListWidgetItem *item = list->item(list->count() - 1);
        EXPECT_EQ(list->itemWidget(item)->height(), c.height) << c.characters;
        // The list reserves the space given by the size hint, so it has to match the row's real
        // height or rows would overlap or leave gaps.
        EXPECT_EQ(item->sizeHint(), QSize(255, c.height)) << c.characters;
        // Empties the queue, so the next length starts with no older row.
        QMetaObject::invokeMethod(popUp.get(), "hidePopUp");
    }
    // Short texts: at least the row's own 20 pixels, and the whole line the
    // pop-up's label font draws.
    int oneLine = 0;
    for (int characters : {19, 3}) {
        popUp->showPopUp(std::u16string(characters, u'a'));
        QListWidgetItem *item = list->item(list->count() - 1);
        QWidget *row = list->itemWidget(item);
        auto *label = kdtest::child<QLabel>(row, "labelText");
        EXPECT_GE(row->height(), 20) << characters;
        EXPECT_GE(label->contentsRect().height(), QFontMetrics(label->font()).height())
            << characters;
        EXPECT_EQ(item->sizeHint(), QSize(255, row->height())) << characters;
        // Zero marks the first pass, which has nothing to compare with; the second checks that 3
        // characters take the same height as 19.
        if (oneLine) {
            EXPECT_EQ(row->height(), oneLine) << "one line, one height";
        }
        oneLine = row->height();
        QMetaObject::invokeMethod(popUp.get(), "hidePopUp");
    }
}

// The service's notices as the program words them: each row must show every
// line its text wraps to, with the font the pop-up really draws it in, and the
// window must grow so that no row is cut or scrolled away.
TEST_F(NotificationPopUpTest, NoticesShowEveryLineOfTheirText)
{
    // Fetches a shipped text by its key and puts the name in place of the placeholder, so the
    // lengths measured are those of real notices.
    auto notice = [](const char *key, const QString &name) {
        return KDLanguage::getInstance()
            ->getCommonText(QString::fromLatin1(key))
            .replace(QStringLiteral("__USER_NAME__"), name)
            .toStdU16String();
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Each notice is tried alone, then all three together, where their heights add up and the
    // window has to grow the most.
    const std::vector<std::vector<std::u16string>> shows = {
        {notice("ids_add_user", "Zoé")},
        {notice("ids_delete_user", "Zoé")},
        {notice("ids_user_connected", "Lucas")},
        {notice("ids_add_user", "Zoé"), notice("ids_delete_user", "Zoé"),
         notice("ids_user_connected", "Lucas")},
    };
    for (const auto &texts : shows) {
        for (const std::u16string &text : texts)
            popUp->showPopUp(text);
        // Lets pending layout work finish, so the sizes read below are final.
        QApplication::processEvents();
        // Relies on the queue having been emptied at the end of the previous round.
        ASSERT_EQ(list->count(), static_cast<int>(texts.size()));
        int wrapped = 0;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            QWidget *row = list->itemWidget(item);
            auto *label = kdtest::child<QLabel>(row, "labelText");
            // The closing line feed would otherwise be measured as one more line.
            const QString text = label->text().chopped(1);
            const QRect inside = label->contentsRect();
            const QFontMetrics metrics(label->font());
            // The rectangle has the label's inner width and a height no text here reaches, so only
            // the width decides where lines break and the result is the height they need.
            const int needed
                = metrics.boundingRect(QRect(0, 0, inside.width(), 100000), Qt::TextWordWrap, text)
                      .height();
            if (needed >= 2 * metrics.lineSpacing())
                ++wrapped;
            EXPECT_LE(needed, inside.height()) << text.toStdString();
            EXPECT_TRUE(row->rect().contains(label->geometry())) << text.toStdString();
            // The row's place in the list must lie wholly within the visible part, not merely
            // exist further down.
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(item)))
                << text.toStdString();
        }
        // Guards the test itself: if no text wrapped, the height checks would say nothing about
        // several lines.
        EXPECT_GT(wrapped, 0) << "the texts wrap in the pop-up's label font";
        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(popUp->rect().contains(list->geometry()));
        EXPECT_EQ(popUp->width(), 280);
        EXPECT_GE(popUp->height(), 160);
        // The corner stays fixed and the width stays 280, so extra height moves the top edge
        // upwards.
        EXPECT_EQ(popUp->geometry().bottomRight(), area.bottomRight());
        QMetaObject::invokeMethod(popUp.get(), "hidePopUp");
    }

    // A notice of one short line leaves the window at its form's size again.
    popUp->showPopUp(u"Premier");
    // The last round above made the window taller, so this also shows that it shrinks back.
    EXPECT_EQ(popUp->size(), QSize(280, 160));
    EXPECT_EQ(list->geometry(), QRect(8, 40, 260, 110));
    EXPECT_EQ(updateLink->geometry().topLeft(), QPoint(40, 120));
}

TEST_F(NotificationPopUpTest, CloseEmptiesTheQueueButTheWelcomeLinkKeepsIt)
{
    popUp->showPopUp(u"Ancien");
    auto *close = kdtest::child<QPushButton>(kdtest::child<KDTitleBar>(popUp, "frameTitle"),
                                             "pushButtonClose");
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(popUp->isVisible());
    popUp->showPopUp(u"Nouveau");
    EXPECT_EQ(rows(), QStringList({"Nouveau"}));

    QSignalSpy welcomeScreen(popUp.get(), &KDNotificationPopUp::showWelcomeScreen);
    // The second argument asks for the welcome heading and link. The empty message is still queued
    // and appears as an empty row further down.
    popUp->showPopUp(std::u16string(), true);
    EXPECT_FALSE(welcome->isHidden());
    EXPECT_FALSE(welcomeLink->isHidden());
    // Announces the welcome screen and hides the pop-up as the close button does, but leaves the
    // queue alone.
    QTest::mouseClick(welcomeLink, Qt::LeftButton);
    EXPECT_EQ(welcomeScreen.count(), 1);
    EXPECT_FALSE(popUp->isVisible());
    popUp->showPopUp(u"Encore");
    // The first two come from the earlier shows, since no tick has passed and nothing emptied the
    // queue.
    EXPECT_EQ(rows(), QStringList({"Nouveau", "", "Encore"}));
    EXPECT_TRUE(welcomeLink->isHidden());
}

TEST_F(NotificationPopUpTest, NewVersionNoticeAndItsLink)
{
    UrlRecorder browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    // File addresses are caught too, so one that was opened would raise the recorder's count.
    QDesktopServices::setUrlHandler("file", &browser, "open");

    popUp->showPopUp(u"Gardé");
    popUp->showPopUpNewVersion(false, u"https://www.tutelio.fr/changelog/8.1.html");
    EXPECT_TRUE(popUp->isVisible());
    // The list is cleared for this notice, but the queue is not: the message comes back with the
    // next ordinary show.
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(updateLink->isHidden());
    EXPECT_FALSE(welcome->isHidden());
    EXPECT_TRUE(welcome->text().contains("Une mise à jour est disponible"));

    popUp->showPopUpNewVersion(true, u"https://www.tutelio.fr/changelog/8.1.html");
    EXPECT_FALSE(updateLink->isHidden());
    EXPECT_EQ(updateLink->text(), "en savoir plus");
    QTest::mouseClick(updateLink, Qt::LeftButton);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.front(), QUrl("https://www.tutelio.fr/changelog/8.1.html"));

    // An address that is not a web page is never handed to the desktop.
    popUp->showPopUpNewVersion(true, u"file:///tmp/setup.exe");
    // The link is still there to click, but the count stays at the one web page opened before.
    QTest::mouseClick(updateLink, Qt::LeftButton);
    EXPECT_EQ(browser.opened.size(), 1);

    // The queue survived; the heading stays after a later show.
    popUp->showPopUp(u"Après");
    EXPECT_EQ(rows(), QStringList({"Gardé", "Après"}));
    EXPECT_TRUE(welcome->isHidden());

    tick(10);
    EXPECT_FALSE(popUp->isVisible());
    // Running out of time also puts the link away, so it does not return with the next notice.
    EXPECT_TRUE(updateLink->isHidden());
    // Handlers are registered for the whole process and browser is local, so both are removed
    // before it goes out of scope.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("file");
}

} // namespace

#include "NotificationPopUpTest.moc"
