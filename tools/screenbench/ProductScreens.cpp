/*
 * Drives the program's real screens in this process by clicks and typed keys, and adds the
 * milliseconds of each gesture to the caller's samples. A timed method finds its widgets by object
 * name, then hands timeGesture an action and a condition that tells when the result is on screen;
 * steps that must not count run before it or go into a discarded vector. Calls build on each
 * other: show comes first, openSites before the site gestures, and closeChild before another child
 * is opened or the wizard is run. Where a dialog has to be answered, a ModalDriver is set up
 * before the click that raises it.
 */
#include "ProductScreens.h"

#include "Gestures.h"
#include "KDChildSettings.h"
#include "KDCommonScreen.h"
#include "KDDataManager.h"
#include "KDHome.h"
#include "KDListWidgetItem.h"
#include "KDProfileCreation.h"
#include "KDURLLine.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace screenbench {

namespace {

// The program's pause between two steps of the home screen's worker; its
// first wait is left out, the screens being shown already.
constexpr int kWorkerStepMs = 100;
// Both typed into the wizard and used to find the new profile for deletion, so no profile of the
// family may already have this name.
const QString kWizardChild = QStringLiteral("Petit Chat");

// Until setServiceTime is called the function answers 0, so saveAfterYes then subtracts nothing.
ServiceTime &serviceTime()
{
    static ServiceTime time = [](Clock::time_point) { return 0.0; };
    return time;
}

// Passes a null screen through as null, so a lookup can be written directly on settings(), which
// is null while no child is shown.
template<typename Widget = QWidget>
Widget *part(QWidget *screen, const char *name)
{
    return screen ? screen->findChild<Widget *>(QLatin1String(name)) : nullptr;
}

// The lists give their rows widgets only where they can be seen: a row out
// of view is scrolled to first (outside any timed gesture).
QWidget *rowWidget(QListWidget *list, int index)
{
    QListWidgetItem *item = list->item(index);
    if (!list->itemWidget(item)) {
        list->scrollToItem(item);
        QCoreApplication::processEvents();
    }
    return list->itemWidget(item);
}

// Only the row widget knows its profile, so each row on the way is scrolled into view; callers do
// this before the clock starts.
QListWidgetItem *profileRow(QListWidget *list, int profileId)
{
    for (int i = 0; list && i < list->count(); ++i) {
        auto *row = qobject_cast<KDListWidgetItem *>(rowWidget(list, i));
        if (row && row->getProfileID() == profileId)
            return list->item(i);
    }
    return nullptr;
}

QListWidgetItem *siteRow(QListWidget *list, const QString &address)
{
    // A site's row carries its address as tooltip: it is scrolled to
    // directly, as a parent would, without giving every row on the way a
    // widget.
    for (int i = 0; list && i < list->count(); ++i) {
        if (list->item(i)->toolTip() != address)
            continue;
        auto *row = qobject_cast<KDURLLine *>(rowWidget(list, i));
        if (row && row->text() == address)
            return list->item(i);
    }
    // Reached when no row's tooltip led to the site: each row is then brought into view and its
    // widget's own text compared.
    for (int i = 0; list && i < list->count(); ++i) {
        auto *row = qobject_cast<KDURLLine *>(rowWidget(list, i));
        if (row && row->text() == address)
            return list->item(i);
    }
    return nullptr;
}

} // namespace

void setServiceTime(ServiceTime time)
{
    serviceTime() = std::move(time);
}

// Constructor and destructor are defined here because the header only forward-declares KDHome, and
// unique_ptr needs the complete type to delete it.
ProductHome::ProductHome() = default;

ProductHome::~ProductHome() = default;

bool ProductHome::show(int rows)
{
    KD::testing::setHomeWorkerTimings(0, kWorkerStepMs);
    home = std::make_unique<KDHome>();
    home->show();
    return settle([this, rows] { return home->rowCount() == rows; })
           || failed("the home screen did not list the family");
}

KDChildSettings *ProductHome::settings() const
{
    // The host can exist while hidden, so a closed child reads as null rather than as the last one
    // shown.
    KDCommonScreen *host = home->childSettingsHost();
    return host && host->isVisible() ? host->childSettings() : nullptr;
}

bool ProductHome::openChild(int profileId, std::vector<double> &samples)
{
    QListWidgetItem *item = profileRow(part<QListWidget>(home.get(), "listWidgetUsers"), profileId);
    if (!item)
        return failed("the home screen has no row for profile " + std::to_string(profileId));
    auto *list = item->listWidget();
    // The profile is compared as well, so that settings still showing another child do not end the
    // timing.
    return timeGesture([&](Clock::time_point &) { clickRow(list, item); },
                       [this, profileId] {
                           return home->isSettingsOpen() && settings()
                                  && settings()->userId() == uint32_t(profileId);
                       },
                       samples);
}

bool ProductHome::openSites(int profileId)
{
    std::vector<double> untimed;
    if (!openChild(profileId, untimed))
        return false;
    clickAt(part(settings(), "btSites"));
    return settle([this] { return settings()->currentTab() == KDChildSettings::TabSites; });
}

bool ProductHome::closeChild()
{
    {
        // Ended before the wait: its poll would keep the screen busy.
        ModalDriver answer(clickInModal("pushButtonNo"));
        home->closeChildSettings();
        home->closeTips();
    }
    return settle([this] { return !home->isSettingsOpen() && home->isVisible(); })
           || failed("the child settings did not close");
}

bool ProductHome::scrollAllSites()
{
    return scrollThrough(part<QListWidget>(settings(), "listWidgetListSiteAuthorise"))
           && scrollThrough(part<QListWidget>(settings(), "listWidgetListSiteBlock"));
}

bool ProductHome::addSite(const QString &address, std::vector<double> &samples)
{
    auto *field = part<QLineEdit>(settings(), "lineEditSiteAuthorise");
    auto *list = part<QListWidget>(settings(), "listWidgetListSiteAuthorise");
    if (!field || !list)
        return failed("the sites page has no allowed list");
    QTest::keyClicks(field, address);
    // Counted before the click; the settle that follows keeps the work caused by typing out of the
    // sample.
    const int before = list->count();
    return settle()
           && timeGesture(
               [&](Clock::time_point &) { clickAt(part(settings(), "pushButtonSiteAuthorise")); },
               [&] { return list->count() == before + 1; }, samples);
}

bool ProductHome::removeSite(const QString &address, std::vector<double> &samples)
{
    auto *list = part<QListWidget>(settings(), "listWidgetListSiteAuthorise");
    QListWidgetItem *item = siteRow(list, address);
    if (!item)
        return failed("the allowed list has no row " + address.toStdString());
    // The delete button is looked for only once the row is selected and the screen is still.
    clickRow(list, item);
    if (!settle())
        return false;
    QWidget *remove = part(list->itemWidget(item), "pushButtonDelete");
    if (!remove || !remove->isVisible())
        return failed("a selected site has no delete button");
    // The clock restarts at the click on Yes, leaving out the time the question took to appear.
    // The row count is captured before the gesture runs.
    return timeGesture(
        [&](Clock::time_point &start) {
            ModalDriver answer(clickInModal("pushButtonYes", &start));
            clickAt(remove);
        },
        [&, before = list->count()] { return list->count() == before - 1; }, samples);
}

bool ProductHome::saveAfterYes(const QString &address, std::vector<double> &samples)
{
    // An earlier round ends on the planning tab, so each one first returns to the sites.
    clickAt(part(settings(), "btSites"));
    std::vector<double> untimed;
    if (!settle([this] { return settings()->currentTab() == KDChildSettings::TabSites; })
        || !addSite(address, untimed))
        return false;
    // Keeps the moment of the Yes click beyond the gesture, for the subtraction below.
    Clock::time_point yes;
    if (!timeGesture(
            [&](Clock::time_point &start) {
                ModalDriver answer(clickInModal("pushButtonYes", &start));
                clickAt(part(settings(), "btPlanning"));
                yes = start;
            },
            [this] { return settings()->currentTab() == KDChildSettings::TabPlanning; }, samples))
        return false;
    // The last sample is the one timeGesture just added: 62 ms with 20 ms of service time since
    // Yes becomes 42 ms.
    samples.back() -= serviceTime()(yes);
    return true;
}

bool ProductHome::wizardFinish(std::vector<double> &samples)
{
    const int before = home->rowCount();
    // Makes the handler that fills in the wizard. It returns false for any other modal, and sets
    // the start just before the last click, so typing is not timed.
    const auto finish = [](Clock::time_point *start) {
        return [start](QWidget *modal) {
            auto *wizard = qobject_cast<KDProfileCreation *>(modal);
            if (!wizard)
                return false;
            QWidget *next = part(wizard, "pushButtonNext");
            QTest::keyClicks(part(wizard, "lineEditName"), kWizardChild);
            // Three steps lead from the name to the password fields; the fourth click, below,
            // finishes.
            for (int step = 0; step < 3; ++step)
                QTest::mouseClick(next, Qt::LeftButton);
            QTest::keyClicks(part(wizard, "lineEditPassword"), QStringLiteral("abcd"));
            QTest::keyClicks(part(wizard, "lineEditPasswordConfirm"), QStringLiteral("abcd"));
            *start = Clock::now();
            QTest::mouseClick(next, Qt::LeftButton);
            return true;
        };
    };
    if (!timeGesture(
            [&](Clock::time_point &start) {
                ModalDriver drive(finish(&start));
                clickAt(part(home.get(), "pushButtonAddUser"));
            },
            [&] { return home->isVisible() && home->rowCount() == before + 1; }, samples))
        return false;
    // The next round starts from the same family.
    KDDataManager *data = KDDataManager::instance();
    for (const auto &entry : data->getUserInfoList()) {
        // The new profile's id is not known here, so it is found by name.
        if (QString::fromStdU16String(entry.second.getName()) == kWizardChild)
            data->deleteUser(entry.first, false);
    }
    // The next round's count is taken from this list, so the row must be gone first.
    return settle([&] { return home->rowCount() == before; })
           || failed("the wizard's profile did not leave the home screen");
}

bool buildHomeList(int rows, std::vector<double> &samples)
{
    // With the worker idle, the rows come from takeUserList alone; show passes 0 instead to have
    // it run.
    KD::testing::setHomeWorkerTimings(-1, kWorkerStepMs);
    KDHome home;
    home.show();
    if (!settle())
        return false;
    // Fetched before the gesture, so reading the cache is not timed. A family of 999 profiles is
    // expected to give 996 rows.
    const std::map<int, KDUserInfo> users = KDDataManager::instance()->getUserInfoList();
    return timeGesture(
        [&](Clock::time_point &) {
            home.takeUserList(users, 1);
            home.updateHomeScreen();
        },
        [&] { return home.rowCount() == rows; }, samples);
}

} // namespace screenbench
