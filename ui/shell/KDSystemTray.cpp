/*
 * Keeps the notification-area icon, its tooltip and its context menu in step with the data
 * manager's state, and turns the user's clicks into signals. updateSystemTray is the full refresh:
 * it rebuilds the menu, picks the icon and writes the tooltip, reading the state afresh from
 * KDDataManager. The waiting-update flag is held here and decides both a menu entry and the icon
 * variant. doMenuAction and activeTray answer the user mostly by emitting requests, while
 * confirmDisconnect changes the logged-in profile itself. Nothing here polls, so a change made
 * elsewhere shows only when an update method runs again.
 */
#include "KDSystemTray.h"

#include "KDCodeTables.h"
#include "KDCursor.h"
#include "KDDataManager.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDMessageBox.h"
#include "KDUserInfo.h"
#include "KDWindowPlacement.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QTextDocument>

#include <map>

using KD::commonText;

namespace {

// Profiles that are none of default, offline, Windows-bound, disabled or the
// further kind: plain children, the parent and whoever is logged in.
constexpr uint16_t kNotCountedForMenu = 0x3d;
// Every flag bit up to "logged in": a child that could log in now.
constexpr uint16_t kNotCountedAsActive = 0x7f;

constexpr int kLevelParent = 7;

// Both members point at string literals, so an entry owns nothing and stays valid as long as the
// program runs.
struct TrayIcons
{
    const char *plain;
    const char *withUpdate;
};

// Maps a profile level or an IconCode to its two resource paths. A code with no entry, such as 8,
// makes setTrayIcon return false. Level 0 has the same path twice, so at that level a waiting
// update shows in the menu but not in the icon.
const std::map<int, TrayIcons> &iconTable()
{
    // Built on the first call and shared by later ones, which lets setTrayIcon compare an iterator
    // from one call with the end from another.
    static const std::map<int, TrayIcons> table = {
        {0, {":/images/app.ico", ":/images/app.ico"}},
        {1, {":/images/ChildProfile.ico", ":/images/ChildProfile_update.ico"}},
        {2, {":/images/PreTeenager.ico", ":/images/PreTeenager_update.ico"}},
        {3, {":/images/Teenager.ico", ":/images/Teenager_update.ico"}},
        {4, {":/images/AdultProfile.ico", ":/images/AdultProfile_update.ico"}},
        {5, {":/images/6YearsOld.ico", ":/images/6YearsOld_update.ico"}},
        {6, {":/images/Custom.ico", ":/images/Custom_update.ico"}},
        {kLevelParent, {":/images/Parent.ico", ":/images/Parent_update.ico"}},
        {KDSystemTray::IconUnlock, {":/images/unlock.ico", ":/images/unlock_update.ico"}},
        {KDSystemTray::IconNoUser, {":/images/lock.ico", ":/images/lock_update.ico"}},
    };
    return table;
}

// Only the status value 1 counts as running. With any other value the menu lacks the parent and
// child entries, the tooltip is the inactive one and a double click asks for the administrator
// login.
bool serviceActive()
{
    return KDDataManager::instance()->getServiceStatusValue() == 1;
}

// A menu entry shows '&' as the mark of its shortcut letter; a profile name
// is shown as it is written.
QString plainMenuText(const QString &text)
{
    // "Tom & Co" becomes "Tom && Co", which the menu draws as "Tom & Co".
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The tray's boxes open over the program's window in use, whose transient
// they are, or in the middle of the screen when none of ours is active.
void placeTrayBox(KDMessageBox &box)
{
    if (QWidget *active = QApplication::activeWindow())
        box.placeOver(active);
    else
        KD::centerOnScreen(&box);
}

// The two-button question box of the tray, centred and run modally.
int askYesNo(const QString &message)
{
    KDMessageBox box(nullptr);
    box.setMessage(message);
    // The question may carry a profile name, which is never markup.
    if (QLabel *label = box.findChild<QLabel *>(QStringLiteral("labelMain")))
        label->setTextFormat(Qt::PlainText);
    box.setType(2, QString(), QString(), commonText("ids_NO"), commonText("ids_YES"));
    placeTrayBox(box);
    box.exec();
    // Read only after exec has returned. Callers go on for KDMessageBox::Yes alone, so every other
    // result counts as a no.
    return box.result;
}

} // namespace

KDSystemTray::KDSystemTray()
    : QObject(nullptr)
    , actionHelp(nullptr)
    , actionAbout(nullptr)
    , actionLoginAdmin(nullptr)
    , actionLoginUser(nullptr)
    , actionDisconnect(nullptr)
    , actionLoginParent(nullptr)
    , actionLogoutParent(nullptr)
    , actionChangeProfile(nullptr)
    , actionUpdate(nullptr)
    , actionReportAdd(nullptr)
    , actionUninstall(nullptr)
    , isUpdateAvailable(false)
{
    // Construction goes on regardless: Qt adds a visible icon by itself if a notification area
    // turns up later.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a notification area the welcome notice stays the way in.
        KDLogLine::warn() << "No system tray available: the tray icon and its menu cannot be shown";
    }
    // Gives the icon a picture before any profile has been looked up. It also stays if the refresh
    // below meets a level that the table lacks.
    setTrayIcon(0);

    menu.setStyleSheet(
        QStringLiteral("QMenu{background-color:rgb(0,0,0);color:rgb(255,255,255);"
                       "border:1px solid gray;border-top:none;border-bottom:none;}"
                       "QMenu::item{background-color:rgb(0,0,0);color:rgb(255,255,255);"
                       "height:25px;width:200px;}"
                       "QMenu::item:selected{background-color:gray;color:rgb(255,255,255);}"));

    // The actions must exist before updateSystemTray runs below, because updateMenuItem adds them
    // to the menu and the pointers are null until here.
    actionLoginAdmin = makeAction("ids_systrayLoginAdmin");
    actionLoginParent = makeAction("ids_systrayLoginParent");
    actionLogoutParent = makeAction("ids_systrayLogoutParent");
    actionHelp = makeAction("ids_systrayHelp");
    actionAbout = makeAction("ids_systrayAbout");
    actionLoginUser = makeAction("ids_systrayLoginUser");
    actionDisconnect = makeAction("ids_systrayDisconnect");
    actionChangeProfile = makeAction("ids_systrayChangeProfile");
    actionUpdate = makeAction("ids_systrayMettreAJour");
    actionReportAdd = makeAction("ids_systrayReportAdd");
    actionUninstall = makeAction("ids_systrayUninstall");

    // font() returns a copy, so the changes reach the menu entry only through setFont.
    QFont bold = actionLoginAdmin->font();
    bold.setWeight(75);
    bold.setFamily(QStringLiteral("Arial"));
    bold.setPixelSize(13);
    actionLoginAdmin->setFont(bold);

    updateSystemTray();
    // The icon refers to this one menu object, so later refills by updateMenuItem show without
    // setting it again.
    trayIcon.setContextMenu(&menu);
    trayIcon.setVisible(true);

    // One slot serves the whole menu: a new entry needs a branch in doMenuAction, not a connection
    // of its own.
    connect(&menu, &QMenu::triggered, this, &KDSystemTray::doMenuAction);
    connect(&trayIcon, &QSystemTrayIcon::activated, this, &KDSystemTray::activeTray);
    connect(&menu, &QMenu::aboutToShow, this, &KDSystemTray::notifyShowing);
    connect(&menu, &QMenu::aboutToHide, this, &KDSystemTray::notifyHiding);
}

KDSystemTray::~KDSystemTray()
{
    // The menu is declared after trayIcon and is therefore destroyed first; detaching it here
    // keeps the icon from referring to a menu that is gone.
    trayIcon.setContextMenu(nullptr);
}

// The tray, not the menu, is the action's parent. QMenu::clear deletes actions that the menu owns,
// so this ownership is what lets updateMenuItem clear and refill with the same objects.
QAction *KDSystemTray::makeAction(const char *key)
{
    return new QAction(commonText(key), this);
}

void KDSystemTray::setUpdateAvailable(bool available)
{
    // Set before the refresh, since both updateMenuItem and setTrayIcon read the flag.
    isUpdateAvailable = available;
    updateSystemTray();
}

bool KDSystemTray::updateSystemTray()
{
    KDLogLine::trace() << "KDSystemTray::updateSystemTray"
                       << "IN";
    updateMenuItem();
    updateIcon();
    updateToolTip();
    KDLogLine::trace() << "KDSystemTray::updateSystemTray"
                       << "OUT";
    return true;
}

// Rebuilds the menu from nothing, so the order of the addAction calls is the order on screen. The
// administrator login and the last three entries are there in every state; what stands between
// depends on the update flag, the service, who is logged in and how many profiles count.
void KDSystemTray::updateMenuItem()
{
    KDLogLine::trace() << "KDSystemTray::updateMenuItem"
                       << " IN";
    menu.clear();
    menu.addAction(actionLoginAdmin);
    if (isUpdateAvailable) {
        KDLogLine::trace() << "Add MAJ menu...";
        menu.addAction(actionUpdate);
    }

    KDDataManager *data = KDDataManager::instance();
    if (serviceActive()) {
        const std::map<int, KDUserInfo> users = data->getUserInfoList();
        std::u16string rid;
        // Fills rid with the current Windows account's identifier as text, to be compared with the
        // decimal form of the profile's number: 1001 matches "1001". If rid stays empty nothing
        // matches, as a number gives at least one digit.
        data->checkCurrentLoggedOnWindowsAccount(rid);
        KDUserInfo logged;
        const bool hasLogged = data->getLoggedUserInfo(logged);

        // A bound profile whose Windows account is the one in use gets the parent login only: no
        // log-out and no change to another profile, however many profiles there are.
        if (hasLogged && (logged.flags & KDUserInfo::FlagBound)
            && QString::number(logged.rid).toStdU16String() == rid) {
            KDLogLine::debug() << "- Logged in by a windows user";
            menu.addAction(actionLoginParent);
        } else {
            int counted = 0;
            for (const auto &user : users) {
                if ((user.second.flags & kNotCountedForMenu) == 0)
                    ++counted;
            }
            if (counted > 0) {
                // hasLogged is tested first, so the flags are read only from a profile that was
                // really filled in. With one counted profile only the parent login is offered;
                // from two on, the user login joins it.
                if (!hasLogged
                    || (logged.flags & (KDUserInfo::FlagDefault | KDUserInfo::FlagBound))) {
                    menu.addAction(actionLoginParent);
                    if (counted > 1)
                        menu.addAction(actionLoginUser);
                } else if (logged.flags & KDUserInfo::FlagParent) {
                    menu.addAction(actionLogoutParent);
                    if (counted > 1)
                        menu.addAction(actionLoginUser);
                } else {
                    // An ordinary profile is logged in. The change entry needs at least three
                    // counted profiles: with two, say the parent and this child, there is no other
                    // child to change to.
                    menu.addAction(actionLoginParent);
                    if (counted > 2)
                        menu.addAction(actionChangeProfile);
                    // The action is reused, so its text is set anew on each rebuild and follows
                    // the name of whoever is logged in now.
                    actionDisconnect->setText(
                        plainMenuText(commonText("ids_systrayDisconnect")
                                      + QString::fromStdU16String(logged.getName())));
                    menu.addAction(actionDisconnect);
                }
            }
        }
    }

    menu.addAction(actionHelp);
    menu.addAction(actionUninstall);
    menu.addAction(actionAbout);
}

// Nobody logged in gives the lock icon through IconNoUser. A profile of level 3 gives the teenager
// icon, or its update variant while an update waits.
void KDSystemTray::updateIcon()
{
    KDUserInfo logged;
    if (KDDataManager::instance()->getLoggedUserInfo(logged)) {
        KDLogLine::info() << "System tray displays " << logged.level << " icon";
        setTrayIcon(logged.level);
    } else {
        KDLogLine::info() << "System tray displays NoUser Icon";
        setTrayIcon(IconNoUser);
    }
}

bool KDSystemTray::setTrayIcon(int code)
{
    const auto found = iconTable().find(code);
    if (found == iconTable().end())
        return false;
    // Path and icon change together and only for a known code, so iconPath names what the icon was
    // last set from.
    currentIconPath
        = QLatin1String(isUpdateAvailable ? found->second.withUpdate : found->second.plain);
    trayIcon.setIcon(QIcon(currentIconPath));
    return true;
}

void KDSystemTray::updateToolTip()
{
    // The profile name is left out while the service is inactive, even if somebody is logged in.
    if (!serviceActive()) {
        trayIcon.setToolTip(commonText("ids_inactiveSystrayTooltip"));
        return;
    }
    QString tip = commonText("ids_defaultSystrayTooltip");
    KDUserInfo logged;
    if (KDDataManager::instance()->getLoggedUserInfo(logged))
        tip += QStringLiteral(" - ") + QString::fromStdU16String(logged.getName());
    // A tooltip that looks like markup is drawn as such; a profile name is
    // shown as it is written.
    if (Qt::mightBeRichText(tip))
        tip = Qt::convertFromPlainText(tip);
    trayIcon.setToolTip(tip);
}

// Tells whether a double click should lead to the profile login. A logged-in bound profile answers
// no at once; otherwise one profile with none of the flags in kNotCountedAsActive is enough. With
// that mask, flags of 0x40 do not count and flags of 0 do.
bool KDSystemTray::hasActiveUser()
{
    KDDataManager *data = KDDataManager::instance();
    KDUserInfo logged;
    if (data->getLoggedUserInfo(logged) && (logged.flags & KDUserInfo::FlagBound))
        return false;
    int count = 0;
    for (const auto &user : data->getUserInfoList()) {
        if ((user.second.flags & kNotCountedAsActive) == 0)
            ++count;
    }
    KDLogLine::debug() << "Number of Active User: " << count;
    return count > 0;
}

// Reacts to a double click alone. A right click needs nothing here, because the icon opens its
// context menu itself.
void KDSystemTray::activeTray(QSystemTrayIcon::ActivationReason reason)
{
    KDLogLine::debug() << "KDSystemTray::activeTray " << int(reason);
    if (reason != QSystemTrayIcon::DoubleClick)
        return;
    if (serviceActive() && hasActiveUser())
        emit loginIntermediateRequested();
    else
        emit loginAdminRequested();
}

// Finds the entry by comparing pointers, not texts, so a translated or rewritten label such as the
// disconnect entry's does not matter. An action that matches none is ignored.
void KDSystemTray::doMenuAction(QAction *action)
{
    KDLogLine::trace() << "KDSystemTray::doMenuAction " << (action != nullptr);
    if (!action)
        return;
    KDLogLine::debug() << "Menu action: " << action->text().toStdU16String();
    if (action == actionHelp) {
        emit helpRequested();
    } else if (action == actionAbout) {
        emit aboutRequested();
    } else if (action == actionLoginAdmin) {
        emit loginAdminRequested();
    } else if (action == actionLoginParent) {
        emit loginParentRequested();
    } else if (action == actionLogoutParent || action == actionDisconnect) {
        // Both log-out entries share this path; confirmDisconnect looks up who is logged in and
        // words the question accordingly.
        confirmDisconnect();
    } else if (action == actionLoginUser) {
        emit loginUserRequested();
    } else if (action == actionChangeProfile) {
        emit changeProfile();
    } else if (action == actionUpdate) {
        if (askYesNo(commonText("ids_confirm_install")) == KDMessageBox::Yes)
            emit mettreAJourRequested();
    } else if (action == actionReportAdd) {
        emit doReportAddress();
    } else if (action == actionUninstall) {
        emit doUninstall();
    }
}

// Works on one copy of the user list taken at the start: finds the logged-in and the offline
// profile, asks, then has the data manager switch to the offline one.
void KDSystemTray::confirmDisconnect()
{
    KDDataManager *data = KDDataManager::instance();
    const std::map<int, KDUserInfo> users = data->getUserInfoList();
    int loggedId = 0;
    std::u16string loggedName;
    int offlineId = 0;
    bool offlineFound = false;
    // The map runs by ascending id and the first match wins for each role. For the logged-in
    // profile, id 0 means none found yet; the offline profile has its own flag, so id 0 is a valid
    // find there.
    for (const auto &user : users) {
        if (loggedId == 0 && (user.second.flags & KDUserInfo::FlagLogged)) {
            loggedId = user.first;
            loggedName = user.second.getName();
        }
        if (!offlineFound && (user.second.flags & KDUserInfo::FlagOffline)) {
            offlineId = user.first;
            offlineFound = true;
        }
    }
    KDLogLine::trace() << "loggedUserID;" << loggedName << ":" << loggedId;

    // Id 1 gets the parent-mode question without a name. Any other id gets the profile's name in
    // quotes, as in "Max" ?
    const QString question
        = loggedId == 1 ? commonText("ids_disconnectModeParent")
                        : commonText("ids_disconnectProfile") + QStringLiteral(" \"")
                              + QString::fromStdU16String(loggedName) + QStringLiteral("\" ?");
    if (askYesNo(question) != KDMessageBox::Yes)
        return;

    bool changed = false;
    {
        // The inner block ends the guard's life before the failure box below opens, so the wait
        // cursor covers only the change itself.
        KD::WaitCursorGuard wait;
        changed = data->changeLoggedUser(offlineId, false);
    }
    // Only a successful change refreshes the tray; after a failure it keeps showing the profile as
    // before.
    if (changed) {
        updateSystemTray();
        return;
    }
    KDMessageBox failure(nullptr);
    failure.setMessage(QStringLiteral("Impossible d'effectuer cette modification"));
    failure.setType(0, QString(), QString(), QString(), QString());
    placeTrayBox(failure);
    failure.exec();
}

void KDSystemTray::notifyShowing()
{
    KDLogLine::debug() << "Show context menu";
}

void KDSystemTray::notifyHiding()
{
    KDLogLine::debug() << "Hide context menu";
    emit hideContextMenu();
}
