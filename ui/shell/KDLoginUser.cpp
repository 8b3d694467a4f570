#include "KDLoginUser.h"

#include "KDCursor.h"
#include "KDDataManager.h"
#include "KDHelper.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDStyle.h"
#include "KDUserInfo.h"
#include "ui_KDLoginUser.h"

#include <QShowEvent>

#include <algorithm>
#include <vector>

namespace {
// A profile with any of these may not be chosen here: default, parent,
// offline, bound to a Windows account, disabled, the further kind, and the
// one already logged in.
constexpr uint16_t kNotChoosable = 0x7f;
} // namespace

KDLoginUser::KDLoginUser(QWidget *parent)
    : KDPasswordDialog(QStringLiteral("KDLoginUser"), parent, OwnForm()), form(new Ui::KDLoginUser)
{
    // Binds this class's slots and the base's (OK, Return, the eye) by name.
    form->setupUi(this);
    setupLanguage(this, children());
    usePasswordWidgets({form->frameTitle, form->lineEditPassword, form->pushButtonShowPassword,
                        form->pushButtonOK, form->labelError, form->labelBorderPassword});

    const QString tips = KDHelper::instance()->getToolTipStyleSheet();
    form->comboBoxUser->setStyleSheet(
        QStringLiteral("QComboBox#comboBoxUser{border: 1px solid gray; padding-left: 10px;}"
                       "QComboBox#comboBoxUser::drop-down{border: none; margin-right: 10px;}"
                       "QComboBox#comboBoxUser::down-arrow{image: url(:/images/DownArrow.png);"
                       " width: 16px; height: 16px; border: none;}"
                       "QComboBox#comboBoxUser QAbstractItemView{selection-background-color:")
        + KD::paletteText(16)
        + QStringLiteral(";}")
        // A Tab stop like the others: its grey border alone would not tell
        // that the arrow keys now choose the profile.
        + KD::focusFrame(QStringLiteral("QComboBox#comboBoxUser"), KD::paletteText(13)));
    form->pushButtonDialogSettings->setStyleSheet(
        QStringLiteral("QPushButton#pushButtonDialogSettings{text-align: left; border: none;"
                       " outline: none; background-color: transparent; color:")
        + KD::paletteText(13) + QStringLiteral(";}")
        + KD::focusFrame(QStringLiteral("QPushButton#pushButtonDialogSettings"),
                         KD::paletteText(13))
        + tips);

    connect(form->lineEditPassword, &KDLineEdit::focussed, this, &KDLoginUser::lineEditFocus);
    refreshUserList();
}

KDLoginUser::~KDLoginUser()
{
    // A dialog destroyed while shown hides in the base's destructor, which
    // takes the focus from the field: this part of the object is gone by then.
    disconnect(form->lineEditPassword, &KDLineEdit::focussed, this, &KDLoginUser::lineEditFocus);
    delete form;
}

void KDLoginUser::enableLogin(bool enable)
{
    KDLogLine::debug() << "KDLoginUser::enableLogin";
    setOkEnabled(enable);
}

bool KDLoginUser::canLogIn() const
{
    return !passwordNeeded || !typedPassword().isEmpty();
}

int KDLoginUser::chosenUserId() const
{
    return form->comboBoxUser->currentData().toInt();
}

void KDLoginUser::refreshUserList()
{
    KDLogLine::trace() << "KDLoginUser::refreshUserList"
                       << " IN";
    // Refilling must not run the profile handler once per removed item.
    const QSignalBlocker block(form->comboBoxUser);
    form->comboBoxUser->clear();

    std::vector<std::pair<QString, int>> choosable;
    for (const auto &entry : KDDataManager::instance()->getUserInfoList()) {
        if (entry.second.flags & kNotChoosable)
            continue;
        choosable.emplace_back(QString::fromStdU16String(entry.second.getName()), entry.first);
    }
    std::stable_sort(choosable.begin(), choosable.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    // The combo box shows names as plain text, whatever characters they hold.
    for (const auto &profile : choosable)
        form->comboBoxUser->addItem(profile.first, profile.second);

    if (choosable.empty()) {
        passwordNeeded = true;
        form->lineEditPassword->show();
        enableLogin(false);
    } else {
        form->comboBoxUser->setCurrentIndex(0);
        on_comboBoxUser_currentIndexChanged(0);
    }
    KDLogLine::trace() << "KDLoginUser::refreshUserList"
                       << " OUT";
}

void KDLoginUser::on_comboBoxUser_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    KDUserInfo info;
    if (!KDDataManager::instance()->getUserInfo(form->comboBoxUser->itemData(index).toInt(), info))
        return;
    clearPassword();
    passwordNeeded = info.level != KD::LevelChild;
    if (!passwordNeeded) {
        // A Child 3+ profile has no password.
        form->lineEditPassword->hide();
        enableLogin(true);
        return;
    }
    form->lineEditPassword->setPlaceholderText(info.level == KD::LevelParent
                                                   ? QStringLiteral("Entrez le mot de passe Parent")
                                                   : QStringLiteral("Entrez votre mot de passe"));
    form->lineEditPassword->show();
    form->lineEditPassword->setFocus(Qt::OtherFocusReason);
    enableLogin(false);
}

bool KDLoginUser::checkPassword()
{
    KDLogLine::trace() << "KDLoginUser::checkPassword"
                       << " IN";
    // The check and the change of profile may wait for the service.
    KD::WaitCursorGuard wait;
    form->comboBoxUser->setEnabled(false);
    beginCheck();

    const int userId = chosenUserId();
    KDDataManager *data = KDDataManager::instance();
    bool loggedInNow = false;
    if (!data->checkUserPassword(userId, typedPassword().toStdU16String())) {
        showWrongPassword();
    } else if (data->changeLoggedUser(userId, false)) {
        clearError();
        hide();
        loggedInNow = true;
    }
    // A refused change leaves the dialog as it is, silently: the log says why.

    form->comboBoxUser->setEnabled(true);
    endCheck();
    wait.release();
    if (loggedInNow)
        emit loggedIn();
    KDLogLine::trace() << "KDLoginUser::checkPassword"
                       << " OUT";
    return loggedInNow;
}

void KDLoginUser::lineEditFocus(bool focused)
{
    // An old form showed its hint as the field's text; it must not be taken
    // for a password.
    if (focused && form->lineEditPassword->text() == QStringLiteral("Entrer votre mot de passe"))
        form->lineEditPassword->clear();
}

void KDLoginUser::on_pushButtonDialogSettings_clicked()
{
    hide();
    emit requestShowLoginAdminScreen();
}

void KDLoginUser::showEvent(QShowEvent *event)
{
    clearPassword();
    refreshUserList();
    KDPasswordDialog::showEvent(event);
}
