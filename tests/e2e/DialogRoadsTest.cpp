// The controller's roads to the about box, the choice after log-in and the
// child log-in, against the simulator.
#include "ChildTestSupport.h"
#include "E2eSupport.h"
#include "KDAboutScreen.h"
#include "KDCommonScreen.h"
#include "KDDataManager.h"
#include "KDHome.h"
#include "KDLineEdit.h"
#include "KDListWidgetItem.h"
#include "KDLoginAdmin.h"
#include "KDLoginIntermediate.h"
#include "KDLoginUser.h"
#include "KDMainParent.h"
#include "KDRequestUser.h"
#include "KdTestSupport.h"
#include "SimFixture.h"
#include "TipsDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

std::vector<TipsDialog *> shownTips()
{
    std::vector<TipsDialog *> shown;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *tips = qobject_cast<TipsDialog *>(window); tips && tips->isVisible())
            shown.push_back(tips);
    return shown;
}

int aboutBoxes()
{
    int count = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        count += qobject_cast<KDAboutScreen *>(window) != nullptr;
    return count;
}

class DialogRoads : public e2e::FamilyTest
{
};

TEST_F(DialogRoads, AboutBoxRunsOnceAtATimeAndGoesWhenClosed)
{
    KDMainParent controller;
    bool checked = false;
    QTimer::singleShot(0, &controller, [&] {
        EXPECT_TRUE(controller.aboutIsShowing());
        // The tray entry chosen again while the box runs opens nothing.
        controller.showAboutScreen();
        EXPECT_EQ(aboutBoxes(), 1);
        checked = true;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<KDAboutScreen *>(window))
                window->close();
    });
    controller.showAboutScreen();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(controller.aboutIsShowing());
    EXPECT_EQ(aboutBoxes(), 0);
}

TEST_F(DialogRoads, AboutLinkOpensTheTermsOfUseWhateverTheLabelSays)
{
    e2e::UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    {
        KDAboutScreen about;
        about.show();
        QLabel *link = kdtest::child<QLabel>(&about, "lbURL");
        ASSERT_NE(link, nullptr);
        EXPECT_FALSE(link->openExternalLinks());
        // A real click on the link's first letters.
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(8, link->height() / 4));
        ASSERT_EQ(catcher.urls.size(), 1);
        // Whatever address the label's text carries, only the terms page of
        // the configured web service is opened.
        emit link->linkActivated(QStringLiteral("https://elsewhere.example/"));
    }
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
    ASSERT_EQ(catcher.urls.size(), 2);
    for (const QUrl &url : catcher.urls)
        EXPECT_EQ(url.toString(), "http://127.0.0.1:9/target/SARVOLT-FRA/eula.html");
}

TEST_F(DialogRoads, ChoiceLeadsToTheChildLogInWhichLogsTheChosenChildIn)
{
    kdsim::SimUser lucas = *e2e::model().user(4);
    kdsim::setPassword(lucas, u"lu44", 3);
    e2e::model().setUser(lucas);
    KDMainParent controller;
    controller.showLoginIntermediate();
    KDLoginIntermediate *choice = controller.loginIntermediateWindow();
    ASSERT_TRUE(choice->isVisible());
    QTest::mouseClick(kdtest::child<QPushButton>(choice, "pushButtonProtectUser"), Qt::LeftButton);

    KDLoginUser *login = controller.loginUserWindow();
    ASSERT_TRUE(login->isVisible());
    EXPECT_FALSE(choice->isVisible());
    // The disabled child and the logged-in offline profile are not offered.
    auto *users = kdtest::child<QComboBox>(login, "comboBoxUser");
    ASSERT_EQ(users->count(), 2);
    EXPECT_EQ(users->itemText(0), "Camille");
    EXPECT_EQ(users->itemText(1), "Lucas");

    users->setFocus();
    QTest::keyClick(users, Qt::Key_Down);
    auto *field = kdtest::child<KDLineEdit>(login, "lineEditPassword");
    QTest::keyClicks(field, "lu44");
    e2e::model().clearLog();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(login->isVisible());
    ASSERT_EQ(e2e::model().count(118), 1);
    EXPECT_EQ(e2e::model().count(118, 4), 1);
    EXPECT_TRUE(e2e::model().user(4)->flags & KDUserInfo::FlagLogged);

    // Its settings link leads to the administrator log-in.
    controller.showLoginUserScreen();
    QTest::mouseClick(kdtest::child<QPushButton>(login, "pushButtonDialogSettings"),
                      Qt::LeftButton);
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(controller.loginAdminWindow()->isVisible());
}

} // namespace

// A click on a child's row opens that child's settings in the host, in front
// of a hidden home screen; closing them brings the home screen back.
TEST_F(DialogRoads, RowClickOpensTheChildsSettingsAndTheirCloseBringsHomeBack)
{
    KDMainParent controller;
    KDHome *home = controller.homeWindow();
    QListWidget *list = e2e::showFamily(home);
    QSignalSpy shown(home, &KDHome::otherDialogShown);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 0);
    auto *row = qobject_cast<KDListWidgetItem *>(list->itemWidget(list->item(0)));
    ASSERT_NE(row, nullptr);
    // The click may rebuild the list (a refresh of the worker's), so the row
    // is read before it.
    const auto profileId = uint32_t(row->getProfileID());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());

    KDCommonScreen *host = home->childSettingsHost();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(home->isSettingsOpen());
    EXPECT_TRUE(host->isVisible());
    EXPECT_FALSE(home->isVisible());
    EXPECT_EQ(host->mode(), 1);
    EXPECT_EQ(host->userId(), profileId);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The first settings of the run come with the activity's help, once.
    ASSERT_EQ(shownTips().size(), 1u);
    EXPECT_FALSE(
        kdtest::child<QLabel>(shownTips()[0], "lbl_image")->pixmap(Qt::ReturnByValue).isNull());

    // A tab that changes what the tray shows asks for the tray's update.
    QSignalSpy trayAsked(home, &KDHome::updateSystemTray);
    QTest::mouseClick(kdtest::child<QWidget>(host, "btParametres"), Qt::LeftButton);
    EXPECT_EQ(trayAsked.count(), 1);

    // A second click while the settings are open opens nothing more.
    home->itemUserClick(list->item(0));
    EXPECT_EQ(shown.count(), 1);

    host->close(); // nothing changed: no question
    EXPECT_FALSE(host->isVisible());
    EXPECT_FALSE(home->isSettingsOpen());
    EXPECT_TRUE(home->isVisible());
    // The home screen says so once more when it shows again.
    ASSERT_GE(shown.count(), 2);
    EXPECT_EQ(shown.first().at(0).toBool(), true);
    EXPECT_EQ(shown.last().at(0).toBool(), false);

    shownTips()[0]->close();
    home->itemUserClick(list->item(0));
    EXPECT_TRUE(home->isSettingsOpen());
    EXPECT_TRUE(shownTips().empty());
    host->close();
}

// A refresh of the list that the worker queued before a click runs while the
// settings open (their exchanges wait in an event loop) and deletes the
// clicked row: the settings still open on the profile that was clicked.
TEST_F(DialogRoads, RowClickOpensItsProfileWhenARefreshRebuildsTheList)
{
    KDMainParent controller;
    KDHome *home = controller.homeWindow();
    QListWidget *list = e2e::showFamily(home);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 1);
    const int last = list->count() - 1;
    auto *row = qobject_cast<KDListWidgetItem *>(list->itemWidget(list->item(last)));
    ASSERT_NE(row, nullptr);
    const auto profileId = uint32_t(row->getProfileID());
    QPointer<QWidget> clicked(row);

    // The profile's import answers late, so the click surely waits in an
    // exchange, where the queued refresh runs.
    kdsim::SimFaultRule late;
    late.code = KDRequestUser::Code;
    late.mode = kdsim::SimFault::Delay;
    late.delayMs = 100;
    e2e::model().addFault(late);
    // The refresh brings a change to the clicked profile's row, which is
    // then built anew (a refresh replaces only the rows that changed).
    std::map<int, KDUserInfo> changed = KDDataManager::instance()->getUserInfoList();
    changed[int(profileId)].flags ^= KDUserInfo::FlagDisabled;
    QMetaObject::invokeMethod(
        home,
        [home, changed] {
            home->takeUserList(changed, 1);
            home->updateHomeScreen();
        },
        Qt::QueuedConnection);
    home->itemUserClick(list->item(last));
    EXPECT_TRUE(clicked.isNull()) << "the refresh ran while the settings opened";
    ASSERT_TRUE(home->isSettingsOpen());
    EXPECT_EQ(home->childSettingsHost()->userId(), profileId);
    home->childSettingsHost()->close();
}

// Hiding every window (a log-in asked for from the tray) closes the child's
// settings too, and the next row click may open them again.
TEST_F(DialogRoads, HidingEveryWindowClosesTheChildsSettings)
{
    KDMainParent controller;
    KDHome *home = controller.homeWindow();
    ASSERT_NE(e2e::openChildSettings(home), nullptr);

    ASSERT_FALSE(shownTips().empty());
    controller.hideAllDialog();
    EXPECT_TRUE(shownTips().empty());
    EXPECT_FALSE(home->isSettingsOpen());
    EXPECT_FALSE(home->childSettingsHost()->isVisible());
    EXPECT_FALSE(home->isVisible());
}

// Deleting the shown child: the service is asked once, the settings close,
// the home screen is told once and the row is gone after its worker's next
// refresh.
TEST_F(DialogRoads, DeletingTheShownChildRemovesItsRowAfterTheNextRefresh)
{
    KDMainParent controller;
    KDHome *home = controller.homeWindow();
    QListWidget *list = e2e::showFamily(home);
    ASSERT_NE(list, nullptr);
    const auto rowIds = [list] {
        QList<int> ids;
        for (int i = 0; i < list->count(); ++i)
            if (auto *row = qobject_cast<KDListWidgetItem *>(list->itemWidget(list->item(i))))
                ids << row->getProfileID();
        return ids;
    };
    const int camille = 3;
    ASSERT_TRUE(rowIds().contains(camille));
    home->itemUserClick(list->item(rowIds().indexOf(camille)));
    KDCommonScreen *host = home->childSettingsHost();
    ASSERT_TRUE(home->isSettingsOpen());
    ASSERT_EQ(host->userId(), uint32_t(camille));
    QSignalSpy deleted(host, &KDCommonScreen::userDeleted);
    e2e::model().clearLog();

    {
        childtest::BoxAnswers answers({childtest::Answer::Yes});
        QMetaObject::invokeMethod(host->childSettings(), "deleteProfile",
                                  Q_ARG(uint32_t, uint32_t(camille)));
        EXPECT_EQ(answers.messages.size(), 1);
    }
    EXPECT_EQ(e2e::model().count(113), 1);
    EXPECT_EQ(e2e::model().count(113, camille), 1);
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_FALSE(host->isVisible());
    EXPECT_FALSE(home->isSettingsOpen());
    EXPECT_TRUE(e2e::waitUntil([&] { return !rowIds().contains(camille) && !rowIds().isEmpty(); }))
        << "rows: " << rowIds().size();
    EXPECT_EQ(deleted.count(), 1);
}
