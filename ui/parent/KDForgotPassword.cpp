/*
 * Runs the password reset as a small state machine: state names the page on view, previousState
 * the page Cancel returns to. The constructor picks the first page from the proofs the account
 * offers; Next checks the current page and advances, Cancel steps back or closes. After a move
 * showCurrentPage() disables Next and shows the new page, whose signal enables Next again through
 * setNextEnabled(). The last page ends in changePassword(), which closes the dialog. Closing goes
 * through closeEvent(), which asks for confirmation unless closeAllowed is set.
 */
#include "KDForgotPassword.h"

#include "KDCursor.h"
#include "KDDataManager.h"
#include "KDFPRunningFlag.h"
#include "KDFramelessWindow.h"
#include "KDHelper.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDMessageBox.h"
#include "KDStyle.h"
#include "KDTitleBar.h"
#include "ui_KDForgotPassword.h"

#include <QCloseEvent>
#include <QKeyEvent>

using KD::commonText;

namespace {

QString image(const char *name)
{
    return QStringLiteral("url(:/ZODiruzavade7/images/") + QLatin1String(name)
           + QStringLiteral(")");
}

} // namespace

KDForgotPassword::KDForgotPassword(QWidget *parent)
    : QDialog(parent, KD::FramelessDialog), ui(new Ui::KDForgotPassword)
{
    KDLogLine::trace() << "KDForgotPassword::KDForgotPassword IN";
    ui->setupUi(this);
    activateWindow();
    raise();
    KD::setUpFramelessWindow(this, ui->frameTitle);
    // The title bar's button takes the same way out as Cancel, so closeEvent() gets to ask its
    // question.
    connect(ui->frameTitle, &KDTitleBar::closed, this, &QWidget::close);

    setupLanguage(this, children());
    // Needed before the first updateNavigationButtons() call below, which writes these colours
    // into the buttons' style sheets.
    buttonTextColor = KD::paletteText(11);
    nextEnabledColor = KD::paletteText(13);
    toolTipBackgroundColor = KD::paletteText(19);
    nextDisabledColor = KD::paletteText(9);

    ui->pushButtonNext->setEnabled(false);
    ui->pushButtonNext->setFocusPolicy(Qt::NoFocus);
    ui->pushButtonCancel->setFocusPolicy(Qt::NoFocus);
    ui->pushButtonNext->setFocus();
    updateNavigationButtons();

    setStyleSheet(
        QStringLiteral("color:") + KD::paletteText(13) + QStringLiteral(";background-color:")
        + KD::paletteText(10) + QStringLiteral(";QToolTip{color:") + buttonTextColor
        + QStringLiteral(";background-color:") + toolTipBackgroundColor + QStringLiteral(";}"));

    KDDataManager *data = KDDataManager::instance();
    const bool hasQuestion = !data->getQuestion().empty();
    // The same address the code page sends to: the service's, else the one
    // given at installation.
    bool hasEmail = !data->getEmail().empty();
    if (!hasEmail)
        hasEmail = !KDHelper::instance()->getStoredEmail().isEmpty();

    // The pages are members and still get a Qt parent. That works because members are destroyed
    // before the QWidget base deletes its children, and a destroyed page leaves its parent's list,
    // so none is deleted twice. The explicit hide() keeps them from appearing together when the
    // dialog is shown.
    for (QWidget *page : std::initializer_list<QWidget *>{&newPassword, &mailCode, &secretQuestion,
                                                          &securitySelection}) {
        page->setParent(ui->frameContent);
        page->move(0, 0);
        page->hide();
    }
    newPassword.setColors(13, 10);

    if (hasEmail && hasQuestion)
        state = MethodChoice;
    else if (hasEmail)
        state = MailCodePage;
    else if (hasQuestion)
        state = QuestionPage;

    // No page is connected or shown here, so Next stays disabled, and with closeAllowed set the
    // dialog closes without a question.
    if (state == NoMethod) {
        KDLogLine::info() << "KDForgotPassword: no e-mail address and no secret question";
        closeAllowed = true;
        ui->labelMainTitle->clear();
        ui->labelErrorTitle->setText(commonText("ids_technical_problem_emptyEmail"));
    } else {
        ui->labelErrorTitle->clear();
        // Equal values mark the first page: Cancel closes there, as there is nothing to go back
        // to.
        previousState = state;
        // Connected before the first page is shown, since a page may report from its showEvent, as
        // SecuritySelection does.
        connect(&securitySelection, &KD::FP::SecuritySelection::selectedOption, this,
                &KDForgotPassword::userSelectedMethod);
        connect(&mailCode, &KD::FP::MailCode::characterInput, this,
                &KDForgotPassword::userEnterCode);
        connect(&secretQuestion, &KD::FP::SecretQuestion::answerChanged, this,
                &KDForgotPassword::userEnterAnswer);
        connect(&newPassword, &KDNewPassword::passwordValid, this,
                &KDForgotPassword::isValidPassword);
        showCurrentPage();
    }
    KDLogLine::trace() << "KDForgotPassword::KDForgotPassword OUT";
}

KDForgotPassword::~KDForgotPassword()
{
    delete ui;
}

// Takes effect when changePassword() reads it, so it must be called before the user finishes the
// last page.
void KDForgotPassword::setUserID(int id)
{
    userId = id;
}

void KDForgotPassword::userSelectedMethod(bool chosen)
{
    setNextEnabled(chosen);
}

void KDForgotPassword::userEnterCode(bool hasText)
{
    setNextEnabled(hasText);
}

void KDForgotPassword::userEnterAnswer(bool hasText)
{
    setNextEnabled(hasText);
}

void KDForgotPassword::isValidPassword(bool valid)
{
    setNextEnabled(valid);
}

// Enabling and redrawing belong together: updateNavigationButtons() picks Next's image and colour
// from isEnabled(), so a bare setEnabled() would leave the old look.
void KDForgotPassword::setNextEnabled(bool enabled)
{
    ui->pushButtonNext->setEnabled(enabled);
    updateNavigationButtons();
}

void KDForgotPassword::on_pushButtonNext_clicked()
{
    // A page's wait (the code request, the change) runs the event loop: a
    // second click then finds this flag set and stands back.
    if (nextRunning || cancelRunning)
        return;
    KD::FP::RunningFlag running(nextRunning);
    KDLogLine::trace() << "KDForgotPassword::on_pushButtonNext_clicked IN: state " << state;

    switch (state) {
    case MethodChoice:
        // previousState needs no change here: whenever the choice is on view it already holds
        // MethodChoice, so Cancel on the next page leads back.
        state = securitySelection.isEmailSelected() ? MailCodePage : QuestionPage;
        showCurrentPage();
        break;
    case MailCodePage:
        if (mailCode.isValidCode()) {
            previousState = MailCodePage;
            state = NewPasswordPage;
            showCurrentPage();
            // Takes down the error of an earlier wrong try, which would otherwise be there again
            // when Cancel returns to this page.
            mailCode.showCodeError(false);
        } else {
            KDLogLine::info() << "KDForgotPassword: the code typed is not the code sent";
            mailCode.showCodeError(true);
        }
        break;
    case QuestionPage:
        // checkAnswer() shows or hides the page's error itself, so nothing is set here. It is also
        // false for a try refused because a wait is running.
        if (secretQuestion.checkAnswer()) {
            previousState = QuestionPage;
            state = NewPasswordPage;
            showCurrentPage();
        } else {
            KDLogLine::info() << "KDForgotPassword: wrong answer to the secret question";
        }
        break;
    case NewPasswordPage:
        changePassword();
        break;
    default:
        break;
    }
    KDLogLine::trace() << "KDForgotPassword::on_pushButtonNext_clicked OUT";
}

// Called from Next's handler, so nextRunning is set throughout and Cancel stands back. The dialog
// closes after the message whether or not the change succeeded; a failed change is not retried on
// this page.
void KDForgotPassword::changePassword()
{
    // The change can run the event loop, so the fields, Next and the title bar's close button are
    // all disabled first; otherwise the user could edit or close the dialog in the middle of it.
    newPassword.setFieldsDisabled(true);
    setNextEnabled(false);
    ui->frameTitle->setCloseButtonEnabled(false);
    bool changed;
    {
        // The block ends the guard's life before the message box opens.
        KD::WaitCursorGuard wait;
        QString password = newPassword.getPassword();
        std::u16string wide = password.toStdU16String();
        changed = KDDataManager::instance()->changePassword(userId, wide);
        std::fill(wide.begin(), wide.end(), u'0');
        password.fill(QLatin1Char('0'));
    }
    ui->frameTitle->setCloseButtonEnabled(true);
    KDLogLine::info() << (changed ? "KDForgotPassword: password changed"
                                  : "KDForgotPassword: the password change failed");

    KDMessageBox box;
    box.setType(0, QString(), QString(), QString(), QString());
    box.setMessage(commonText(changed ? "ids_change_password_success" : "ids_technical_problem"));
    // Puts the box's middle on the dialog's middle. A 600x400 dialog at (100,100) has its centre
    // at (399,299); a 300x200 box has its own at (149,99), so the box moves to (250,200).
    box.move(geometry().center() - box.rect().center());
    box.exec();

    // Must be set before close(), or closeEvent() would ask whether to quit.
    closeAllowed = true;
    close();
}

void KDForgotPassword::on_pushButtonCancel_clicked()
{
    // Going back while a Next still waits would leave the page it is about to
    // show or change behind the user's back.
    if (cancelRunning || nextRunning)
        return;
    // Stays set while close() asks its question, so a further click on Cancel or Next is dropped
    // meanwhile.
    KD::FP::RunningFlag running(cancelRunning);
    KDLogLine::trace() << "KDForgotPassword::on_pushButtonCancel_clicked IN: state " << state;

    // With only a mailed code on offer, both states start as MailCodePage. From the new password
    // Cancel returns to MailCodePage; there the two are equal again, so the next Cancel closes.
    if (state == MethodChoice || state == NoMethod || state == previousState) {
        close();
    } else {
        state = previousState;
        KDDataManager *data = KDDataManager::instance();
        if (!data->getEmail().empty() && !data->getQuestion().empty())
            previousState = MethodChoice;
        showCurrentPage();
    }
    KDLogLine::trace() << "KDForgotPassword::on_pushButtonCancel_clicked OUT";
}

void KDForgotPassword::closeEvent(QCloseEvent *event)
{
    if (!closeAllowed) {
        const std::u16string question = commonText("ids_cancelCreationProgress").toStdU16String();
        // Any result but 1 keeps the dialog open: the ignored event cancels the close and
        // dialogClosed is not sent.
        if (KDHelper::confirmQuit(question, geometry()) != 1) {
            event->ignore();
            return;
        }
    }
    emit dialogClosed();
    QDialog::closeEvent(event);
}

void KDForgotPassword::keyPressEvent(QKeyEvent *event)
{
    // Escape would reject the dialog past the confirmation.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event ends it here, so Escape does nothing; Cancel and the title bar leave
        // through closeEvent() instead.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void KDForgotPassword::showCurrentPage()
{
    // Indexed by the State value, so the order must match the enum: state 3, MethodChoice, gives
    // &securitySelection. NoMethod has no page, hence the null entry.
    QWidget *const pages[]
        = {nullptr, &mailCode, &secretQuestion, &securitySelection, &newPassword};
    QWidget *current = state >= 0 && state <= NewPasswordPage ? pages[state] : nullptr;
    for (QWidget *page : pages)
        if (page && page != current)
            page->hide();
    // Back at the choice, whatever was typed for either proof or as a new password is dropped,
    // while the chosen method stays. This comes before Next is disabled, so a signal from a field
    // being cleared cannot leave Next enabled.
    if (state == MethodChoice) {
        newPassword.resetFields();
        secretQuestion.clearAnswer();
        mailCode.clearCode();
    }
    // The page on view reports whether Next may be pressed once it shows.
    setNextEnabled(false);
    // Shown only after Next was disabled: a page that reports from its showEvent would otherwise
    // have its verdict overwritten.
    if (current)
        current->show();
    updateNavigationButtons();
}

// Rebuilds both buttons from state, previousState and Next's enabled flag, so it has to run after
// a change to any of them.
void KDForgotPassword::updateNavigationButtons()
{
    const bool finish = state == NewPasswordPage;
    const bool enabled = ui->pushButtonNext->isEnabled();
    const QString toolTip = QStringLiteral("QToolTip{color:") + buttonTextColor
                            + QStringLiteral(";background-color:") + toolTipBackgroundColor
                            + QStringLiteral(";}");

    QString next = QStringLiteral("QPushButton#pushButtonNext{border:none; color:")
                   + (enabled ? nextEnabledColor : nextDisabledColor)
                   + QStringLiteral("; background-image:");
    // Both branches stop right after an image, leaving the last rule open for the shared closing
    // text below. A disabled button cannot be pressed, so it gets no pressed rule.
    if (enabled)
        next += image(finish ? "Finish_Hover.png" : "Next_Hover.png")
                + QStringLiteral(";}QPushButton#pushButtonNext:pressed{background-image:")
                + image(finish ? "Finish_Press.png" : "Next_Press.png");
    else
        next += image(finish ? "Cancel_Disable.png" : "Next_Disable.png");
    next += QStringLiteral(";}") + KD::noFocusFrame(QStringLiteral("QPushButton#pushButtonNext"));
    ui->pushButtonNext->setStyleSheet(next + toolTip);
    const QString nextText = commonText(finish ? "ids_modify" : "ids_next");
    ui->pushButtonNext->setText(nextText);
    ui->pushButtonNext->setToolTip(nextText);

    // The exact opposite of the test for closing in on_pushButtonCancel_clicked(). Change both
    // together, or the button would offer "previous" and close the dialog.
    const bool back = state != NoMethod && state != MethodChoice && state != previousState;
    const QString cancelImage = image(back ? "Previous.png" : "Cancel.png");
    QString cancel
        = QStringLiteral("QPushButton#pushButtonCancel{border:none; text-align:center; color:")
          + buttonTextColor + QStringLiteral("; background-image:") + cancelImage
          + (back ? QStringLiteral("; padding-left:20px;") : QStringLiteral(";"))
          + QStringLiteral("}QPushButton#pushButtonCancel:hover{background-image:") + cancelImage
          + QStringLiteral(";}QPushButton#pushButtonCancel:pressed{background-image:") + cancelImage
          + QStringLiteral(";}") + KD::noFocusFrame(QStringLiteral("QPushButton#pushButtonCancel"));
    ui->pushButtonCancel->setStyleSheet(cancel + toolTip);
    const QString cancelText = commonText(back ? "ids_previous" : "ids_CANCEL");
    ui->pushButtonCancel->setText(cancelText);
    ui->pushButtonCancel->setToolTip(cancelText);
}
