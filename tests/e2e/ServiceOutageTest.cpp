// The whole program while the service stops and comes back: a click during
// the outage answers at once, the tray says the protection is inactive, and
// once the service is back everything the program holds of it is read afresh.
#include "E2eSupport.h"
#include "KDCommonScreen.h"
#include "KDHome.h"
#include "KDLanguage.h"
#include "KDLineEdit.h"
#include "KDListWidgetItem.h"
#include "KDLoginAdmin.h"
#include "KDMainParent.h"
#include "KDRequestUser.h"
#include "KDSystemTray.h"
#include "KdTestSupport.h"
#include "SimFixture.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using KD::commonText;

bool trayInactive(KDMainParent &controller)
{
    return controller.trayWindow()->icon()->toolTip() == commonText("ids_inactiveSystrayTooltip");
}

QStringList rowNames(KDHome *home)
{
    QStringList names;
    auto *list = kdtest::child<QListWidget>(home, "listWidgetUsers");
    for (int row = 0; row < list->count(); ++row) {
        if (auto *widget = qobject_cast<KDListWidgetItem *>(list->itemWidget(list->item(row))))
            names << widget->getUserName();
    }
    return names;
}

class ServiceOutage : public e2e::FamilyTest
{
protected:
    void TearDown() override
    {
        if (!e2e::simulator().isRunning())
            e2e::simulator().start();
        e2e::resetFamily();
    }
};

TEST_F(ServiceOutage, AClickWhileTheServiceIsDownAnswersAtOnce)
{
    KDMainParent controller;
    KDHome *home = controller.homeWindow();
    QListWidget *list = e2e::showFamily(home);
    ASSERT_GT(list->count(), 0);
    EXPECT_FALSE(trayInactive(controller));

    e2e::simulator().stop();
    ASSERT_TRUE(e2e::waitUntil([&] { return trayInactive(controller); }, 2000))
        << "the tray follows the service";

    // A real click on the first child: its settings open, in their empty
    // state, without the program waiting for a service that is not there.
    QListWidgetItem *first = list->item(0);
    bool answered = false;
    QElapsedTimer timer;
    timer.start();
    // Input is answered again as soon as the click's own work is done.
    QTimer::singleShot(0, [&] { answered = true; });
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(first).center());
    const qint64 clickMs = timer.elapsed();
    EXPECT_LT(clickMs, 1000 * KD_TIME_SCALE);
    ASSERT_TRUE(home->isSettingsOpen());
    KDCommonScreen *host = home->childSettingsHost();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->isVisible());
    QTest::qWait(10);
    EXPECT_TRUE(answered);

    // Every later click is as quick: the service is not asked again and again.
    timer.restart();
    host->close();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_LT(timer.elapsed(), 1000 * KD_TIME_SCALE);
    EXPECT_FALSE(e2e::logText().contains("Receive cut after"));
    host->close();
}

TEST_F(ServiceOutage, TheServiceBackWithOtherDataIsReadAfresh)
{
    KDMainParent controller;
    KDHome *home = controller.homeWindow();
    ASSERT_NE(e2e::openChildSettings(home), nullptr);
    const int shownChild = 3;
    ASSERT_TRUE(e2e::model().user(shownChild).has_value());

    e2e::simulator().stop();
    ASSERT_TRUE(e2e::waitUntil([&] { return trayInactive(controller); }, 2000));
    // A request during the outage finds the service gone.
    EXPECT_FALSE(KDDataManager::instance()->importConfig());

    // While it was away the service's data changed, and no broadcast said so:
    // a profile renamed, one removed, the parent's password changed.
    kdsim::SimServiceModel &model = e2e::model();
    kdsim::SimUser renamed = *model.user(shownChild);
    renamed.name = u"Camille-Rose";
    model.setUser(renamed);
    std::vector<int32_t> children;
    for (int32_t id : model.userIds()) {
        if (id != shownChild && model.user(id)->flags == 0)
            children.push_back(id);
    }
    ASSERT_FALSE(children.empty());
    const int32_t removed = children.back();
    ASSERT_TRUE(model.removeUser(removed));
    kdsim::SimUser parent = *model.user(1);
    kdsim::setPassword(parent, u"Nouveau2", 3);
    model.setUser(parent);
    const int shownImports = model.count(KDRequestUser::Code, shownChild);

    ASSERT_TRUE(e2e::simulator().start());
    ASSERT_TRUE(e2e::waitUntil([&] { return !trayInactive(controller); }, 5000));
    ASSERT_TRUE(e2e::waitUntil(
        [] { return e2e::logText().contains("Service link restored: re-importing its data"); }));

    KDDataManager *data = KDDataManager::instance();
    KDUserInfo info;
    ASSERT_TRUE(data->getUserInfo(shownChild, info));
    EXPECT_TRUE(info.getName() == u"Camille-Rose");
    EXPECT_FALSE(data->getUserInfo(removed, info)) << "gone from the service, gone here";
    EXPECT_GT(model.count(KDRequestUser::Code, shownChild), shownImports)
        << "the open child's settings are read again";

    // The home screen shows the service's names, by its own watch.
    EXPECT_TRUE(e2e::waitUntil([&] {
        const QStringList names = rowNames(home);
        return names.contains("Camille-Rose") && !names.contains("Camille");
    })) << rowNames(home).join(',').toStdString();

    // The parent's password is the service's, not the one the cache had.
    if (home->childSettingsHost())
        home->childSettingsHost()->close();
    home->hide();
    controller.showLoginAdminScreen();
    KDLoginAdmin *login = controller.loginAdminWindow();
    ASSERT_TRUE(login->isVisible());
    e2e::typePassword(login, "Parent1");
    EXPECT_FALSE(home->isVisible()) << "the old password is refused";
    e2e::typePassword(login, "Nouveau2");
    EXPECT_TRUE(home->isVisible()) << "the service's password is taken";
}

} // namespace
