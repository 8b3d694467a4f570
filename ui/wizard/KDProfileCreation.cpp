/*
 * Leads through steps 0 to 4 and creates the profile at the end. Next and Previous go through
 * changeStep, which moves the shared step counter and then calls showStep, or finish once the
 * counter passes lastStepInUse. Signals from the step widgets set the state of Next and change
 * lastStepInUse, which depends on the level and on the kind of account. A profile for an existing
 * Windows account skips the name and password steps. finish collects the answers from the widgets,
 * hands them to the data manager and closes the dialog.
 */
#include "KDProfileCreation.h"

#include "KDAccountCreation.h"
#include "KDChoiceProfileLevel.h"
#include "KDCreatePassword.h"
#include "KDCursor.h"
#include "KDDataManager.h"
#include "KDFramelessWindow.h"
#include "KDHelper.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDMessageBox.h"
#include "KDPlanningTime.h"
#include "KDProfileNameRules.h"
#include "KDStyle.h"
#include "KDUCWindowsAccount.h"
#include "KDVerdictLooks.h"
#include "ui_KDProfileCreation.h"

#include <QCloseEvent>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>
#include <string>
#include <vector>

using KD::commonText;

namespace {

// Room left and right of a navigation button's text.
constexpr int kCaptionMargin = 14;

// Indexed by the step number, so the order has to follow the cases of showStep; updateStepTitle
// relies on there being an entry for 0 to 4.
const char *const stepTitleKeys[] = {"ids_creationStep0", "ids_creationStep1", "ids_creationStep2",
                                     "ids_creationStep3", "ids_creationStep4"};

// Places a step in the content frame, centred.
void placeStep(QWidget *step, QWidget *frame)
{
    // setParent comes first because it puts the widget at (0, 0) of its new parent, which would
    // undo the move. It also makes the frame the owner of the step, so the dialog's destructor
    // need not delete it. A step 600 wide in a frame 800 wide lands at x = 100.
    step->setParent(frame);
    step->move((frame->width() - step->width()) / 2, (frame->height() - step->height()) / 2);
}

} // namespace

KDProfileCreation::KDProfileCreation(QWidget *parent)
    : QDialog(parent, KD::FramelessDialog)
    , ui(new Ui::KDProfileCreation)
    , windowsAccount(new KDUCWindowsAccount)
    , accountCreation(new KDAccountCreation)
    , choiceProfileLevel(new KDChoiceProfileLevel)
    , planningTime(new KDPlanningTime)
    , createPassword(new KDCreatePassword)
{
    KDLogLine::trace() << "KDProfileCreation::KDProfileCreation IN";
    ui->setupUi(this);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KDProfileCreation"));
    activateWindow();
    raise();
    setupLanguage(this, children());
    KD::setUpFramelessWindow(this, ui->frameTitle);
    connect(ui->frameTitle, &KDTitleBar::closed, this, &QWidget::close);

    const auto c = [](int index) { return KD::paletteText(index); };
    ui->pushButtonPrevious->setStyleSheet(
        QStringLiteral("QPushButton{background-image:url(:/ZODiruzavade7/images/Previous.png);"
                       "border:none;text-align:center;padding-left:20px;color:")
        + c(10)
        + QStringLiteral(";}QPushButton:hover{background-image:url(:/ZODiruzavade7/images/"
                         "Previous.png);}QPushButton:pressed{background-image:url(:/"
                         "ZODiruzavade7/images/Previous.png);}")
        + KD::noFocusFrame(QStringLiteral("QPushButton")));
    ui->pushButtonBack->setStyleSheet(
        QStringLiteral("QPushButton{background-image:url(:/images/ButtonBackParent.png);"
                       "border:none;color:")
        + c(13) + QStringLiteral(";}") + KD::noFocusFrame(QStringLiteral("QPushButton"))
        + KDHelper::instance()->getToolTipStyleSheet());
    ui->pushButtonPrevious->setText(commonText("ids_previous"));
    ui->pushButtonPrevious->hide();
    // Enter is Next's, whichever button holds the focus.
    ui->pushButtonPrevious->setAutoDefault(false);
    ui->pushButtonBack->setAutoDefault(false);
    updateNavigationButtons(false);
    ui->pushButtonNext->setFocus();

    // White on black, the dialog's look; the account and name steps share it.
    const QString plain
        = QStringLiteral("color:") + c(13) + QStringLiteral(";background-color:") + c(10) + ";";
    setStyleSheet(plain);

    placeStep(windowsAccount, ui->frameContent);
    windowsAccount->setStyleSheet(plain);
    connect(windowsAccount, &KDUCWindowsAccount::enabledNextStep, this,
            &KDProfileCreation::setEnabledNextStep);
    connect(windowsAccount, &KDUCWindowsAccount::suggestProfileWindows, this,
            &KDProfileCreation::setSuggestedWindowsProfile);

    placeStep(accountCreation, ui->frameContent);
    accountCreation->setStyleSheet(plain);
    connect(accountCreation, &KDAccountCreation::profileIsSet, this,
            &KDProfileCreation::setEnabledNextStep);
    connect(accountCreation, &KDAccountCreation::profileLevelSuggested, this,
            &KDProfileCreation::setSuggestToProfileLevel);
    // Called after the connections above, so that a suggestion raised here already reaches
    // setSuggestToProfileLevel.
    accountCreation->requestLevelSuggestion();
    accountCreation->hide();

    placeStep(choiceProfileLevel, ui->frameContent);
    choiceProfileLevel->applyStyle(10, 8);
    connect(choiceProfileLevel, &KDChoiceProfileLevel::profileLevelIsSelected, this,
            &KDProfileCreation::profileLevelSetTotalStep);
    choiceProfileLevel->hide();

    placeStep(planningTime, ui->frameContent);
    planningTime->setStyleSheet(QStringLiteral("color:") + c(13) + QStringLiteral(";"));
    connect(planningTime, &KDPlanningTime::enabledNextStep, this,
            &KDProfileCreation::setEnabledNextStep);
    planningTime->hide();

    placeStep(createPassword, ui->frameContent);
    connect(createPassword, &KDCreatePassword::enabledNextStep, this,
            &KDProfileCreation::setEnabledNextStep);
    createPassword->hide();

    ui->frameStepImage->setTotalSteps(lastStepInUse);
    ui->frameStepImage->setCurrentStep(step);

    if (!isAccountStepUsed()) {
        // With both counters at 1 showStep sees no forward move, so a pending suggestion is not
        // used up before the parent has entered a birth year. It waits for the move to step 2.
        step = 1;
        previousStep = 1;
    } else {
        step = 0;
    }
    showStep();
    KDLogLine::trace() << "KDProfileCreation::KDProfileCreation OUT";
}

KDProfileCreation::~KDProfileCreation()
{
    delete ui;
}

bool KDProfileCreation::isAccountStepUsed() const
{
    // With one account or none there is nothing to choose between: the wizard starts at step 1 and
    // hides Previous there.
    return windowsAccount->getWindowsProfileCount() > 1;
}

bool KDProfileCreation::isExistingUserChosen() const
{
    // Decides the route, the source of the name and the numbering of the step indicator. Without
    // the account step the answer is false, whatever that hidden widget holds.
    return isAccountStepUsed() && windowsAccount->isExistingUserChosen();
}

QString KDProfileCreation::childName() const
{
    return isExistingUserChosen() ? windowsAccount->getWindowsProfileName()
                                  : accountCreation->getName();
}

KDNewUserInfo KDProfileCreation::newUserInfo() const
{
    KDNewUserInfo info;
    if (isExistingUserChosen()) {
        info.name = windowsAccount->getWindowsProfileName().toStdU16String();
        // Only an existing account carries a RID; for a new user the field keeps the default of
        // KDNewUserInfo.
        info.rid = int32_t(windowsAccount->getWindowsProfileRID());
    } else {
        info.name = accountCreation->getName().toStdU16String();
        // Only a password the step accepted and confirmed goes out: one
        // typed on a step that a later choice of level left out does not.
        const QSignalBlocker quiet(createPassword);
        // isPasswordValid also emits enabledNextStep. The blocker stops that signal from enabling
        // Next again, which finish has just disabled.
        if (lastStepInUse >= 4 && createPassword->isPasswordValid())
            info.password = createPassword->getPassword().toStdU16String();
    }
    info.level = choiceProfileLevel->getProfileLevel();
    // Monday comes first here, whereas the planning table filled below starts on Sunday.
    const int quotas[7] = {
        planningTime->getSurfingTimeMonday(),    planningTime->getSurfingTimeTuesday(),
        planningTime->getSurfingTimeWednesday(), planningTime->getSurfingTimeThursday(),
        planningTime->getSurfingTimeFriday(),    planningTime->getSurfingTimeSaturday(),
        planningTime->getSurfingTimeSunday(),
    };
    for (int day = 0; day < 7; ++day)
        info.quota[day] = uint8_t(quotas[day]);
    planningTime->getPlanning(info.planning);
    return info;
}

void KDProfileCreation::on_pushButtonNext_clicked()
{
    // finish can open a message box, whose event loop runs while changeStep has not yet returned.
    // The flag drops a click delivered in that time, which would otherwise start a second move or
    // a second creation.
    if (nextBusy) {
        KDLogLine::info() << "btnNext::Is processing...";
        return;
    }
    nextBusy = true;
    changeStep(1);
    nextBusy = false;
}

void KDProfileCreation::on_pushButtonPrevious_clicked()
{
    if (previousBusy) {
        KDLogLine::info() << "btnPrev::Is processing...";
        return;
    }
    previousBusy = true;
    changeStep(-1);
    previousBusy = false;
}

void KDProfileCreation::on_pushButtonBack_clicked()
{
    close();
}

void KDProfileCreation::setEnabledNextStep(bool enabled)
{
    updateNavigationButtons(enabled);
}

void KDProfileCreation::profileLevelSetTotalStep(KD::UserLevel level)
{
    // Step 3 is the last one for the child level and for an existing account, as neither gets a
    // password step; the other levels go on to step 4.
    updateStepProgress(level == KD::LevelChild || isExistingUserChosen() ? 3 : 4);
}

void KDProfileCreation::setSuggestToProfileLevel()
{
    // Only notes the request. showStep acts on it at the next forward move to step 1 or 2 and
    // reads the birth year at that moment.
    suggestionPending = true;
}

void KDProfileCreation::setSuggestedWindowsProfile(bool accountSelected)
{
    // No birth year is asked for on the account route. This year minus DefaultAge makes the
    // suggestion work with exactly that age, whatever the current year is.
    choiceProfileLevel->suggestProfileLevel(QDate::currentDate().year()
                                            - KDAccountCreation::DefaultAge);
    if (!accountSelected)
        updateStepProgress(4);
}

void KDProfileCreation::keyPressEvent(QKeyEvent *event)
{
    // Swallowed because QDialog would reject the dialog on Escape; leaving goes through close()
    // and its question instead.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void KDProfileCreation::closeEvent(QCloseEvent *event)
{
    // An answer other than 1 keeps the wizard open. Once finish has set the finished flag the
    // question is skipped, so the closing that follows a creation goes straight through.
    if (!finished
        && KDHelper::confirmQuit(commonText("ids_cancelCreationProgress").toStdU16String(),
                                 geometry())
               != 1) {
        event->ignore();
        return;
    }
    emit closeAndBackToHome();
    QDialog::closeEvent(event);
}

void KDProfileCreation::showEvent(QShowEvent *event)
{
    activateWindow();
    raise();
    // The step shown before us may have put the focus in a field where the
    // parent types (the name): it keeps it. Anything else gives way to Next.
    QWidget *focused = focusWidget();
    // isVisibleTo leaves out a field that sits on a hidden step, which could hold the focus
    // without the parent seeing it.
    const bool typing
        = qobject_cast<QLineEdit *>(focused) && focused->isEnabled() && focused->isVisibleTo(this);
    if (focused && !typing)
        focused->clearFocus();
    setTabOrder(ui->pushButtonNext, ui->pushButtonPrevious);
    if (!typing)
        ui->pushButtonNext->setFocus();
    QDialog::showEvent(event);
}

bool KDProfileCreation::acceptName()
{
    // A refused name shows its reason and the step stays. An accepted one is written back in the
    // form the check returned, so later steps and newUserInfo use that form and not the raw
    // typing.
    const KDProfileNameRules::Result verdict = KDProfileNameRules::check(
        accountCreation->getName(), KDProfileNameRules::cachedProfileNames(),
        KDProfileNameRules::Comparison::AsciiCaseFolded);
    if (!verdict.accepted) {
        accountCreation->showError(KDVerdictLooks::text(verdict.key));
        return false;
    }
    accountCreation->setName(verdict.name);
    accountCreation->hideError();
    return true;
}

void KDProfileCreation::changeStep(int move)
{
    // An existing account has no use for the name step, so moves between 0 and 2 jump over it: 0 +
    // 2 = 2 going forward, 2 - 2 = 0 going back.
    if (isExistingUserChosen()) {
        if (step == 0 && move == 1)
            move = 2;
        else if (step == 2 && move == -1)
            move = -2;
    }
    // Checked only on the way forward, so a name that would be refused does not hold the parent
    // back from returning to step 0. Both early returns come before the counters change and leave
    // the wizard as it was.
    if (step == 1 && move > 0 && !acceptName())
        return;
    if (step + move < 0)
        return;
    previousStep = step;
    step += move;
    // Step 4 is the password step, which an existing account skips. Going on to 5 passes the end
    // even if lastStepInUse is still 4.
    if (isExistingUserChosen() && step == 4)
        step = 5;
    // With a last step of 3, Next on step 3 gives 4 and finishes. With a last step of 4 the same
    // click shows the password step, and the next one gives 5 and finishes.
    if (step > lastStepInUse)
        finish();
    else
        showStep();
}

void KDProfileCreation::updateStepTitle()
{
    if (step >= 0 && step <= 4)
        ui->labelStepTitle->setText(commonText(stepTitleKeys[step]));
}

void KDProfileCreation::showStep()
{
    const bool existing = isExistingUserChosen();
    // The skipped name step leaves a gap for an existing account, so steps 2 and 3 are shown as 1
    // and 2.
    const auto indicate
        = [this, existing] { ui->frameStepImage->setCurrentStep(existing ? step - 1 : step); };
    indicate();
    updateStepTitle();
    for (QWidget *screen : std::initializer_list<QWidget *>{
             windowsAccount, accountCreation, choiceProfileLevel, planningTime, createPassword})
        screen->hide();
    ui->frameStepImage->show();
    // Tells an advance from a return; equal counters, as on a start at step 1, count as no
    // advance.
    const bool forward = previousStep < step;
    QWidget *shown = nullptr;
    bool nextEnabled = true;
    switch (step) {
    case 0:
        ui->pushButtonPrevious->hide();
        // Next needs a decision here: either another user or one selected account.
        nextEnabled
            = windowsAccount->isOtherUserChosen() || windowsAccount->isWindowsProfileSelected();
        ui->frameStepImage->hide();
        shown = windowsAccount;
        break;
    case 1:
        ui->pushButtonPrevious->setVisible(isAccountStepUsed());
        if (forward && suggestionPending) {
            const int age
                = choiceProfileLevel->suggestProfileLevel(accountCreation->getBirthYear());
            // An age of 5 ends the wizard at step 3, an age of 6 at step 4, the password step.
            updateStepProgress(age <= 5 ? 3 : 4);
            suggestionPending = false;
        }
        nextEnabled = accountCreation->isProfileValid();
        shown = accountCreation;
        break;
    case 2:
        ui->pushButtonPrevious->show();
        if (existing) {
            choiceProfileLevel->updateTitle(windowsAccount->getWindowsProfileName());
            updateStepProgress(3);
        } else {
            // Handles a request that came up after step 1 was entered. Only a forward move applies
            // it, so coming back from the planning step does not replace a level picked by hand.
            if (forward && suggestionPending) {
                const int age
                    = choiceProfileLevel->suggestProfileLevel(accountCreation->getBirthYear());
                if (age <= 5)
                    updateStepProgress(3);
                suggestionPending = false;
            }
            choiceProfileLevel->updateTitle(accountCreation->getName());
        }
        indicate();
        shown = choiceProfileLevel;
        break;
    case 3:
        ui->pushButtonPrevious->show();
        planningTime->setChildName(childName());
        shown = planningTime;
        break;
    case 4: {
        ui->pushButtonPrevious->show();
        createPassword->setChildName(childName());
        // Holds back the signal of isPasswordValid, since its result goes to
        // updateNavigationButtons below. The blocker ends with this block, so later typing in the
        // fields is reported again.
        const QSignalBlocker quiet(createPassword);
        nextEnabled = createPassword->isPasswordValid();
        shown = createPassword;
        break;
    }
    default:
        break;
    }
    // Runs after the switch because the caption depends on lastStepInUse, which the cases may
    // change. The step is shown only afterwards, so a signal sent from its showEvent has the last
    // word on Next.
    updateNavigationButtons(nextEnabled);
    if (shown)
        shown->show();
}

void KDProfileCreation::updateStepProgress(int last)
{
    // The caption of Next is not refreshed here. The count is 3 or 4 and is changed on steps 0 to
    // 2, none of which is the last step under either value.
    lastStepInUse = last;
    if (isExistingUserChosen()) {
        // The indicator leaves out the name step: a last step of 3 gives a total of 2, and step 3
        // stands at position 2.
        ui->frameStepImage->setTotalSteps(last - 1);
        ui->frameStepImage->setCurrentStep(step - 1);
    } else {
        ui->frameStepImage->setTotalSteps(last);
        ui->frameStepImage->setCurrentStep(step);
    }
}

void KDProfileCreation::updateNavigationButtons(bool enabled)
{
    QPushButton *next = ui->pushButtonNext;
    next->setEnabled(enabled);
    // Step 0 never takes the finishing caption, whatever lastStepInUse holds.
    const bool onLast = step != 0 && step >= lastStepInUse;
    next->setText(commonText(onLast ? "ids_begin_create_user" : "ids_next"));
    // One look on every step: the form's bold font, the text centred, and a
    // button wide enough for its text (the finish caption is longer than
    // Previous). The pictures are stretched over the whole button.
    const int textRoom = next->fontMetrics().horizontalAdvance(next->text()) + 2 * kCaptionMargin;
    // The width is measured after setText, so it fits the new caption. A text of 120 pixels needs
    // 120 + 2 * 14 = 148; a shorter one falls back to the width of Previous.
    next->resize(std::max(ui->pushButtonPrevious->width(), textRoom), next->height());
    const QString images = QStringLiteral(":/ZODiruzavade7/images/");
    const auto image = [&images](const char *name) {
        return QStringLiteral("border-image:url(") + images + QLatin1String(name)
               + QStringLiteral(") 0 0 0 0 stretch stretch;");
    };
    QString style = QStringLiteral("QPushButton{border:none;text-align:center;");
    // The look follows the parameter and is rebuilt whole on each call, so nothing of the previous
    // state remains in the style sheet.
    if (enabled) {
        const QString normal = image(onLast ? "Finish_Hover.png" : "Next_Hover.png");
        style += normal + QStringLiteral("color:") + KD::paletteText(13)
                 + QStringLiteral(";}QPushButton:hover{") + normal
                 + QStringLiteral("}QPushButton:pressed{")
                 + image(onLast ? "Finish_Press.png" : "Next_Press.png") + QStringLiteral("}");
    } else {
        style += image(onLast ? "Cancel_Disable.png" : "Next_Disable.png")
                 + QStringLiteral("color:") + KD::paletteText(9) + QStringLiteral(";}");
    }
    next->setStyleSheet(style + KD::noFocusFrame(QStringLiteral("QPushButton")));
}

void KDProfileCreation::setControlsEnabled(bool enabled)
{
    ui->frameTitle->setCloseButtonEnabled(enabled);
    ui->pushButtonBack->setEnabled(enabled);
    // Only switches the button; its caption and picture stay as updateNavigationButtons last set
    // them.
    ui->pushButtonNext->setEnabled(enabled);
    ui->pushButtonPrevious->setEnabled(enabled);
}

void KDProfileCreation::showMessage(const QString &text)
{
    KDMessageBox box(this);
    box.setType(0, commonText("ids_OK"), QString(), QString(), QString());
    box.setMessage(text);
    // Half the box's size is taken off the dialog's centre: a box of 400 by 200 starts 200 to the
    // left of it and 100 above.
    box.move(geometry().center() - QPoint(box.width() / 2, box.height() / 2));
    // Returns only when the box is closed, so finish goes on after the parent has read the
    // message.
    box.exec();
}

bool KDProfileCreation::isWindowsAccountPresent() const
{
    std::vector<std::string> rids;
    KDDataManager::instance()->listAllWindowsAccountRID(rids);
    // The list holds RIDs as text, so the number is turned into plain decimal, 1001 into "1001",
    // and has to match an entry exactly. An empty list counts as not present.
    const std::string rid = std::to_string(windowsAccount->getWindowsProfileRID());
    return std::find(rids.begin(), rids.end(), rid) != rids.end();
}

void KDProfileCreation::closeAfterFinish()
{
    setControlsEnabled(true);
    close();
}

void KDProfileCreation::finish()
{
    KDLogLine::trace() << "KDProfileCreation::finish IN";
    KD::WaitCursorGuard wait;
    setControlsEnabled(false);
    // changeStep has already moved one past the end, for example to 5 with a last step of 4; this
    // brings the counter back to a step that exists.
    step = lastStepInUse;
    // Set before the request, so that both outcomes can close the dialog without the question in
    // closeEvent.
    finished = true;
    const KDNewUserInfo info = newUserInfo();

    // The account was picked on the first step and may have gone since. In that case no request is
    // sent and the wizard ends after the message.
    if (isExistingUserChosen() && !isWindowsAccountPresent()) {
        KDLogLine::info() << "This windows account is not exist!";
        // Ends the wait cursor before a box that waits for a click.
        wait.release();
        showMessage(commonText("ids_technical_problem_windowsRID"));
        closeAfterFinish();
        return;
    }

    KDDataManager *data = KDDataManager::instance();
    int userId = 0;
    if (!data->addNewUser(userId, info)) {
        KDLogLine::info() << "Can not create a new profile! ==> We should re-import data from "
                             "service...";
        // The service may have created the profile although its answer was
        // lost; only a profile that is really missing is reported. Only the
        // records this re-import read count: another profile that could not
        // be read says nothing about the new one, and an entry left from an
        // earlier import may be stale.
        KDDataManager::ImportReport report;
        const bool whole = data->importUserIDList(&report);
        bool created = false;
        for (int32_t id : report.read) {
            KDUserInfo user;
            // Once a match is found the remaining records are no longer read. A record that cannot
            // be read is passed over, and the name has to equal the one sent exactly.
            created = created || (data->getUserInfo(id, user) && user.getName() == info.name);
        }
        if (whole || created)
            KDLogLine::info() << "Re-Import data OK";
        else
            KDLogLine::info() << "Re-Import data FAILED";
        // The result of the import as a whole matters only to the log: a complete import without
        // the new name still brings the message. The dialog closes in either case.
        if (!created) {
            wait.release();
            showMessage(commonText("ids_technical_problem_createProfile"));
        }
    }
    KDLogLine::trace() << "KDProfileCreation::finish OUT";
    closeAfterFinish();
}
