/*
 * Edits one child's profile in place and sends the differences to KDDataManager on request.
 * loadData fills the widgets and remembers the stored level; later checks read the profile again
 * through readProfile and compare it with what the widgets hold. Typing drives live checks through
 * textChanged, which keep typedPassword and passwordValid current for isDataValid and submitData.
 * submitData validates nothing itself, so isDataComplete and isDataValid have to pass before it is
 * called. A userId of 0 means that no profile is loaded.
 */
#include "KDChildAccount.h"

#include "KDConfirmationPopUp.h"
#include "KDDataManager.h"
#include "KDHelper.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDPasswordRules.h"
#include "KDProfileNameRules.h"
#include "KDStyle.h"
#include "KDUserInfo.h"
#include "KDVerdictLooks.h"
#include "ui_KDChildAccount.h"

#include <QSignalBlocker>

using KD::commonText;

namespace {

using PasswordRules = KDPasswordRules;
using NameRules = KDProfileNameRules;

// pictureButtonStyle gets the plain picture twice, so within one state of the switch only the
// click picture differs.
QString switchStyle(bool on)
{
    const QString plain
        = on ? QStringLiteral(":/images/Actif.png") : QStringLiteral(":/images/InActif.png");
    const QString click = on ? QStringLiteral(":/images/Actif_Click.png")
                             : QStringLiteral(":/images/InActif_Click.png");
    return KD::pictureButtonStyle(QStringLiteral("QPushButton#pushButtonProtection"), plain, plain,
                                  click);
}

// The rule is tied to class and object name, for example QLabel#labelEdit, so the colour stays on
// this one widget. setStyleSheet replaces the widget's earlier sheet, so other styling set that
// way is lost here.
void setTextColour(QWidget *widget, const char *className, int paletteIndex)
{
    widget->setStyleSheet(
        KD::textColour(QLatin1String(className) + QLatin1Char('#') + widget->objectName(),
                       KD::paletteText(paletteIndex)));
}

} // namespace

KDChildAccount::KDChildAccount(QWidget *parent) : QWidget(parent), ui(new Ui::KDChildAccount)
{
    KDLogLine::trace() << "KDChildAccount::KDChildAccount IN";
    ui->setupUi(this);
    setupLanguage(this, children());
    // Copied after setupLanguage, so it holds whatever text that call leaves in the field.
    // selectOtherProfile may replace the placeholder, and loadData puts this copy back.
    savedPlaceholder = ui->lineEditPassword->placeholderText();

    // The chooser is a member that also gets a Qt parent. Members are destroyed before the QWidget
    // base deletes its child widgets, so the chooser has already left its parent by then and is
    // not deleted twice.
    levelChooser.setParent(ui->widgetProfileSelection);
    levelChooser.move(0, 0);
    levelChooser.extendHeight(70);
    levelChooser.setStyleColors(10, 13);
    ui->widgetProfileSelection->resize(levelChooser.size());
    ui->widgetDisplayProfileLevel->resize(levelChooser.size());

    // The form's confirmation field and title are not part of this page.
    for (QWidget *unused : {static_cast<QWidget *>(ui->labelPersonalTitle),
                            static_cast<QWidget *>(ui->lineEditConfirmPassword),
                            static_cast<QWidget *>(ui->pushButtonShowConfirmPassword),
                            static_cast<QWidget *>(ui->labelBorderConfirmPassword),
                            static_cast<QWidget *>(ui->labelCheckConfirmPassword)})
        unused->hide();

    ui->pushButtonShowPassword->setStyleSheet(
        KD::revealButtonStyle(QStringLiteral("QPushButton#pushButtonShowPassword")));
    ui->labelLevelName->setStyleSheet(KD::transparentText(
        QStringLiteral("QLabel#labelLevelName"), KD::paletteText(PasswordRules::RefusedColour)));
    KDVerdictLooks::setFrameColour(ui->labelBorderName, PasswordRules::RefusedColour);
    // A profile name comes from the service and is never markup.
    ui->labelLevelName->setTextFormat(Qt::PlainText);

    setNormalColor(KDColor::Color(14));
    setEditorColor(KDColor::Color(14));

    // The on_..._clicked, _pressed and _released slots are missing here because setupUi connects
    // them by name; renaming such a slot or its button silently breaks the link.
    connect(ui->lineEditPassword, &QLineEdit::textChanged, this, &KDChildAccount::showPasswordEye);
    connect(ui->lineEditName, &QLineEdit::textChanged, this, &KDChildAccount::checkUserName);
    connect(&levelChooser, &KDProfileSelection::profileChanged, this,
            &KDChildAccount::selectOtherProfile);

    resetPage();
    applySwitchImage();
    KDLogLine::trace() << "KDChildAccount::KDChildAccount OUT";
}

KDChildAccount::~KDChildAccount()
{
    // Frees only the form's structure of pointers; the widgets themselves are deleted by their Qt
    // parents.
    delete ui;
}

// Asks the manager on each call, so edits are compared with the data it holds now and not with a
// copy from loadData. On false, info must not be used.
bool KDChildAccount::readProfile(KDUserInfo &info) const
{
    return userId != 0 && KDDataManager::instance()->getUserInfo(int(userId), info);
}

// Either flag alone locks the name. A locked name is shown without the usual length limit,
// accepted unchecked by verifyName and left out by submitData.
bool KDChildAccount::isFixedName(const KDUserInfo &info)
{
    return (info.flags & (KDUserInfo::FlagDefault | KDUserInfo::FlagBound)) != 0;
}

void KDChildAccount::resetPage()
{
    {
        // Emptying the fields is no edit: their checks would only show
        // errors about a page that is being filled again.
        const QSignalBlocker nameBlocker(ui->lineEditName);
        const QSignalBlocker passwordBlocker(ui->lineEditPassword);
        ui->lineEditName->clear();
        ui->lineEditPassword->clear();
    }
    ui->lineEditName->clearFocus();
    ui->lineEditPassword->clearFocus();
    ui->lineEditPassword->setEchoMode(QLineEdit::Password);
    // showPasswordEye did not run while the signals were blocked, so its copy of the password is
    // emptied by hand. A leftover would make isDataChanged report an edit on a freshly loaded
    // page.
    typedPassword.clear();
    hideNameError();
    ui->labelLevel->clear();
    ui->labelLevel->hide();
    ui->labelBorderPassword->hide();
    ui->pushButtonShowPassword->hide();
    passwordValid = false;
    confirmationValid = true;
}

bool KDChildAccount::loadData(uint32_t userID)
{
    KDLogLine::trace() << "KDChildAccount::loadData IN";
    // Restores the normal limit, which an earlier profile with a fixed name may have raised.
    ui->lineEditName->setMaxLength(NameRules::MaximumLength);
    if (userID == 0)
        return false;
    resetPage();
    // Set before the name is filled in: setText fires checkUserName, which calls verifyName for a
    // name under two characters, and that reads the profile by userId. It stays set when the read
    // below fails, so resetData tries the same profile again.
    userId = userID;
    KDUserInfo info;
    if (!KDDataManager::instance()->getUserInfo(int(userID), info)) {
        KDLogLine::trace() << "KDChildAccount::loadData OUT";
        return false;
    }
    // QLineEdit cuts its text to the maximum length, so the limit has to be raised before setText
    // or a long fixed name would appear shortened.
    if (isFixedName(info))
        ui->lineEditName->setMaxLength(65535);
    ui->lineEditName->setText(QString::fromStdU16String(info.getName()));

    {
        // The stored level is not a choice of the parent.
        const QSignalBlocker blocker(&levelChooser);
        levelChooser.setProfileLevel(KD::UserLevel(info.level));
    }
    // The baseline for isDataChanged and submitData. selectOtherProfile also uses it to tell
    // whether a new password must be asked for.
    storedLevel = KD::UserLevel(info.level);
    passwordRequired = false;
    ui->lineEditPassword->setPlaceholderText(savedPlaceholder);

    // The flags outrank the level: a bound profile at parent level becomes TypeWindows, not
    // TypeParent. Without either flag, a level other than parent or child stays TypeNormal.
    Type type = TypeNormal;
    if (info.flags & KDUserInfo::FlagDefault)
        type = TypeDefault;
    else if (info.flags & KDUserInfo::FlagBound)
        type = TypeWindows;
    else if (info.level == KD::LevelParent)
        type = TypeParent;
    else if (info.level == KD::LevelChild)
        type = TypeChild;
    setDisplayType(type);

    // The stored flag marks the disabled state, hence the inversion. applyEnabledLook reads both
    // displayType and enabled, so it has to come after setDisplayType and this line.
    enabled = (info.flags & KDUserInfo::FlagDisabled) == 0;
    applyEnabledLook();
    applySwitchImage();
    KDLogLine::trace() << "KDChildAccount::loadData OUT";
    return true;
}

void KDChildAccount::resetData()
{
    // Drops unsaved edits by filling the page again from the manager. With no profile loaded,
    // loadData returns before it touches the fields' contents.
    loadData(userId);
}

void KDChildAccount::setDisplayType(Type type)
{
    KDLogLine::info() << "setDisplayType: " << int(type);
    if (type < TypeDefault || type > TypeParent)
        return;
    displayType = type;
    // The default and parent types get neither the delete button nor the protection switch.
    const bool editor = type == TypeNormal || type == TypeChild || type == TypeWindows;
    ui->pushButtonDelete->setVisible(editor);
    ui->pushButtonProtection->setVisible(editor);
    ui->labelTitle->setVisible(editor); // no caption over a hidden switch
    ui->labelEdit->setVisible(editor);

    const bool editableName = type == TypeNormal || type == TypeChild;
    ui->lineEditName->setReadOnly(!editableName);
    ui->lineEditName->setEnabled(editableName);
    ui->lineEditName->setStyleSheet(editableName
                                        ? QStringLiteral("QLineEdit#lineEditName{color: black;}")
                                        : QStringLiteral("QLineEdit#lineEditName{color: gray;}"));

    // Only TypeNormal starts with the password row; selectOtherProfile can bring it up later when
    // another level is picked.
    setPasswordShown(type == TypeNormal);
    if (type != TypeNormal) {
        ui->pushButtonShowPassword->hide();
        ui->labelLevel->hide();
        ui->labelBorderPassword->hide();
    }
    ui->widgetPersonalInformation->show();
    ui->widgetProfileSelection->setVisible(type != TypeParent);
}

// Covers the caption and the field only. The eye, the verdict and the frame follow the typed text,
// so a caller that hides the row has to hide them as well.
void KDChildAccount::setPasswordShown(bool shown)
{
    ui->labelPassword->setVisible(shown);
    ui->lineEditPassword->setVisible(shown);
}

void KDChildAccount::setFieldTextColour(int paletteIndex)
{
    setTextColour(ui->lineEditName, "QLineEdit", paletteIndex);
    setTextColour(ui->lineEditPassword, "KDLineEdit", paletteIndex);
}

void KDChildAccount::applyEnabledLook()
{
    // Set before the profile is read, so when the read fails the colours still follow the switch
    // while the fields keep their state.
    setFieldTextColour(enabled ? 10 : 7);
    KDUserInfo info;
    if (!readProfile(info))
        return;
    ui->lineEditName->show();
    // The parent's name and password are changed on the parent's own page,
    // never here.
    if (isFixedName(info) || displayType == TypeParent) {
        // Overrides the colour set above: a locked name looks the same whether the profile is
        // enabled or not.
        setTextColour(ui->lineEditName, "QLineEdit", 7);
        ui->lineEditName->setReadOnly(true);
        ui->lineEditName->setEnabled(false);
        ui->lineEditPassword->hide();
        ui->labelBorderPassword->hide();
    } else {
        for (QLineEdit *field :
             {ui->lineEditName, static_cast<QLineEdit *>(ui->lineEditPassword)}) {
            field->setEnabled(enabled);
            field->setReadOnly(!enabled);
        }
    }
    levelChooser.setSelectionDisabled(!enabled);
}

void KDChildAccount::applySwitchImage()
{
    ui->pushButtonProtection->setStyleSheet(switchStyle(enabled));
}

void KDChildAccount::setEditorColor(KDColor::Color color)
{
    const QString text = KD::paletteText(int(color));
    const QString button = QStringLiteral("QPushButton#pushButtonDelete");
    // All rules for the button go into one string, because a second setStyleSheet call would
    // replace the first.
    ui->pushButtonDelete->setStyleSheet(
        KD::textColour(button, text) + button + QStringLiteral("{text-align:left;}") + button
        + QStringLiteral("{border:none;}") + KD::noFocusFrame(button));
    setTextColour(ui->labelEdit, "QLabel", int(color));
}

void KDChildAccount::setNormalColor(KDColor::Color color)
{
    for (QLabel *label : {ui->labelTitle, ui->labelLevel, ui->labelName, ui->labelPassword})
        setTextColour(label, "QLabel", int(color));
    setFieldTextColour(int(color));
}

void KDChildAccount::on_pushButtonShowPassword_pressed()
{
    // The password is readable only while the button is held; the released slot masks it again.
    ui->lineEditPassword->setEchoMode(QLineEdit::Normal);
}

void KDChildAccount::on_pushButtonShowPassword_released()
{
    ui->lineEditPassword->setEchoMode(QLineEdit::Password);
}

void KDChildAccount::on_pushButtonProtection_clicked()
{
    if (toggling) {
        KDLogLine::info() << "btnProtection::Is processing...";
        return;
    }
    // Only the member and the look change here; the manager learns of the new state in submitData.
    // The flag makes a click that arrives during the update a no-op.
    toggling = true;
    enabled = !enabled;
    applyEnabledLook();
    applySwitchImage();
    toggling = false;
}

void KDChildAccount::on_pushButtonDelete_clicked()
{
    if (deleting) {
        KDLogLine::info() << "btnDelete::Is processing...";
        return;
    }
    // Directly connected slots run inside the emit. If one of them runs an event loop, for a
    // dialog say, a second click is ignored. The page must outlive the emit, since the flag is
    // written afterwards.
    deleting = true;
    emit deleteRequested(userId);
    deleting = false;
}

void KDChildAccount::selectOtherProfile()
{
    KDUserInfo info;
    if (!readProfile(info))
        return;
    // A half-typed password is dropped as well: clearing the field empties typedPassword through
    // showPasswordEye, so isDataChanged and submitData no longer see it.
    if (levelChooser.getProfileLevel() == KD::LevelChild || isFixedName(info)) {
        setPasswordShown(false);
        ui->lineEditPassword->clear(); // hides the eye, the check text and the frame
        ui->labelLevel->clear();
        ui->labelBorderPassword->hide();
        ui->pushButtonShowPassword->hide();
        passwordRequired = false;
        return;
    }
    setPasswordShown(true);
    // From here isDataComplete refuses the page until a password is typed. For a profile stored at
    // another level an empty field is fine, because submitData then leaves the password alone.
    if (storedLevel == KD::LevelChild) {
        // A Child 3+ profile has no password to keep.
        passwordRequired = true;
        ui->lineEditPassword->setPlaceholderText(commonText("ids_requiredPassword"));
    }
}

void KDChildAccount::showPasswordEye(const QString &text)
{
    // Stored ahead of the empty check, so that emptying the field also empties the copy.
    typedPassword = text.trimmed();
    if (text.isEmpty()) {
        ui->pushButtonShowPassword->hide();
        ui->labelLevel->hide();
        ui->labelBorderPassword->hide();
        return;
    }
    ui->pushButtonShowPassword->show();
    ui->labelLevel->show();
    verifyPassword();
}

bool KDChildAccount::verifyPassword()
{
    const PasswordRules::Result result = PasswordRules::evaluate(
        ui->lineEditPassword->text(), PasswordRules::accountTabPolicy(passwordRequired));
    // Kept for checkMatchPassword, which relies on the latest result. An accepted empty field
    // shows no verdict, while an empty one that the policy refuses goes on to get its message and
    // frame.
    passwordValid = result.accepted;
    if (result.verdict == PasswordRules::Verdict::Empty && result.accepted) {
        ui->labelLevel->clear();
        ui->labelBorderPassword->hide();
        return true;
    }
    ui->labelLevel->setText(KDVerdictLooks::text(result.key));
    KDVerdictLooks::setTextColour(ui->labelLevel, result.colour());
    KDVerdictLooks::setFrameColour(ui->labelBorderPassword, result.colour());
    ui->labelLevel->show();
    ui->labelBorderPassword->show();
    return passwordValid;
}

bool KDChildAccount::checkMatchPassword()
{
    if (typedPassword.isEmpty()) {
        KDLogLine::info() << "User does not input any character";
        return true;
    }
    // The confirmation field is hidden and confirmationValid stays true, so the outcome follows
    // passwordValid.
    const bool matches = passwordValid && confirmationValid;
    KDLogLine::info() << "Check match password: " << matches;
    return matches;
}

void KDChildAccount::checkUserName(const QString &text)
{
    // Runs on each change of the text. "A" is too short and gets the full check, while "Al" only
    // clears the error; a taken name of ordinary length is reported later, by isDataValid or
    // checkAndFocusIncorrectFields.
    const int length = text.trimmed().size();
    if (length < 2 || length > NameRules::MaximumLength)
        verifyName();
    else
        hideNameError();
}

void KDChildAccount::showNameError(const QString &text)
{
    ui->labelLevelName->setText(text);
    ui->labelLevelName->show();
    ui->labelBorderName->show();
}

void KDChildAccount::hideNameError()
{
    ui->labelLevelName->clear();
    ui->labelLevelName->hide();
    ui->labelBorderName->hide();
}

bool KDChildAccount::verifyName()
{
    KDUserInfo info;
    if (!readProfile(info))
        return false;
    if (isFixedName(info)) {
        KDLogLine::info() << "Clear error because of windows/default profile";
        hideNameError();
        return true;
    }
    const QString typed = NameRules::normalise(ui->lineEditName->text());
    // Duplicates are refused before the one-character exception below, so that exception cannot
    // let a taken name through.
    if (NameRules::isTaken(typed, NameRules::cachedProfileNames(int(userId)),
                           NameRules::Comparison::CaseInsensitive)) {
        showNameError(commonText("ids_nameExisted"));
        KDLogLine::info() << "Duplicated";
        return false;
    }
    // A one-character name kept from before stays acceptable.
    const QString stored = NameRules::normalise(QString::fromStdU16String(info.getName()));
    if (stored.size() == 1 && stored == typed) {
        hideNameError();
        return true;
    }
    const NameRules::Result result = NameRules::checkAccountName(typed);
    if (!result.accepted) {
        showNameError(KDVerdictLooks::text(result.key));
        KDLogLine::info() << "Current profile name: " << typed.toStdU16String();
        return false;
    }
    hideNameError();
    // setText fires checkUserName again inside this call; the comparison avoids that when the text
    // is already normalised.
    if (ui->lineEditName->text() != typed)
        ui->lineEditName->setText(typed);
    return true;
}

bool KDChildAccount::isNameChanged(const KDUserInfo &info)
{
    if (isFixedName(info))
        return false;
    // The stored name is trimmed like the typed one: a name kept with a
    // blank at its end is not a change the parent made.
    const QString typed = ui->lineEditName->text().trimmed().toLower();
    // Case is ignored, so "Tom" typed over "tom" is no change and is not submitted. An unchanged
    // name also loses any error still on display.
    if (typed != QString::fromStdU16String(info.getName()).trimmed().toLower())
        return true;
    hideNameError();
    return false;
}

bool KDChildAccount::isDataChanged()
{
    KDUserInfo info;
    if (!readProfile(info))
        return false;
    return isNameChanged(info) || levelChooser.getProfileLevel() != storedLevel
           || !typedPassword.isEmpty() || enabled != ((info.flags & KDUserInfo::FlagDisabled) == 0);
}

bool KDChildAccount::isDataComplete()
{
    // passwordRequired is set only when a profile stored as Child 3+ is moved to another level.
    if (passwordRequired && typedPassword.isEmpty()) {
        KDLogLine::info() << "Require password";
        KDLogLine::info() << "Password must be input!";
        return false;
    }
    return !ui->lineEditName->text().trimmed().isEmpty();
}

bool KDChildAccount::isDataValid()
{
    if (!verifyName()) {
        KDLogLine::info() << "verifyName failed";
        return false;
    }
    if (!typedPassword.isEmpty() && !checkMatchPassword()) {
        KDLogLine::info() << "checkMatchPassword failed";
        return false;
    }
    return true;
}

void KDChildAccount::checkAndFocusIncorrectFields()
{
    // Both checks run so that both messages appear. The password comes second, so it gets the
    // focus when both fail.
    if (!verifyName())
        ui->lineEditName->setFocus();
    if (!verifyPassword())
        ui->lineEditPassword->setFocus();
}

void KDChildAccount::submitData()
{
    KDLogLine::trace() << "KDChildAccount::submitData IN";
    if (userId == 0)
        return;
    // Blocks the whole page while the manager works; each return after this point has to enable it
    // again. This is QWidget's state, not the profile's enabled member.
    setEnabled(false);
    KDDataManager *manager = KDDataManager::instance();
    KDUserInfo info;
    if (!manager->getUserInfo(int(userId), info)) {
        setEnabled(true);
        return;
    }
    const int id = int(userId);
    bool failed = false;
    if (enabled != ((info.flags & KDUserInfo::FlagDisabled) == 0)) {
        KDLogLine::info() << "SUBMIT " << (enabled ? "enabled" : "disabled");
        // The |= operator still evaluates its right side after a failure, so the remaining changes
        // are attempted and one message covers them all.
        failed |= !manager->enableUser(id, enabled);
    }
    if (isNameChanged(info))
        failed |= !manager->changeUserName(id, ui->lineEditName->text().trimmed().toStdU16String());
    const KD::UserLevel level = levelChooser.getProfileLevel();
    if (level != storedLevel)
        failed |= !manager->changeLevel(id, level);
    // A Child 3+ profile keeps no password: moving to level 1 clears it.
    if (!typedPassword.isEmpty() || level == KD::LevelChild)
        failed |= !manager->changePassword(id, typedPassword.toStdU16String());
    if (failed) {
        KDLogLine::fatal() << "=====>: Save user data error!";
        KD::showTechnicalProblem(parentWidget());
    }
    setEnabled(true);
    KDLogLine::trace() << "KDChildAccount::submitData OUT";
}
