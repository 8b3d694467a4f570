#include "KDHome.h"

#include "KDChildSettings.h"
#include "KDCommonScreen.h"
#include "KDCursor.h"
#include "KDDataManager.h"
#include "KDHelper.h"
#include "KDHomeFrame.h"
#include "KDInstallMode.h"
#include "KDLabelClick.h"
#include "KDLanguage.h"
#include "KDLazyRows.h"
#include "KDListWidgetItem.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDMessageBox.h"
#include "KDParentUpdater.h"
#include "KDProfileCreation.h"
#include "KDPushButton.h"
#include "KDStyle.h"
#include "KDTitleBar.h"
#include "KDWindowPlacement.h"
#include "TipsDialog.h"
#include "ui_KDHome.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <system_error>
#include <vector>

namespace {

int firstDelay = 1500;
int stepDelay = 100;
constexpr int kRowHeight = 80;

// Palette colour: the grey of the entries this build cannot use yet (texts
// and the gear alike).
constexpr int kDisabledText = 7;

QColor paletteColor(int index)
{
    static const QRegularExpression rgb(QStringLiteral("^rgb\\((\\d+),(\\d+),(\\d+)\\)$"));
    const QRegularExpressionMatch match
        = rgb.match(KD::paletteText(index).remove(QLatin1Char(' ')));
    if (!match.hasMatch())
        return QColor();
    return QColor(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

// The picture's shape in one colour.
QPixmap tinted(const QPixmap &source, const QColor &color)
{
    QPixmap result(source.size());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, source);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

struct LevelLook
{
    const char *avatar;
    const char *disabledAvatar;
    const char *textKey;
};

// By protection level, 1 to 6.
const LevelLook kLevels[] = {
    {":/images/ChildProfile.png", ":/images/ChildProfile_Disable.png", "ids_profileChild"},
    {":/images/PreTeenager.png", ":/images/PreTeenager_Disable.png", "ids_profilePreTeenager"},
    {":/images/Teenager.png", ":/images/Teenager_Disable.png", "ids_profileTeenager"},
    {":/images/AdultProfile.png", ":/images/AdultProfile_Disable.png", "ids_profileAdult"},
    {":/images/6YearsOld.png", ":/images/6YearsOld_Disable.png", "ids_profileChild6"},
    {":/images/Custom.png", ":/images/Custom_Disable.png", "ids_profileCustom"},
};

QString scrollButtonStyle(const char *name, const QString &image)
{
    const QString button = QStringLiteral("QPushButton#") + QLatin1String(name);
    return button
           + QStringLiteral("{background-color: transparent; border: none; outline: none;"
                            " image: url(")
           + image + QStringLiteral(");}") + button + QStringLiteral(":pressed{image: url(") + image
           + QStringLiteral(");}") + button + QStringLiteral(":hover{image: url(") + image
           + QStringLiteral(");}") + button + QStringLiteral(":disabled{image: url(") + image
           + QStringLiteral(");}");
}

// Setting a style sheet reloads its pictures: the buttons' state is looked
// at after every row added, and mostly has not changed.
void setStyleOnce(QWidget *widget, const QString &style)
{
    if (widget->styleSheet() != style)
        widget->setStyleSheet(style);
}

} // namespace

KDHome::KDHome(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
    , ui(new Ui::KDHome)
    , childHost(nullptr)
    , protectionActive(0)
    , settingsOpen(false)
    , popupExpanded(true)
    , parentHost(nullptr)
    , parentHostRunning(false)
    , updateProgressCode(0)
    , checkUpdateStatus(-1)
    , protection(1)
    , numberOfRows(0)
    , lazyRows(nullptr)
    , watcher(nullptr)
{
    ui->setupUi(this);
    baseHeight = height();
    // The layout is drawn for one size: the window neither resizes nor
    // maximizes (only the banner changes its height, below).
    setFixedSize(size());
    activateWindow();
    raise();
    setWindowTitle(QStringLiteral("Tutelio"));
    setWindowIcon(QIcon(QStringLiteral(":/images/app.ico")));

    setupPopupUI();

    ui->frameTitle->attachTo(this);

    QListWidget *list = ui->listWidgetUsers;
    connect(list, &QListWidget::itemClicked, this, &KDHome::itemUserClick);
    connect(list, &QListWidget::currentItemChanged, this, &KDHome::currentItemUserChanged);
    list->verticalScrollBar()->hide();
    list->horizontalScrollBar()->hide();
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, &KDHome::scrollListUsers);
    connect(list->model(), &QAbstractItemModel::rowsInserted, this, &KDHome::showUpDownButton);
    connect(list->model(), &QAbstractItemModel::rowsRemoved, this, &KDHome::showUpDownButton);
    // Rows are of one height; a profile's widget is built when its row is
    // first seen, so a long family costs a handful of widgets.
    list->setUniformItemSizes(true);
    lazyRows = new KDLazyRows(list, kRowHeight, 12, [this](int index) { return buildRow(index); });
    updateScrollButtons();

    const QString tips = KDHelper::instance()->getToolTipStyleSheet();
    ui->pushButtonDown->setStyleSheet(
        scrollButtonStyle("pushButtonDown", QStringLiteral(":/images/ButtonDown_Normal.png")));
    ui->pushButtonUp->setStyleSheet(
        scrollButtonStyle("pushButtonUp", QStringLiteral(":/images/ButtonUp_Normal.png")));
    const QString hoverColor = KD::paletteText(9);
    QString listStyle = QStringLiteral("QListWidget#listWidgetUsers{border:none;}");
    for (const char *state : {"hover", "selected", "focus"}) {
        listStyle += QStringLiteral("QListWidget#listWidgetUsers::item:") + QLatin1String(state)
                     + QStringLiteral("{border:none; outline:none; background-color:") + hoverColor
                     + QStringLiteral(";}");
    }
    list->setStyleSheet(listStyle + tips);
    ui->pushButtonParentSettings->setStyleSheet(
        QStringLiteral("QPushButton#pushButtonParentSettings{background-color: transparent;"
                       " text-align: center; border: none; outline: none; color: "
                       "rgb(255, 255, 255);}"
                       "QPushButton#pushButtonParentSettings:disabled{color: ")
        + KD::paletteText(kDisabledText) + QStringLiteral(";}") + tips);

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
    // The gear greys with its text.
    QIcon gear(QStringLiteral(":/images/Gear.png"));
    gear.addPixmap(
        tinted(QPixmap(QStringLiteral(":/images/Gear.png")), paletteColor(kDisabledText)),
        QIcon::Disabled);
    ui->pushButtonParentSettings->setIcon(gear);

    protectionActive = protection;

    // Connected before the watcher starts: its first list must not be lost
    // while whoever builds this window is still wiring it.
    connect(this, &KDHome::userListUpdated, this, &KDHome::updateHomeScreen);
    watcher = new KDUserWatcher(firstDelay, stepDelay, this);
    connect(watcher, &KDUserWatcher::userListChanged, this,
            [this](const KDUserWatcher::UserList &users) { takeUserList(users, protection); });
    connect(watcher, &KDUserWatcher::userIdsReimported, this, &KDHome::reimportShownChild);

    ui->pushButtonProtection->hide();
    ui->labelProtection->hide();
    ui->frameProtection->hide();
}

KDHome::~KDHome()
{
    // The watcher's thread ends before the rows it reports to go.
    delete watcher;
    delete tipsDialog;
    delete childHost;
    delete ownParentHost;
    delete ui;
}

void KDHome::setupPopupUI()
{
    // The panel's looks are the form's; its size and arrow follow its state.
    ui->frPopup->resize(width(), 80);
    ui->btShow->setText(QString(QChar(0x25B2)));
    popupExpanded = true;
    ui->frPopup->hide();
}

void KDHome::showCheckUpdatePanel(bool show)
{
    KDLogLine::trace() << "KDHome::showCheckUpdatePanel"
                       << " IN- value: " << show;
    ui->frPopup->setVisible(show);
    placeBanner();
}

void KDHome::placeBanner()
{
    // The banner takes its own space under the title bar: what lies below
    // it moves down by its height, and the window grows by as much.
    const int offset = ui->frPopup->isVisibleTo(this) ? ui->frPopup->height() : 0;
    const int shift = offset - bannerOffset;
    if (shift == 0)
        return;
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || child == ui->frameTitle || child == ui->frPopup
            || child == ui->frameBorderOutside)
            continue;
        child->move(child->x(), child->y() + shift);
    }
    bannerOffset = offset;
    setFixedSize(width(), baseHeight + offset);
    ui->frameBorderOutside->resize(ui->frameBorderOutside->width(), height());
    ui->frPopup->raise();
}

void KDHome::on_btShow_clicked()
{
    if (popupExpanded) {
        ui->frPopup->resize(width(), 20);
        ui->btShow->setText(QString(QChar(0x25BC)));
    } else {
        ui->frPopup->resize(width(), 80);
        ui->btShow->setText(QString(QChar(0x25B2)));
    }
    popupExpanded = !popupExpanded;
    placeBanner();
}

void KDHome::on_btCheckUpdate_clicked()
{
    KDLogLine::trace() << "KDHome::on_btCheckUpdate_clicked"
                       << " IN";
    if (getInstallationMode() == 0) {
        KDLanguage *texts = KDLanguage::getInstance();
        KDMessageBox box(nullptr);
        box.setMessage(texts->getCommonText(QStringLiteral("ids_confirm_install")));
        box.setType(2, QString(), QString(), texts->getCommonText(QStringLiteral("ids_NO")),
                    texts->getCommonText(QStringLiteral("ids_YES")));
        box.placeOver(this);
        box.exec();
        if (box.result != KDMessageBox::Yes) {
            KDLogLine::trace() << "KDHome::on_btCheckUpdate_clicked"
                               << " OUT: not confirmed";
            return;
        }
    }
    startUpdateDownload();
    on_pushButtonParentSettings_clicked();
    KDLogLine::trace() << "KDHome::on_btCheckUpdate_clicked"
                       << " OUT";
}

void KDHome::showUpdater()
{
    startUpdateDownload();
    on_pushButtonParentSettings_clicked();
}

void KDHome::setUpdaterPage(KDParentUpdater *page)
{
    updaterPage = page;
}

void KDHome::setParentSettingsHost(QDialog *host)
{
    parentHost = host;
    ui->pushButtonParentSettings->setEnabled(host != nullptr || ownParentHostWanted);
}

void KDHome::buildParentSettingsHost()
{
    ownParentHostWanted = true;
    ui->pushButtonParentSettings->setEnabled(true);
}

KDCommonScreen *KDHome::parentSettings()
{
    if (!parentHost && ownParentHostWanted && !ownParentHost) {
        ownParentHost = new KDCommonScreen();
        ownParentHost->setMode(2);
        parentHost = ownParentHost;
    }
    return qobject_cast<KDCommonScreen *>(parentHost);
}

void KDHome::startUpdateDownload()
{
    if (KDCommonScreen *host = parentSettings()) {
        // The host's updater asks, so that it installs what it asked for.
        host->startUpdateDownload();
        return;
    }
    if (updaterPage) {
        // Through the page, so that it installs the download it asked for.
        if (!updaterPage->requestDownloadUpdate())
            KDLogLine::warn() << "KDHome::startUpdateDownload: the service was not asked";
        updaterPage->showCheckUpdateStatus(1, std::u16string());
        return;
    }
    if (!KDDataManager::instance()->requestDownloadUpdate())
        KDLogLine::warn() << "KDHome::startUpdateDownload: the service was not asked";
}

int KDHome::getInstallationMode()
{
    return KD::InstallMode::read();
}

void KDHome::on_pushButtonParentSettings_clicked()
{
    // A second request while the parent settings run (an update announced
    // meanwhile) must not run them inside themselves.
    if (parentHostRunning)
        return;
    KDCommonScreen *host = parentSettings();
    if (!parentHost)
        return;
    KDLogLine::trace() << "KDHome::on_pushButtonParentSettings_clicked"
                       << ":IN";
    parentHostRunning = true;
    {
        KD::WaitCursorGuard wait;
        KDLogLine::trace() << "Start showing screen parent settings ...";
        qDebug() << "Start showing screen parent settings ...";
        if (host) {
            host->setMode(2);
            host->loadParentData();
            KD::centerOnScreen(host);
        }
        hide();
        emit otherDialogShown(true);
    }
    parentHost->activateWindow();
    parentHost->exec();
    KDLogLine::trace() << "Closed screen parent settings";
    qDebug() << "Closed screen parent settings";
    emit otherDialogShown(false);
    show();
    parentHostRunning = false;
    KDLogLine::trace() << "KDHome::on_pushButtonParentSettings_clicked"
                       << ":OUT";
}

void KDHome::resetChildSettings()
{
    KDLogLine::trace() << "KDHome::resetChildSettings"
                       << " IN: " << settingsOpen;
    if (settingsOpen && childHost)
        childHost->resetChildData();
}

void KDHome::reimportShownChild()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { reimportShownChild(); }, Qt::QueuedConnection);
        return;
    }
    if (settingsOpen && childHost)
        childHost->reimportShownChild();
}

void KDHome::closeChildSettings()
{
    if (settingsOpen && childHost)
        childHost->close();
}

void KDHome::closeTips()
{
    if (tipsDialog)
        tipsDialog->close();
    if (childHost && childHost->childSettings())
        childHost->childSettings()->closeTips();
}

void KDHome::commonScreenClosed()
{
    KDLogLine::trace() << "Closed screen child settings";
    qDebug() << "Closed screen child settings";
    settingsOpen = false;
    emit otherDialogShown(false);
    show();
}

void KDHome::showUpdateProgress(int code, const std::u16string &text)
{
    KDLogLine::trace() << "KDHome::showUpdateProgress"
                       << " IN- code: " << code;
    updateProgressCode = code;
    updateProgressText = text;
    if (KDCommonScreen *host = parentSettings())
        host->showUpdateProgress(code, text);
    else if (updaterPage)
        updaterPage->showUpdateProgress(code, text);
}

void KDHome::showCheckUpdateStatus(int status, const std::u16string &version)
{
    KDLogLine::trace() << "KDHome::showCheckUpdateStatus"
                       << " IN- status: " << status << " version: " << version;
    checkUpdateStatus = status;
    checkUpdateVersion = version;
    if (KDCommonScreen *host = parentSettings())
        host->showCheckUpdateStatus(status, version);
    else if (updaterPage)
        updaterPage->showCheckUpdateStatus(status, version);
}

void KDHome::activateSettingsScreen()
{
    activateWindow();
    if (childHost && childHost->isVisible())
        childHost->activateAllWindows();
    if (parentHost && parentHost->isVisible()) {
        parentHost->activateWindow();
        if (auto *host = qobject_cast<KDCommonScreen *>(parentHost))
            host->activateAllWindows();
    }
}

void KDHome::takeUserList(const std::map<int, KDUserInfo> &users, uint8_t protectionState)
{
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
    numberOfRows = 0;

    const KDLanguage *texts = KDLanguage::getInstance();
    const int normalUsers = KDDataManager::instance()->getNumberOfNormalUsers();
    std::vector<RowLook> looks;
    for (const auto &entry : userList) {
        const int id = entry.first;
        const KDUserInfo &info = entry.second;
        const uint16_t flags = info.flags;
        if (flags & (KDUserInfo::FlagParent | KDUserInfo::FlagOffline | KDUserInfo::FlagSpecial))
            continue;
        // The default profile stands in only while no child profile exists.
        if ((flags & KDUserInfo::FlagDefault) && normalUsers > 0)
            continue;

        const std::u16string name = info.getName();
        {
            KDLogLine line = KDLogLine::info();
            line << "- " << id << ". " << name << " / " << static_cast<int>(info.level);
            if (flags & KDUserInfo::FlagDefault)
                line << " / Default";
            if (flags & KDUserInfo::FlagBound)
                line << " / WindowsUser " << info.rid;
            if (flags & KDUserInfo::FlagDisabled)
                line << " / Disable";
            if (flags & KDUserInfo::FlagLogged)
                line << " / Logged";
        }

        RowLook look{id, QString::fromStdU16String(name),        {}, {},
                     {}, (flags & KDUserInfo::FlagDisabled) != 0};
        const int level = static_cast<int>(info.level);
        if (level >= 1 && level <= 6) {
            const LevelLook &levelLook = kLevels[level - 1];
            look.avatar
                = QLatin1String(look.disabled ? levelLook.disabledAvatar : levelLook.avatar);
            look.profileText = texts->getCommonText(QLatin1String(levelLook.textKey));
        }
        if ((flags & KDUserInfo::FlagLogged)
            && !(flags & (KDUserInfo::FlagDisabled | KDUserInfo::FlagSpecial))
            && protectionActive == 1) {
            look.status = texts->getCommonText(QStringLiteral("ids_activeProtection"));
        }
        if (look.disabled)
            qDebug() << "Item is disabled!";
        looks.push_back(std::move(look));
        ++numberOfRows;
    }

    std::stable_sort(looks.begin(), looks.end(), [](const RowLook &a, const RowLook &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // Only the rows that changed are replaced (one when a profile comes or
    // goes); the others keep their items and widgets. Plain items: only the
    // rows in view get a widget.
    std::vector<RowLook> shown = std::move(rowLooks);
    rowLooks = std::move(looks);
    if (size_t(list->count()) != shown.size()) {
        list->clear();
        shown.clear();
    }
    list->clearSelection();
    const QSize size(list->width(), kRowHeight);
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
    if (index < 0 || size_t(index) >= rowLooks.size())
        return nullptr;
    const RowLook &look = rowLooks[size_t(index)];
    auto *row = new KDListWidgetItem();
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
    settingsOpen = true;
    KD::WaitCursorGuard wait;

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
    row = nullptr;
    ui->listWidgetUsers->clearSelection();
    ui->listWidgetUsers->clearFocus();
    KDLogLine::trace() << "Start showing screen child settings ...";
    qDebug() << "Start showing screen child settings ...";
    try {
        if (!childHost) {
            childHost = new KDCommonScreen();
            connect(childHost, &KDCommonScreen::commonScreenClose, this,
                    &KDHome::commonScreenClosed);
        }
        childHost->setMode(1);
        childHost->loadChildData(profileId);
    } catch (const std::system_error &error) {
        KDLogLine::fatal() << "itemUserClick failed";
        KDLogLine::fatal() << error;
        settingsOpen = false;
        return;
    }
    hide();
    emit otherDialogShown(true);
    wait.release();
    KD::centerOnScreen(childHost);
    childHost->activateWindow();
    childHost->show();
    if (tipsPending) {
        // Once a run, the first settings opened come with the activity's help.
        TipsDialog::showFresh(tipsDialog, TipsDialog::Activity, childHost);
        tipsPending = false;
    }
    KDLogLine::trace() << "KDHome::itemUserClick"
                       << " Out";
}

void KDHome::currentItemUserChanged(QListWidgetItem *current, QListWidgetItem * /*previous*/)
{
    if (!current)
        return;
    if (auto *row = qobject_cast<KDListWidgetItem *>(ui->listWidgetUsers->itemWidget(current)))
        row->setDeleteButtonVisible(false);
}

void KDHome::on_pushButtonUp_clicked()
{
    QScrollBar *bar = ui->listWidgetUsers->verticalScrollBar();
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
    setStyleOnce(ui->pushButtonUp,
                 scrollButtonStyle("pushButtonUp",
                                   enabled ? QStringLiteral(":/images/ButtonUp_Normal.png")
                                           : QStringLiteral(":/images/ButtonUp_Disable.png")));
}

void KDHome::setDownButtonEnabled(bool enabled)
{
    ui->pushButtonDown->setEnabled(enabled);
    setStyleOnce(ui->pushButtonDown,
                 scrollButtonStyle("pushButtonDown",
                                   enabled ? QStringLiteral(":/images/ButtonDown_Normal.png")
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
        KDProfileCreation wizard(nullptr);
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
