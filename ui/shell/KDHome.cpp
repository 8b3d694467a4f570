/*
 * Turns the watcher's user lists into the rows of the home window and opens the other dialogs from
 * it. A list passes through takeUserList, which caches it and emits userListUpdated;
 * updateHomeScreen then compares new row descriptions with the shown ones, and buildRow makes the
 * widgets from them on demand. The window hides itself while the child settings, the parent
 * settings or the creation wizard is up, and otherDialogShown tells listeners about it.
 * settingsOpen spans the time from a click on a row until commonScreenClosed, and the reload and
 * close calls for the child settings do nothing outside it.
 */
#include "KDHome.h"

#include "KDFramelessWindow.h"

#include "KDChildSettingsHost.h"
#include "KDCommonScreen.h"
#include "KDCursor.h"
#include "KDDataManager.h"
#include "KDFamilyList.h"
#include "KDFramelessWindow.h"
#include "KDHelper.h"
#include "KDHomeFrame.h"
#include "KDHomeLooks.h"
#include "KDInstallMode.h"
#include "KDLabelClick.h"
#include "KDLanguage.h"
#include "KDLazyRows.h"
#include "KDListWidgetItem.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDParentSettingsHost.h"
#include "KDProfileCreation.h"
#include "KDPushButton.h"
#include "KDStyle.h"
#include "KDTitleBar.h"
#include "KDUpdateBanner.h"
#include "ui_KDHome.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QThread>
#include <QtDebug>

#include <vector>

namespace {

// Both are in milliseconds. They are plain variables because setHomeWorkerTimings overwrites them;
// the constructor reads them when it creates the watcher.
int firstDelay = 1500;
int stepDelay = 100;
// Used for the lazy rows and the items' size hints. updateScrollButtons multiplies by the same
// height as a literal 80, so the two numbers have to change together.
constexpr int kRowHeight = 80;

// Setting a style sheet reloads its pictures: the buttons' state is looked
// at after every row added, and mostly has not changed.
void setStyleOnce(QWidget *widget, const QString &style)
{
    if (widget->styleSheet() != style)
        widget->setStyleSheet(style);
}

} // namespace

// The order matters here: the form comes first, then the lazy rows, and the watcher last, because
// its first report leads to updateHomeScreen, which uses both.
KDHome::KDHome(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
    , ui(new Ui::KDHome)
    , protectionActive(0)
    , settingsOpen(false)
    , childSettings(new KDChildSettingsHost(this))
    , parentSettings(new KDParentSettingsHost(this))
    , protection(1)
    , numberOfRows(0)
    , lazyRows(nullptr)
    , watcher(nullptr)
{
    // setupUi also connects the slots named on_..._clicked to the widgets of that name. Renaming
    // such a slot or its widget in the form drops the connection without a compile error.
    ui->setupUi(this);
    // The layout is drawn for one size: the window neither resizes nor
    // maximizes (only the banner changes its height, below).
    setFixedSize(size());
    activateWindow();
    raise();
    KD::setUpFramelessWindow(this, ui->frameTitle);

    setupPopupUI();

    QListWidget *list = ui->listWidgetUsers;
    connect(list, &QListWidget::itemClicked, this, &KDHome::itemUserClick);
    connect(list, &QListWidget::currentItemChanged, this, &KDHome::currentItemUserChanged);
    // The bars are hidden but still hold the scroll position: the up and down buttons move the
    // vertical one, and updateScrollButtons reads it.
    list->verticalScrollBar()->hide();
    list->horizontalScrollBar()->hide();
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, &KDHome::scrollListUsers);
    // Whether the list can scroll depends on the number of rows as well as on the bar's position,
    // so model changes update the buttons too.
    connect(list->model(), &QAbstractItemModel::rowsInserted, this, &KDHome::showUpDownButton);
    connect(list->model(), &QAbstractItemModel::rowsRemoved, this, &KDHome::showUpDownButton);
    // Rows are of one height; a profile's widget is built when its row is
    // first seen, so a long family costs a handful of widgets.
    list->setUniformItemSizes(true);
    // The callback reads rowLooks by index, so that vector has to be in the same order as the
    // list's items whenever a widget is asked for.
    lazyRows = new KDLazyRows(list, kRowHeight, 12, [this](int index) { return buildRow(index); });
    updateScrollButtons();

    const QString tips = KDHelper::instance()->getToolTipStyleSheet();
    // Both buttons get the normal picture here whatever their state is. The second
    // updateScrollButtons call below puts the disabled pictures back, since an empty list (0 * 80
    // = 0) cannot scroll.
    ui->pushButtonDown->setStyleSheet(KDHomeLooks::scrollButtonStyle(
        "pushButtonDown", QStringLiteral(":/images/ButtonDown_Normal.png")));
    ui->pushButtonUp->setStyleSheet(KDHomeLooks::scrollButtonStyle(
        "pushButtonUp", QStringLiteral(":/images/ButtonUp_Normal.png")));
    // setStyleSheet replaces the whole sheet, so the tool tip rules are joined to the widget's own
    // rules in one call.
    list->setStyleSheet(KDHomeLooks::listStyle() + tips);
    ui->pushButtonParentSettings->setStyleSheet(KDHomeLooks::parentSettingsStyle() + tips);

    // The buttons' looks follow their state from the start, and like every
    // rebuild of the list they show only when more than three rows exist.
    updateScrollButtons();
    ui->pushButtonUp->hide();
    ui->pushButtonDown->hide();

    ui->labelLastEvents->hide();
    ui->frameBlock->hide();
    ui->labelMembers->hide();
    // QWidget::close, so that every way of closing meets in closeEvent.
    connect(ui->frameTitle, &KDTitleBar::closed, this, &QWidget::close);

    // The whole add-user tile starts the wizard, its label as its button.
    connect(ui->frameAddUser, &KDHomeFrame::clicked, this, &KDHome::addUserClicked);
    connect(ui->labelAddUser, &KDLabelClick::clicked, this, &KDHome::addUserClicked);
    // The parent settings button waits for its host (buildParentSettingsHost).
    ui->pushButtonParentSettings->setEnabled(false);
    ui->pushButtonParentSettings->setIcon(KDHomeLooks::parentSettingsIcon());

    // protection stays at the 1 given in the initializer list and goes along with each watcher
    // report. Another value can reach protectionActive only through a takeUserList call from
    // outside.
    protectionActive = protection;

    // Connected before the watcher starts: its first list must not be lost
    // while whoever builds this window is still wiring it.
    connect(this, &KDHome::userListUpdated, this, &KDHome::updateHomeScreen);
    watcher = new KDUserWatcher(firstDelay, stepDelay, this);
    connect(watcher, &KDUserWatcher::userListChanged, this,
            [this](const KDUserWatcher::UserList &users) { takeUserList(users, protection); });
    connect(watcher, &KDUserWatcher::userIdsReimported, this, &KDHome::reimportShownChild);
    connect(childSettings, &KDChildSettingsHost::closed, this, &KDHome::commonScreenClosed);
    connect(childSettings, &KDChildSettingsHost::needToUpdateSysTray, this,
            &KDHome::updateSystemTray);
    connect(parentSettings, &KDParentSettingsHost::needToUpdateSysTray, this,
            &KDHome::updateSystemTray);
    connect(parentSettings, &KDParentSettingsHost::opening, this, [this] {
        hide();
        emit otherDialogShown(true);
    });
    // show() leads to showEvent, which emits otherDialogShown(false) again, so listeners must cope
    // with the same value twice in a row.
    connect(parentSettings, &KDParentSettingsHost::closed, this, [this] {
        emit otherDialogShown(false);
        show();
    });

    ui->pushButtonProtection->hide();
    ui->labelProtection->hide();
    ui->frameProtection->hide();
}

KDHome::~KDHome()
{
    // The watcher's thread ends before the rows it reports to go.
    delete watcher;
    // These go while the form's widgets still exist, because the banner was given several of them.
    // Deleting ui frees only the structure of pointers; the widgets themselves are deleted later
    // as children of the dialog.
    delete childSettings;
    delete parentSettings;
    delete banner;
    delete ui;
}

void KDHome::setupPopupUI()
{
    // The banner is created once and keeps the form's widgets, so setupUi must have run. A later
    // call would only reset it.
    if (!banner) {
        banner = new KDUpdateBanner(this, ui->frPopup, ui->btShow, ui->frameTitle,
                                    ui->frameBorderOutside);
    }
    banner->reset();
}

void KDHome::showCheckUpdatePanel(bool show)
{
    KDLogLine::trace() << "KDHome::showCheckUpdatePanel"
                       << " IN- value: " << show;
    banner->setShown(show);
}

void KDHome::on_btShow_clicked()
{
    banner->toggle();
}

void KDHome::on_btCheckUpdate_clicked()
{
    KDLogLine::trace() << "KDHome::on_btCheckUpdate_clicked"
                       << " IN";
    // Only mode 0 asks. With mode 0 and a refusal the slot returns before anything is requested;
    // with mode 1 the right side of the condition is not evaluated and the update starts at once.
    if (getInstallationMode() == 0 && !KDUpdateBanner::confirmUpdate(this)) {
        KDLogLine::trace() << "KDHome::on_btCheckUpdate_clicked"
                           << " OUT: not confirmed";
        return;
    }
    showUpdater();
    KDLogLine::trace() << "KDHome::on_btCheckUpdate_clicked"
                       << " OUT";
}

void KDHome::showUpdater()
{
    // The download is requested first because the parent settings run modally: the next call comes
    // back only when that dialog has closed.
    parentSettings->startUpdateDownload();
    on_pushButtonParentSettings_clicked();
}

void KDHome::setUpdaterPage(KDParentUpdater *page)
{
    parentSettings->setUpdaterPage(page);
}

void KDHome::setParentSettingsHost(QDialog *host)
{
    parentSettings->setHost(host);
    ui->pushButtonParentSettings->setEnabled(parentSettings->isAvailable());
}

void KDHome::buildParentSettingsHost()
{
    parentSettings->buildOwnHost();
    ui->pushButtonParentSettings->setEnabled(true);
}

QDialog *KDHome::parentSettingsHost() const
{
    return parentSettings->host();
}

KDCommonScreen *KDHome::childSettingsHost() const
{
    return childSettings->host();
}

int KDHome::getInstallationMode()
{
    return KD::InstallMode::read();
}

void KDHome::on_pushButtonParentSettings_clicked()
{
    // showUpdater calls this slot directly, so the disabled state of the button alone does not
    // keep the dialog from running.
    if (!parentSettings->canRun())
        return;
    KDLogLine::trace() << "KDHome::on_pushButtonParentSettings_clicked"
                       << ":IN";
    parentSettings->run();
    KDLogLine::trace() << "KDHome::on_pushButtonParentSettings_clicked"
                       << ":OUT";
}

void KDHome::resetChildSettings()
{
    KDLogLine::trace() << "KDHome::resetChildSettings"
                       << " IN: " << settingsOpen;
    if (settingsOpen)
        childSettings->reset();
}

void KDHome::reimportShownChild()
{
    // A call from another thread is queued to the window's own thread and starts over there.
    // settingsOpen is therefore read only in that thread, and at the time the queued call runs: if
    // the settings were closed in between, nothing is imported.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { reimportShownChild(); }, Qt::QueuedConnection);
        return;
    }
    if (settingsOpen)
        childSettings->reimportShownChild();
}

void KDHome::closeChildSettings()
{
    if (settingsOpen)
        childSettings->close();
}

void KDHome::closeTips()
{
    childSettings->closeTips();
}

void KDHome::commonScreenClosed()
{
    KDLogLine::trace() << "Closed screen child settings";
    qDebug() << "Closed screen child settings";
    // Cleared before the signal and show(), so that whatever they trigger already finds the
    // settings closed and a click on a row works again.
    settingsOpen = false;
    emit otherDialogShown(false);
    show();
}

void KDHome::showUpdateProgress(int code, const std::u16string &text)
{
    KDLogLine::trace() << "KDHome::showUpdateProgress"
                       << " IN- code: " << code;
    parentSettings->showUpdateProgress(code, text);
}

void KDHome::showCheckUpdateStatus(int status, const std::u16string &version)
{
    KDLogLine::trace() << "KDHome::showCheckUpdateStatus"
                       << " IN- status: " << status << " version: " << version;
    parentSettings->showCheckUpdateStatus(status, version);
}

int KDHome::lastUpdateProgressCode() const
{
    return parentSettings->lastUpdateProgressCode();
}

const std::u16string &KDHome::lastUpdateProgressText() const
{
    return parentSettings->lastUpdateProgressText();
}

int KDHome::lastCheckUpdateStatus() const
{
    return parentSettings->lastCheckUpdateStatus();
}

const std::u16string &KDHome::lastCheckUpdateVersion() const
{
    return parentSettings->lastCheckUpdateVersion();
}

void KDHome::activateSettingsScreen()
{
    activateWindow();
    childSettings->activate();
    parentSettings->activate();
}

void KDHome::takeUserList(const std::map<int, KDUserInfo> &users, uint8_t protectionState)
{
    // Both values are stored before the signal goes out, because updateHomeScreen is connected to
    // it and reads them from the members.
    userList = users;
    protectionActive = protectionState;
    // A list handed over from elsewhere counts as seen by the watcher too.
    if (watcher)
        watcher->setCurrentList(users);
    emit userListUpdated();
}

void KDHome::updateHomeScreen()
{
    KDLogLine::trace() << "KDHome::updateHomeScreen"
                       << " IN";
    QListWidget *list = ui->listWidgetUsers;
    KDLogLine::info() << "Update user list in home screen";
    // Counted afresh on every run; rowCount() returns it, and it decides below whether the scroll
    // buttons show.
    numberOfRows = 0;

    const KDLanguage *texts = KDLanguage::getInstance();
    std::vector<RowLook> looks;
    for (const KD::ListedProfile &profile : KD::listedProfiles(
             userList, KDDataManager::instance()->getNumberOfNormalUsers(), protectionActive)) {
        // The values follow the order of RowLook's members, so a member added there has to be
        // added here at the same place. The three empty ones are filled below where they apply.
        RowLook look{profile.id, profile.name, {}, {}, {}, profile.disabled};
        // A level outside 1 to 6 has no look, and the picture and the text stay empty. Level 3 on
        // a disabled profile gives Teenager_Disable.png with the text of ids_profileTeenager.
        if (const KDHomeLooks::LevelLook *level = KDHomeLooks::levelLook(profile.level)) {
            look.avatar = QLatin1String(look.disabled ? level->disabledAvatar : level->avatar);
            look.profileText = texts->getCommonText(QLatin1String(level->textKey));
        }
        if (profile.protectedNow)
            look.status = texts->getCommonText(QStringLiteral("ids_activeProtection"));
        looks.push_back(std::move(look));
        ++numberOfRows;
    }

    // Only the rows that changed are replaced (one when a profile comes or
    // goes); the others keep their items and widgets. Plain items: only the
    // rows in view get a widget.
    std::vector<RowLook> shown = std::move(rowLooks);
    // The new descriptions must be in place before the list changes, since buildRow and the item
    // callback read rowLooks. The old ones live on in shown for the comparison.
    rowLooks = std::move(looks);
    // If the list does not hold as many items as were described, the old descriptions cannot be
    // matched to them. With 2 items against 3 descriptions both are emptied, and every row is made
    // anew.
    if (size_t(list->count()) != shown.size()) {
        list->clear();
        shown.clear();
    }
    list->clearSelection();
    const QSize size(list->width(), kRowHeight);
    // The comparison gets an index into the old rows and one into the new. RowLook's operator==
    // covers every field buildRow uses; a field left out of it could change without its row being
    // replaced.
    lazyRows->replaceRows(
        int(shown.size()), int(rowLooks.size()),
        [&](int oldRow, int newRow) { return shown[size_t(oldRow)] == rowLooks[size_t(newRow)]; },
        [&](int row) {
            auto *item = new QListWidgetItem();
            item->setSizeHint(size);
            item->setToolTip(KD::plainToolTip(rowLooks[size_t(row)].name));
            return item;
        });
    lazyRows->fill();

    // Visible from the fourth row on: 3 rows hide the buttons, 4 show them. Whether they are
    // enabled is decided separately, from the list's height and the scroll position.
    const bool scrollable = numberOfRows > 3;
    ui->pushButtonUp->setVisible(scrollable);
    ui->pushButtonDown->setVisible(scrollable);
    updateScrollButtons();
    list->update();
    list->repaint();
    KDLogLine::trace() << "KDHome::updateHomeScreen"
                       << " OUT";
}

KDListWidgetItem *KDHome::buildRow(int index)
{
    // An index without a description gives null and no widget.
    if (index < 0 || size_t(index) >= rowLooks.size())
        return nullptr;
    const RowLook &look = rowLooks[size_t(index)];
    auto *row = new KDListWidgetItem();
    // The rule is appended to the sheet the row already has, as setting it alone would wipe out
    // that sheet.
    row->setStyleSheet(row->styleSheet()
                       + KD::noFocusFrame(QStringLiteral("KDListWidgetItem::item")));
    row->setAvatar(look.avatar);
    row->setProfileID(look.id);
    row->setUserName(look.name);
    row->setDeleteButtonVisible(false);
    row->setProfileName(look.profileText);
    if (!look.status.isEmpty())
        row->setProfileStatus(look.status);
    if (look.disabled)
        row->setBackgroundColor(KD::paletteText(8));
    return row;
}

void KDHome::itemUserClick(QListWidgetItem *item)
{
    KDLogLine::trace() << "KDHome::itemUserClick"
                       << " In";
    if (settingsOpen)
        return;
    // Set before the slow part: loading can run the event loop, and a second click arriving there
    // has to return at the test above. Each early exit below must clear it again, or the rows
    // would stop answering.
    settingsOpen = true;
    KD::WaitCursorGuard wait;

    // A null item becomes index -1, and qobject_cast gives null for a missing widget as well as
    // for one of another type, so all these cases meet in the single test below.
    const int index = item ? ui->listWidgetUsers->row(item) : -1;
    auto *row = index >= 0 ? qobject_cast<KDListWidgetItem *>(lazyRows->widgetAt(index)) : nullptr;
    if (!row) {
        // Nothing to open: the next click must not be ignored.
        settingsOpen = false;
        return;
    }

    // Building the settings host runs the event loop, where a refresh of the
    // list queued by the worker deletes this row: what is needed of it is read
    // now.
    const int profileId = row->getProfileID();
    KDLogLine::info() << "User request showing profile of " << profileId << ". "
                      << row->getUserName().toStdU16String();
    // Cleared so that no later line uses a row that the event loop may have deleted.
    row = nullptr;
    ui->listWidgetUsers->clearSelection();
    ui->listWidgetUsers->clearFocus();
    KDLogLine::trace() << "Start showing screen child settings ...";
    qDebug() << "Start showing screen child settings ...";
    // Loading comes before hiding, so a failed load leaves the home window on screen and ready for
    // the next click.
    if (!childSettings->load(profileId)) {
        settingsOpen = false;
        return;
    }
    hide();
    emit otherDialogShown(true);
    // Released by hand so that the settings are not presented under a wait cursor. settingsOpen
    // stays true from here until commonScreenClosed.
    wait.release();
    childSettings->present();
    KDLogLine::trace() << "KDHome::itemUserClick"
                       << " Out";
}

void KDHome::currentItemUserChanged(QListWidgetItem *current, QListWidgetItem * /*previous*/)
{
    // The current item is null when the list loses its last current row, for example on being
    // cleared. A row that has no widget yet is skipped by the cast below.
    if (!current)
        return;
    if (auto *row = qobject_cast<KDListWidgetItem *>(ui->listWidgetUsers->itemWidget(current)))
        row->setDeleteButtonVisible(false);
}

void KDHome::on_pushButtonUp_clicked()
{
    QScrollBar *bar = ui->listWidgetUsers->verticalScrollBar();
    // QScrollBar keeps the value within its range, so no test is needed at the ends: a step up
    // from the minimum stays there. valueChanged is not emitted in that case, which is why the
    // buttons are updated explicitly.
    bar->setValue(bar->value() - 1);
    updateScrollButtons();
}

void KDHome::on_pushButtonDown_clicked()
{
    QScrollBar *bar = ui->listWidgetUsers->verticalScrollBar();
    bar->setValue(bar->value() + 1);
    updateScrollButtons();
}

void KDHome::showUpDownButton()
{
    updateScrollButtons();
}

void KDHome::scrollListUsers(int /*value*/)
{
    updateScrollButtons();
}

void KDHome::updateScrollButtons()
{
    QListWidget *list = ui->listWidgetUsers;
    // Three rows need 240 pixels: in a list 240 high nothing scrolls and both buttons are off,
    // while a fourth row makes it 320 and turns scrolling on. The minimum is tested first, so at
    // the top only the down button works, at the bottom only the up button, and in between both
    // do.
    if (list->count() * 80 > list->height()) {
        const QScrollBar *bar = list->verticalScrollBar();
        if (bar->value() <= bar->minimum()) {
            setUpButtonEnabled(false);
            setDownButtonEnabled(true);
        } else if (bar->value() >= bar->maximum()) {
            setUpButtonEnabled(true);
            setDownButtonEnabled(false);
        } else {
            setUpButtonEnabled(true);
            setDownButtonEnabled(true);
        }
    } else {
        setUpButtonEnabled(false);
        setDownButtonEnabled(false);
    }
}

void KDHome::setUpButtonEnabled(bool enabled)
{
    ui->pushButtonUp->setEnabled(enabled);
    // scrollButtonStyle uses one picture for every state, so the disabled look comes from passing
    // another picture here, not from the :disabled rule alone.
    setStyleOnce(ui->pushButtonUp,
                 KDHomeLooks::scrollButtonStyle(
                     "pushButtonUp", enabled ? QStringLiteral(":/images/ButtonUp_Normal.png")
                                             : QStringLiteral(":/images/ButtonUp_Disable.png")));
}

void KDHome::setDownButtonEnabled(bool enabled)
{
    ui->pushButtonDown->setEnabled(enabled);
    setStyleOnce(ui->pushButtonDown,
                 KDHomeLooks::scrollButtonStyle(
                     "pushButtonDown", enabled
                                           ? QStringLiteral(":/images/ButtonDown_Normal.png")
                                           : QStringLiteral(":/images/ButtonDown_Disable.png")));
}

void KDHome::closeHome()
{
    KDLogLine::trace() << "KDHome::close"
                       << " IN";
    hide();
    emit otherDialogShown(false);
    KDLogLine::trace() << "KDHome::close"
                       << " OUT";
}

void KDHome::closeEvent(QCloseEvent *event)
{
    // The title bar, the window system (Alt+F4) and a caller's close() all
    // end here; the window is only hidden, never destroyed.
    closeHome();
    event->accept();
}

// The base class is not called, so a reject hides the window without setting a result or emitting
// rejected and finished.
void KDHome::reject()
{
    closeHome();
}

void KDHome::on_pushButtonAddUser_clicked()
{
    addUserClicked();
}

void KDHome::addUserClicked()
{
    qDebug("KDHome::on_pushButtonAddUser_clicked");
    hide();
    emit otherDialogShown(true);
    qDebug("Set current dialog shown TRUE");
    {
        // The wizard lives in its own block so that it is destroyed before otherDialogShown(false)
        // goes out. It has no parent because this window is hidden while it runs.
        KDProfileCreation wizard(nullptr);
        // Only this signal brings the home window back; nothing after exec() shows it.
        connect(&wizard, &KDProfileCreation::closeAndBackToHome, this, &QWidget::show);
        wizard.exec();
    }
    emit otherDialogShown(false);
    qDebug("Set current dialog shown FALSE");
}

void KDHome::showEvent(QShowEvent *event)
{
    activateWindow();
    raise();
    setFocus(Qt::OtherFocusReason);
    // Emitted on every show, so code that brings the window back with a plain show(), as the
    // wizard's signal does, still reports that no other dialog is in front.
    emit otherDialogShown(false);
    QDialog::showEvent(event);
}

void KDHome::keyPressEvent(QKeyEvent *event)
{
    // Escape would reject the dialog, that is close the parent's window.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

namespace KD {

namespace testing {

void setHomeWorkerTimings(int firstDelayMs, int stepMs)
{
    firstDelay = firstDelayMs;
    stepDelay = stepMs;
}

} // namespace testing
} // namespace KD
