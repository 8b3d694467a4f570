/*
 * Scans the machine's enabled local accounts, drops those already tied to a stored profile or
 * refused by the name check, and lists the rest in a combo box with each account's RID as item
 * data. The scan runs in the constructor, before the first selection is cleared. From then on the
 * combo box's index change fills the chosen name and RID that the getters return, while the two
 * radio buttons decide whether that choice applies. Two signals tell the listener when the next
 * step is allowed and whether an account can serve as suggestion.
 */
#include "KDUCWindowsAccount.h"

#include "KDDataManager.h"
#include "KDHelper.h"
#include "KDLanguage.h"
#include "KDLocalAccounts.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDProfileNameRules.h"
#include "KDStyle.h"
#include "KDUserInfo.h"
#include "KDWinProcess.h"
#include "ui_KDUCWindowsAccount.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <map>

namespace {

// A null pointer becomes an empty string, so callers need a single emptiness test for both a
// missing and a blank field.
std::u16string text(const kdwin::WCHAR *value)
{
    return value ? std::u16string(value) : std::u16string();
}

} // namespace

KDUCWindowsAccount::KDUCWindowsAccount(QWidget *parent)
    : QWidget(parent), ui(new Ui::KDUCWindowsAccount)
{
    KDLogLine::trace() << "KDUCWindowsAccount::KDUCWindowsAccount IN";
    // Besides building the widgets, this connects the on_..._clicked and
    // on_..._currentIndexChanged slots by name, so they can already run while the list is being
    // filled.
    ui->setupUi(this);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KDUCWindowsAccount"));
    setupLanguage(this, children());
    ui->pushButtonSelect->setToolTip(ui->pushButtonSelect->text());
    offered = loadWindowsAccounts();
    // Qt can select the first item added to an empty combo box, which would leave an account
    // chosen that nobody picked. Going back to -1 runs the index slot again and resets the name,
    // RID and flag. That slot also hides the select button, so the button has to be shown after
    // this line.
    ui->comboBoxWindowsAccount->setCurrentIndex(-1);
    applyStyles();
    setTabOrder(ui->radioButtonNo, ui->radioButtonYes);
    ui->radioButtonNo->setChecked(false);
    // Checking a button from code emits no clicked signal, so on_radioButtonYes_clicked does not
    // run and the list and button are shown explicitly below.
    ui->radioButtonYes->setChecked(true);
    ui->comboBoxWindowsAccount->show();
    ui->pushButtonSelect->show();
    // The resting position, taken before a pop-up can move the button; expandBox and collapseBox
    // both work from it.
    radioButtonNoY = ui->radioButtonNo->y();
    connect(ui->comboBoxWindowsAccount, &KDCustomComboBox::popupShown, this,
            &KDUCWindowsAccount::expandBox);
    connect(ui->comboBoxWindowsAccount, &KDCustomComboBox::popupHidden, this,
            &KDUCWindowsAccount::collapseBox);
    KDLogLine::trace() << "KDUCWindowsAccount::KDUCWindowsAccount OUT";
}

KDUCWindowsAccount::~KDUCWindowsAccount()
{
    // The list closes its pop-up as the base class hides the children, after
    // the form is gone: it must no longer reach this step.
    disconnect(ui->comboBoxWindowsAccount, nullptr, this, nullptr);
    // Frees only the form's structure of pointers; the widgets are children of this one and are
    // deleted by the base class.
    delete ui;
}

void KDUCWindowsAccount::applyStyles()
{
    const auto c = [](int index) { return KD::paletteText(index); };
    ui->labelDescription->setStyleSheet(
        KD::transparentText(QStringLiteral("QLabel#labelDescription"), c(15)));
    ui->comboBoxWindowsAccount->setStyleSheet(
        QStringLiteral("QComboBox QAbstractItemView{background-color:") + c(10)
        + QStringLiteral(";selection-background-color:") + c(1) + QStringLiteral(";color:") + c(1)
        + QStringLiteral(";font-size:14pt;}")
        + QStringLiteral("QComboBox{font:bold 14px \"Arial\";color:") + c(1)
        + QStringLiteral(";border:1px solid gray;selection-color:") + c(13)
        + QStringLiteral(";selection-background-color:") + c(1) + QStringLiteral(";}")
        + QStringLiteral("QComboBox::down-arrow{image:url(:/images/CBDownArrow.png);"
                         "width:16px;height:16px;border:none;}"
                         "QComboBox::drop-down{border:none;padding-left:-10px;}"
                         "QScrollBar:vertical{background:rgb(230,230,230);width:12px;}"
                         "QScrollBar::handle:vertical{background:rgb(160,160,160);"
                         "max-height:20px;}"));
    // The policy belongs to one widget alone, so the scroll bar inside the list's view needs its
    // own.
    ui->comboBoxWindowsAccount->setContextMenuPolicy(Qt::NoContextMenu);
    ui->comboBoxWindowsAccount->view()->verticalScrollBar()->setContextMenuPolicy(
        Qt::NoContextMenu);
    // The family is named: a style-sheet font without one falls back to the
    // application's, which is wider than the button lying over the list.
    ui->pushButtonSelect->setStyleSheet(
        QStringLiteral(
            "QPushButton#pushButtonSelect{font:bold 14px \"Arial\";color:rgb(41,170,226);"
            "background-color:rgb(0,0,0);border:none;}")
        + KD::noFocusFrame(QStringLiteral("QPushButton#pushButtonSelect"))
        + QStringLiteral("QToolTip{color:black;background-color:white;font-size:14px;}"));
    for (QRadioButton *radio : {ui->radioButtonYes, ui->radioButtonNo})
        radio->setStyleSheet(KD::noFocusFrame(QStringLiteral("QRadioButton")));
}

int KDUCWindowsAccount::loadWindowsAccounts()
{
    KDLogLine::trace() << "KDUCWindowsAccount::loadWindowsAccounts IN";
    ui->comboBoxWindowsAccount->clear();
    enabled = 0;
    int added = 0;
    const std::map<int, KDUserInfo> users = KDDataManager::instance()->getUserInfoList();
    bool vistaOrLater = true; // kept when the version cannot be read
    KD::WinHelper::isVistaOrLater(vistaOrLater);

    const kdwin::NET_API_STATUS status
        = KD::forEachEnabledLocalAccount([&](const kdwin::NET_DISPLAY_USER &entry) {
              // Counted ahead of the filters, so accounts that already have a profile are
              // included. Each return below skips one entry and the scan goes on.
              ++enabled;
              for (const auto &user : users)
                  if (user.second.rid == entry.usri1_user_id)
                      return;
              const std::u16string fullName = text(entry.usri1_full_name);
              // The full name is preferred when it is filled in and the version test holds;
              // otherwise the logon name is shown, and the checks below use whichever was picked.
              const std::u16string name
                  = !fullName.empty() && vistaOrLater ? fullName : text(entry.usri1_name);
              if (KDHelper::instance()->checkWindowsAccountName(name) != 0)
                  return;
              const QString shown = QString::fromStdU16String(name);
              // A profile may carry the same name without sharing the RID, so names are compared
              // as well.
              for (const auto &user : users)
                  if (KDProfileNameRules::sameName(QString::fromStdU16String(user.second.getName()),
                                                   shown,
                                                   KDProfileNameRules::Comparison::AsciiCaseFolded))
                      return;
              ui->comboBoxWindowsAccount->addItem(shown, uint(entry.usri1_user_id));
              ++added;
          });
    // A failure is only logged: entries added before it stay in the list and are counted in the
    // result.
    if (status != kdwin::NERR_Success)
        KDLogLine::info() << "NetQueryDisplayInformation failed: " << unsigned(status);
    KDLogLine::info() << "Windows accounts enabled: " << enabled << ", offered: " << added;
    KDLogLine::trace() << "KDUCWindowsAccount::loadWindowsAccounts OUT";
    return added;
}

// With 3 accounts enabled and 1 offered the result is 3, so the step appears even for a single
// choice. With 3 enabled and none offered it is 0, and with 1 of each it is 1.
int KDUCWindowsAccount::getWindowsProfileCount() const
{
    return enabled > 1 && offered > 0 ? enabled : offered;
}

QString KDUCWindowsAccount::getWindowsProfileName() const
{
    return chosenName;
}

uint32_t KDUCWindowsAccount::getWindowsProfileRID() const
{
    return chosenRid;
}

// Stays true after the parent switches to the other radio button, since that only hides the list;
// isExistingUserChosen tells whether the selection counts.
bool KDUCWindowsAccount::isWindowsProfileSelected() const
{
    return accountSelected;
}

bool KDUCWindowsAccount::isExistingUserChosen() const
{
    return ui->radioButtonYes->isChecked();
}

bool KDUCWindowsAccount::isOtherUserChosen() const
{
    return ui->radioButtonNo->isChecked();
}

void KDUCWindowsAccount::on_comboBoxWindowsAccount_currentIndexChanged(int index)
{
    chosenName = ui->comboBoxWindowsAccount->itemText(index);
    // RID 0 stands for no account: index -1 gives an empty name, 0 and false, while an item
    // holding 1001 gives 1001 and true.
    chosenRid = index >= 0 ? ui->comboBoxWindowsAccount->itemData(index, Qt::UserRole).toUInt() : 0;
    accountSelected = chosenRid != 0;
    KDLogLine::debug() << "KDUCWindowsAccount: account chosen, RID " << unsigned(chosenRid);
    // The button lies over the list and would cover the chosen name.
    ui->pushButtonSelect->hide();
    emit enabledNextStep(true);
    emit suggestProfileWindows(true);
}

void KDUCWindowsAccount::on_pushButtonSelect_clicked()
{
    if (ui->comboBoxWindowsAccount->isPopupShown())
        ui->comboBoxWindowsAccount->hidePopup();
    else
        ui->comboBoxWindowsAccount->showPopup();
}

void KDUCWindowsAccount::on_radioButtonYes_clicked()
{
    ui->comboBoxWindowsAccount->show();
    // A choice made before switching to the other radio button is still there, so the next step
    // opens at once; without one, the button returns and the step stays blocked.
    if (ui->comboBoxWindowsAccount->currentIndex() < 0) {
        ui->pushButtonSelect->show();
        emit enabledNextStep(false);
    } else {
        emit enabledNextStep(true);
    }
}

void KDUCWindowsAccount::on_radioButtonNo_clicked()
{
    ui->comboBoxWindowsAccount->hide();
    ui->pushButtonSelect->hide();
    emit enabledNextStep(true);
    emit suggestProfileWindows(false);
}

// Moves the lower radio button clear of the open list. Starting from the stored position keeps
// repeated calls from adding up: with 120 stored and a view 80 high, it lands on 200 every time.
void KDUCWindowsAccount::expandBox()
{
    ui->radioButtonNo->move(ui->radioButtonNo->x(),
                            radioButtonNoY + ui->comboBoxWindowsAccount->view()->height());
}

void KDUCWindowsAccount::collapseBox()
{
    // The field is -1 until the constructor has measured the position, and the button is then left
    // where it is.
    if (radioButtonNoY > 0)
        ui->radioButtonNo->move(ui->radioButtonNo->x(), radioButtonNoY);
}
