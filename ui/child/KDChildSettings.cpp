/*
 * Holds the five tabs of a child's settings and decides when their edits are saved or dropped.
 * Pages are built when their tab is first needed and then loaded with the child the other pages
 * show. Leaving a tab goes through confirmSavingData, which may ask the user and then saves the
 * current tab or reloads everything. After a save, the header and the saved page are filled again
 * from the data manager's cache. The tab number links the page array, the button table and the
 * pending tips, so m_currentTab must change only after the leave check has passed.
 */
#include "KDChildSettings.h"

#include "KDCategoryItem.h"
#include "KDChildAccount.h"
#include "KDChildActivite.h"
#include "KDChildCategory.h"
#include "KDChildPersonalList.h"
#include "KDChildPlanning.h"
#include "KDConfirmationPopUp.h"
#include "KDCursor.h"
#include "KDDataManager.h"
#include "KDHelper.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDPushButton.h"
#include "KDSettingsPage.h"
#include "KDStyle.h"
#include "KDUserInfo.h"
#include "TipsDialog.h"
#include "ui_KDChildSettings.h"

#include <system_error>

using KD::commonText;

// Shared by all instances. While it is false a tab's tips stay pending, because switchToTab clears
// the pending mark only when it shows them.
bool KDChildSettings::tipsEnabled = true;

namespace {

// One row per tab, found by position, so the rows must follow the tab constants. The button is an
// object name in the form, and the stem is the start of the tab's picture names. A null submitLog
// marks a tab with nothing to save, for which submitData only reloads.
struct TabInfo
{
    const char *button;
    const char *stem;
    int tipsScreen; // 0: the tab has no tips
    const char *submitLog;
};

const TabInfo kTabs[KDChildSettings::TabCount] = {
    {"btActivite", "menu-activite", 0, nullptr},
    {"btPlanning", "menu-planning", TipsDialog::Planning, "SUBMIT DATA - PLANNING"},
    {"btCategories", "menu-categories", TipsDialog::Categories, "SUBMIT DATA - CATEGORY"},
    {"btSites", "menu-sites", TipsDialog::Sites, "SUBMIT DATA - SITE"},
    {"btParametres", "menu-profil", TipsDialog::Account, "SUBMIT DATA - ACCOUNT"},
};

// Rows are searched by their level value, not by position, so their order is free and need not
// follow the numbers.
struct LevelHeader
{
    int level;
    const char *textKey;
    const char *image;
    const char *disabledImage;
};

const LevelHeader kLevels[] = {
    {1, "ids_profileChild", ":/images/Age3.png", ":/images/Age3_Disable.png"},
    {5, "ids_profileChild6", ":/images/Age6.png", ":/images/Age6_Disable.png"},
    {2, "ids_profilePreTeenager", ":/images/Age9.png", ":/images/Age9_Disable.png"},
    {3, "ids_profileTeenager", ":/images/Age13.png", ":/images/Age13_Disable.png"},
    {4, "ids_profileAdult", ":/images/Age18.png", ":/images/Age18_Disable.png"},
    {6, "ids_profileCustom", ":/images/AgeCustom.png", ":/images/AgeCustom_Disable.png"},
};

// The order in which the pages are asked about changes and completeness.
const int kAskOrder[] = {KDChildSettings::TabAccount, KDChildSettings::TabCategories,
                         KDChildSettings::TabSites, KDChildSettings::TabPlanning};

// The default stands for planning, the one tab of kAskOrder without a case of its own. A tab added
// to that list needs a case here, or its changes are logged as planning.
const char *changeLog(int tab)
{
    switch (tab) {
    case KDChildSettings::TabAccount:
        return "Account changed";
    case KDChildSettings::TabCategories:
        return "Category changed";
    case KDChildSettings::TabSites:
        return "Personal list changed";
    default:
        return "Planning changed";
    }
}

// A tab's own page, as the container builds it.
std::unique_ptr<KDSettingsPage> buildPage(int tab)
{
    switch (tab) {
    case KDChildSettings::TabActivity:
        return std::make_unique<KDChildActivite>();
    case KDChildSettings::TabPlanning: {
        auto planning = std::make_unique<KDChildPlanning>();
        KD::setWidgetTextColor(planning.get(), 11);
        return planning;
    }
    case KDChildSettings::TabCategories: {
        auto categories = std::make_unique<KDChildCategory>();
        categories->setHeaderColor(7);
        return categories;
    }
    case KDChildSettings::TabSites:
        return std::make_unique<KDChildPersonalList>();
    case KDChildSettings::TabAccount: {
        auto account = std::make_unique<KDChildAccount>();
        account->setNormalColor(KDColor::Color(11));
        account->setEditorColor(KDColor::Color(1));
        return account;
    }
    default:
        return nullptr;
    }
}

} // namespace

KDChildSettings::KDChildSettings(QWidget *parent) : QWidget(parent), ui(new Ui::KDChildSettings)
{
    KDLogLine::trace() << "KDChildSettings::KDChildSettings"
                       << " IN";
    ui->setupUi(this);
    setupLanguage(this, children());
    const QString tips = KDHelper::instance()->getToolTipStyleSheet();
    // A tool tip takes its look from the style sheet of the widget it belongs to, so the tool tip
    // rules are appended to the button's own sheet, and to the name label's below.
    ui->pushButtonBack->setStyleSheet(
        KD::pictureButtonStyle(QStringLiteral("QPushButton#pushButtonBack"),
                               QStringLiteral(":/images/ButtonBackParent.png"))
        + tips);
    ui->pushButtonBack->setToolTip(ui->pushButtonBack->toolTip().trimmed());
    ui->labelMemberName->setStyleSheet(ui->labelMemberName->styleSheet() + tips);
    // A profile name comes from the service and is never markup.
    ui->labelMemberName->setTextFormat(Qt::PlainText);
    for (int tab = 0; tab < TabCount; ++tab)
        applyTabStyle(tab, tab == m_currentTab);
    // The other pages wait for their tab: the categories and sites pages
    // alone cost several times a bare window.
    ensurePage(m_currentTab);
    KDLogLine::trace() << "KDChildSettings::KDChildSettings"
                       << " OUT";
}

KDChildSettings::~KDChildSettings()
{
    delete tipsDialog;
    // A page is owned by its pointer here and is also a Qt child of widgetPages. Destroying the
    // pages while that parent still exists lets each one take itself off the child list. If the
    // parent deleted them first, these pointers would dangle.
    for (auto &page : pages)
        page.reset();
    delete ui;
}

// Takes ownership of the page and destroys the one installed before. A null page leaves the tab
// empty, and ensurePage will then build the standard page when the tab is next needed.
void KDChildSettings::setPage(int tab, std::unique_ptr<KDSettingsPage> page)
{
    if (tab < 0 || tab >= TabCount)
        return;
    pages[tab] = std::move(page);
    KDSettingsPage *installed = pages[tab].get();
    if (!installed)
        return;
    QWidget *widget = installed->pageWidget();
    widget->setParent(ui->widgetPages);
    widget->setGeometry(0, 0, ui->widgetPages->width(), ui->widgetPages->height());
    // setParent hides a widget, so the visibility is set after it. Only the current tab's page may
    // show, which is why a page built in advance stays hidden.
    widget->setVisible(tab == m_currentTab);
    const QMetaObject *meta = widget->metaObject();
    // KDSettingsPage is not a QObject and the pages name their return signal differently, so the
    // signals are looked up by text. The planning page, for example, has doneEditing() and the
    // sites page returnPressed(). The "2" is the prefix that the SIGNAL macro puts before a
    // signature.
    for (const char *signal : {"returnPressed()", "done()", "doneEditing()"}) {
        if (meta->indexOfSignal(signal) >= 0)
            connect(widget, (QByteArray("2") + signal).constData(), this, SLOT(showScreenFiltre()));
    }
    if (meta->indexOfSignal("deleteRequested(uint32_t)") >= 0)
        connect(widget, SIGNAL(deleteRequested(uint32_t)), this, SLOT(deleteProfile(uint32_t)));
}

// Builds the page if needed, so asking for it has a cost. isPageBuilt answers without building
// anything.
KDSettingsPage *KDChildSettings::page(int tab)
{
    if (tab < 0 || tab >= TabCount)
        return nullptr;
    ensurePage(tab);
    return pages[tab].get();
}

bool KDChildSettings::isPageBuilt(int tab) const
{
    return tab >= 0 && tab < TabCount && pages[tab];
}

// Does nothing for a tab that already has its page, so it can be called before each use.
void KDChildSettings::ensurePage(int tab)
{
    if (tab < 0 || tab >= TabCount || pages[tab])
        return;
    setPage(tab, buildPage(tab));
    // It shows the child the other pages show, as if it had been loaded
    // with them.
    if (pages[tab] && m_pagesLoaded)
        pages[tab]->loadData(m_pagesUserId);
}

void KDChildSettings::setCommonScreen(QWidget *host)
{
    commonScreen = host;
}

// The activity page is not in kAskOrder and so is not activated here. Activating a page activates
// the top-level window that contains it.
void KDChildSettings::activateAllWindows()
{
    bool activated = false;
    for (int tab : kAskOrder) {
        if (pages[tab]) {
            pages[tab]->pageWidget()->activateWindow();
            activated = true;
        }
    }
    // Pages not built yet: the window they would have brought forward is
    // this one's.
    if (!activated)
        activateWindow();
    if (pages[TabAccount])
        pages[TabAccount]->pageWidget()->raise();
}

void KDChildSettings::closeTips()
{
    if (tipsDialog)
        tipsDialog->close();
}

// Returns false when the sites page is not on screen, so the position is passed on only while its
// rows can be edited.
bool KDChildSettings::endUrlEditing(const QPoint &position)
{
    if (!isPageVisible(TabSites))
        return false;
    return pages[TabSites]->endEditing(position);
}

// Refreshes the data manager's copy of the child without touching the header or the pages, so
// edits on screen stay. An id of 0 means no child has been loaded.
void KDChildSettings::reimportShownUser()
{
    if (m_userId == 0)
        return;
    KDLogLine::info() << "KDChildSettings::reimportShownUser " << m_userId;
    KDDataManager *data = KDDataManager::instance();
    data->importUser(static_cast<int>(m_userId));
    data->getSafeSearch(static_cast<int>(m_userId));
}

bool KDChildSettings::loadData(uint32_t userID)
{
    KDLogLine::trace() << "KDChildSettings::loadData"
                       << " IN";
    // Set even if the read below fails, whereas m_pagesUserId changes only once the profile was
    // found. A page built later therefore loads the same child as the pages already there.
    m_userId = userID;
    KDUserInfo info;
    // A failure in this block returns before the header or a page has changed. The page loads
    // further down are outside it, so a system_error from them reaches the caller.
    try {
        KDDataManager *data = KDDataManager::instance();
        data->importUser(static_cast<int>(userID));
        data->getSafeSearch(static_cast<int>(userID));
        if (!data->getUserInfo(static_cast<int>(userID), info))
            return false;
    } catch (const std::system_error &error) {
        KDLogLine::fatal() << "loadData failed " << std::string(error.what());
        return false;
    }

    showHeader(info);

    KDLogLine::info() << "User ID:" << userID;
    m_pagesLoaded = true;
    m_pagesUserId = userID;
    // Pages not built yet are skipped. ensurePage loads them later with m_pagesUserId.
    for (int tab : {TabActivity, TabAccount, TabPlanning, TabCategories, TabSites}) {
        if (pages[tab])
            pages[tab]->loadData(userID);
    }
    KDLogLine::trace() << "KDChildSettings::loadData"
                       << " OUT";
    return true;
}

void KDChildSettings::showHeader(const KDUserInfo &info)
{
    const QString name = QString::fromStdU16String(info.getName());
    ui->labelMemberName->setText(KDHelper::instance()->elideText(name, ui->labelMemberName));
    ui->labelMemberName->setToolTip(KD::plainToolTip(name));
    const bool disabled = (info.flags & KDUserInfo::FlagDisabled) != 0;
    // Levels without a row (0 and 7) keep the level text but get no image:
    // the previous child's avatar must not stay.
    QLatin1String image("");
    for (const LevelHeader &level : kLevels) {
        // A disabled child of level 5, for example, gets the ids_profileChild6 text and the
        // Age6_Disable picture.
        if (level.level != static_cast<int>(info.level))
            continue;
        ui->labelLevelName->setText(commonText(level.textKey));
        image = QLatin1String(disabled ? level.disabledImage : level.image);
    }
    ui->labelAvatar->clear();
    KD::setStyleSheetIfChanged(
        ui->labelAvatar,
        QStringLiteral("QLabel#labelAvatar{background-image:url(%1);}").arg(image));
}

void KDChildSettings::reloadAfterSave(int savedTab, int levelBefore)
{
    // The data manager's cache follows every request the service accepted,
    // and keeps the stored state of a refused one: the saved page shows it
    // again, the others hold nothing that changed.
    KDUserInfo info;
    // If the cache no longer knows the child, there is nothing to refill the header from, so
    // resetData imports the profile again.
    if (!KDDataManager::instance()->getUserInfo(static_cast<int>(m_userId), info)) {
        KDLogLine::info() << "Call resetData-----------";
        resetData();
        return;
    }
    KDLogLine::info() << "Reload the saved page-----------";
    showHeader(info);
    pages[savedTab]->loadData(m_userId);
    // A new level brings the level's categories, and the categories page
    // locks or frees its rows and SafeSearch by the level.
    if (savedTab == TabAccount && static_cast<int>(info.level) != levelBefore
        && pages[TabCategories])
        pages[TabCategories]->loadData(m_userId);
}

// Drops unsaved edits by loading the same child again. This imports the profile anew and fills
// every built page, not just the current one.
bool KDChildSettings::resetData()
{
    return loadData(m_userId);
}

bool KDChildSettings::isDataChanged()
{
    // Each page is asked once: asking ends an edit or sends repairs on some
    // pages, which must not run twice in one leave check.
    bool changed = false;
    // The loop does not stop at the first change, so each built page in kAskOrder is asked and
    // logs its own change. The activity page has nothing to save and is left out.
    for (int tab : kAskOrder) {
        if (pages[tab] && pages[tab]->isDataChanged()) {
            KDLogLine::info() << changeLog(tab);
            changed = true;
        }
    }
    return changed;
}

// True means the caller may leave the tab, false that it must stay. A system_error during the
// check or the save counts as false, so the user stays on the page.
bool KDChildSettings::confirmSavingData()
{
    try {
        return leaveCheck();
    } catch (const std::system_error &error) {
        KDLogLine::fatal() << "KDChildSettings: the leave check failed "
                           << std::string(error.what());
        return false;
    }
}

bool KDChildSettings::leaveCheck()
{
    // The current tab's page can be hidden, because showScreenFiltre hides all pages without
    // changing m_currentTab. Both conditions are therefore needed.
    const bool sitesShown = m_currentTab == TabSites && isPageVisible(TabSites);
    if (sitesShown) {
        KDLogLine::info() << "Current tab is filter";
        // Asked before isDataChanged, so an unfinished address stops the leave before any question
        // about saving.
        if (!pages[TabSites]->isDataComplete())
            return false; // the page has shown its own box
    }
    if (!isDataChanged()) {
        KDLogLine::info() << "Nothing changed. No need to show confimation pop-up";
        return true;
    }
    bool complete = true;
    for (int tab : kAskOrder) {
        if (pages[tab] && !pages[tab]->isDataComplete()) {
            complete = false;
            break;
        }
    }

    const QString completeText = commonText("ids_completeModification");
    const QString cancelText = commonText("ids_cancelModification");
    // The answer of the invalid and the incomplete pop-ups.
    auto completeOrCancel = [&](const char *messageKey) {
        const KDMessageBox::Result answer
            = showConfirmationPopUp(QString(), commonText(messageKey), completeText, cancelText);
        if (answer == KDMessageBox::Yes) {
            KDLogLine::info() << "User wants to complete data";
            if (m_currentTab == TabAccount && pages[TabAccount])
                pages[TabAccount]->checkAndFocusIncorrectFields();
            return false;
        }
        if (answer == KDMessageBox::No) {
            KDLogLine::info() << "User wants to cancel all changes";
            resetData();
            return true;
        }
        return false;
    };

    if (!complete) {
        KDLogLine::info() << "Show confimation pop-up. Data's not completed";
        if (sitesShown)
            return false;
        return completeOrCancel("ids_incompleteWhenPass");
    }

    // submitData saves only the current tab, so only that page's validity matters. The activity
    // tab and a tab without a page count as valid.
    const bool valid
        = m_currentTab == TabActivity || !pages[m_currentTab] || pages[m_currentTab]->isDataValid();
    if (!valid) {
        KDLogLine::info() << "Show confimation pop-up. Data's not valid";
        return completeOrCancel("ids_incorrectWhenPass");
    }

    KDLogLine::info() << "Show confimation pop-up. Ask for saving data";
    const KDMessageBox::Result answer = showConfirmationPopUp(
        QString(), commonText("ids_completeWhenPass"), commonText("ids_YES"), commonText("ids_NO"));
    if (answer == KDMessageBox::Yes) {
        KDLogLine::info() << "User want to submit data";
        KD::WaitCursorGuard wait;
        lockScreen(true);
        try {
            submitData();
        } catch (...) {
            // A save that broke off must not leave the host locked.
            lockScreen(false);
            // Thrown on to confirmSavingData, which logs a system_error and answers false. Other
            // exceptions pass through to its caller.
            throw;
        }
        wait.release();
        lockScreen(false);
        return true;
    }
    if (answer == KDMessageBox::No) {
        KDLogLine::info() << "User want to cancel all changes";
        resetData();
        return true;
    }
    return false;
}

void KDChildSettings::submitData()
{
    const TabInfo &info = kTabs[m_currentTab];
    // Kept in a local so that the reload refers to the page that was saved, even if the current
    // tab were to change during the save.
    const int savedTab = m_currentTab;
    if (!info.submitLog || !pages[savedTab]) {
        KDLogLine::info() << "Call resetData-----------";
        resetData();
        return;
    }
    KDUserInfo before;
    // The level must be read before the save, because the cache follows each accepted request and
    // the old level is then gone. If it cannot be read, -1 is passed on. That matches no level in
    // kLevels, so an account save then reloads the categories as well.
    const bool known = KDDataManager::instance()->getUserInfo(static_cast<int>(m_userId), before);
    KDLogLine::info() << info.submitLog;
    pages[savedTab]->submitData();
    reloadAfterSave(savedTab, known ? static_cast<int>(before.level) : -1);
}

KDMessageBox::Result KDChildSettings::showConfirmationPopUp(QString title, QString mainText,
                                                            QString yesText, QString noText)
{
    return KD::showConfirmationPopUp(commonScreen, title, mainText, yesText, noText);
}

// The lock is a plain switch, not a counter: one call with false frees the screen however often it
// was locked. The sites page is told separately, besides being disabled with its container, and
// the host follows through lockParent.
void KDChildSettings::lockScreen(bool lock)
{
    ui->pushButtonBack->setEnabled(!lock);
    ui->widgetPages->setEnabled(!lock);
    if (isPageVisible(TabSites))
        pages[TabSites]->setLocked(lock);
    emit lockParent(lock);
}

void KDChildSettings::deleteProfile(uint32_t userID)
{
    KDLogLine::trace() << "KDChildSettings::deleteProfile"
                       << " IN";
    KDDataManager *data = KDDataManager::instance();
    const std::map<int, KDUserInfo> users = data->getUserInfoList();
    const auto found = users.find(static_cast<int>(userID));
    // An id missing from the list ends the request without a question.
    if (found == users.end())
        return;

    const char *message = "ids_confirmDeleteProfile";
    // This block only chooses the wording of the question. Unless the profile is logged in, the
    // plain confirmation is used.
    if (found->second.flags & KDUserInfo::FlagLogged) {
        std::u16string rid;
        data->checkCurrentLoggedOnWindowsAccount(rid);
        bool windowsMatch = false;
        for (const auto &entry : users) {
            const KDUserInfo &user = entry.second;
            // A profile matches the Windows account only if it is logged in, bound, not disabled
            // and not special. Its number is compared as decimal text, so a rid of 1001 matches
            // "1001". An empty account rid matches nothing.
            const bool bound = (user.flags & KDUserInfo::FlagLogged)
                               && (user.flags & KDUserInfo::FlagBound)
                               && !(user.flags & KDUserInfo::FlagDisabled)
                               && !(user.flags & KDUserInfo::FlagSpecial);
            if (bound && !rid.empty() && QString::number(user.rid).toStdU16String() == rid) {
                KDLogLine::info() << "Logged with windows profile";
                windowsMatch = true;
                break;
            }
        }
        const int normal = data->getNumberOfNormalUsers();
        KDLogLine::info() << "Total number of normal users: " << normal;
        // With one normal user and no Windows match, 1 <= 1 picks the default text. With a match
        // the threshold is 0, so the same single user gives the offline text.
        const int threshold = windowsMatch ? 0 : 1;
        message
            = normal <= threshold ? "ids_deleteUserLogIntoDefault" : "ids_deleteUserLogIntoOffline";
    }

    const KDMessageBox::Result answer = showConfirmationPopUp(
        QString(), commonText(message), commonText("ids_YES"), commonText("ids_NO"));
    // The deletion runs only after a Yes. If it fails, no signal is sent and the window stays
    // open.
    if (answer == KDMessageBox::Yes && data->deleteUser(static_cast<int>(userID), false)) {
        emit userDeleted();
        hide();
    }
    KDLogLine::trace() << "KDChildSettings::deleteProfile"
                       << " OUT";
}

void KDChildSettings::on_pushButtonBack_clicked()
{
    emit doneEditing();
}

// Reached from the pages' own return signals. Only a visible sites, planning or categories page
// goes through the leave check, and a refusal leaves it on screen.
void KDChildSettings::showScreenFiltre()
{
    for (int tab : {TabSites, TabPlanning, TabCategories}) {
        if (!isPageVisible(tab))
            continue;
        if (!confirmSavingData())
            return;
        pages[tab]->pageWidget()->hide();
    }
    // No tab has the number -1, so this hides every built page.
    showOnlyPage(-1);
    tabButton(m_currentTab)->clearFocus();
}

void KDChildSettings::on_btActivite_clicked()
{
    switchToTab(TabActivity);
}

void KDChildSettings::on_btPlanning_clicked()
{
    switchToTab(TabPlanning);
}

void KDChildSettings::on_btCategories_clicked()
{
    switchToTab(TabCategories);
}

void KDChildSettings::on_btSites_clicked()
{
    switchToTab(TabSites);
}

void KDChildSettings::on_btParametres_clicked()
{
    switchToTab(TabAccount);
}

void KDChildSettings::switchToTab(int tab)
{
    if (tab == m_currentTab)
        return;
    // The check works on m_currentTab, so it must run before that changes. Otherwise the wrong
    // page would be validated and saved.
    if (!confirmSavingData())
        return;
    applyTabStyle(m_currentTab, false);
    applyTabStyle(tab, true);
    // Set before ensurePage, because setPage compares the tab with m_currentTab to decide whether
    // a new page is shown.
    m_currentTab = tab;
    ensurePage(tab);
    showOnlyPage(tab);
    if (tab == TabActivity || tab == TabAccount)
        emit tabChanged();

    // Tips appear once per tab in this window: the mark is cleared after showing them.
    if (tipsPending[tab] && tipsEnabled) {
        TipsDialog::showFresh(tipsDialog, kTabs[tab].tipsScreen, this);
        tipsPending[tab] = false;
    }
}

// A tab whose page is not built is skipped, so ensurePage must come first if the page is to
// appear.
void KDChildSettings::showOnlyPage(int tab)
{
    for (int other = 0; other < TabCount; ++other) {
        if (pages[other])
            pages[other]->pageWidget()->setVisible(other == tab);
    }
}

bool KDChildSettings::isPageVisible(int tab) const
{
    // isVisible is also false while a parent is hidden, so no page counts as visible when the
    // settings themselves are not on screen. The tab number is not range-checked here.
    return pages[tab] && pages[tab]->pageWidget()->isVisible();
}

// The names in kTabs must match the form's object names, since the callers use the result
// directly.
KDPushButton *KDChildSettings::tabButton(int tab) const
{
    return findChild<KDPushButton *>(QLatin1String(kTabs[tab].button));
}

void KDChildSettings::applyTabStyle(int tab, bool selected)
{
    const QString name = QLatin1String(kTabs[tab].button);
    const QString stem = QLatin1String(kTabs[tab].stem);
    const QString rule = QStringLiteral("QPushButton#%1%2{background-image:url(:/images/%3.png)}");
    QString style;
    if (selected) {
        // A selected tab has one rule only, so hovering or pressing does not change its picture.
        style = rule.arg(name, QString(), stem + QStringLiteral("-selected"));
    } else {
        // For btSites this gives menu-sites.png, then menu-sites-hover.png for hover and
        // menu-sites-selected.png for pressed. When several states apply, the later rule wins, so
        // the order matters: focus comes last and brings back the plain picture.
        style = rule.arg(name, QString(), stem)
                + rule.arg(name, QStringLiteral(":hover"), stem + QStringLiteral("-hover"))
                + rule.arg(name, QStringLiteral(":pressed"), stem + QStringLiteral("-selected"))
                + rule.arg(name, QStringLiteral(":focus"), stem);
    }
    tabButton(tab)->setStyleSheet(style + QStringLiteral("QPushButton#%1{border:none}").arg(name));
}
