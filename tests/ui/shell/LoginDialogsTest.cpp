// The parent-password dialogs: OK follows the field, a wrong password shows
// the error and keeps the text, a correct one hides the dialog, emits the
// signal of its mode and forgets the password.
#include "KDLineEdit.h"
#include "KDLoginAdmin.h"
#include "KDLoginParent.h"
#include "KDPushButton.h"
#include "KDTitleBar.h"
#include "KdTestSupport.h"
#include "ShellTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Borrowed pointers into one dialog, which owns the widgets; a Form must not be used after its
// dialog is gone.
struct Form
{
    KDLineEdit *field;
    KDPushButton *ok;
    QLabel *error;
    QLabel *frame;
    QPushButton *eye;
};

// The values fill the struct by position, so the order here must follow the order of its fields.
Form formOf(QDialog &dialog)
{
    return {kdtest::child<KDLineEdit>(&dialog, "lineEditPassword"),
            kdtest::child<KDPushButton>(&dialog, "pushButtonOK"),
            kdtest::child<QLabel>(&dialog, "labelError"),
            kdtest::child<QLabel>(&dialog, "labelBorderPassword"),
            kdtest::child<QPushButton>(&dialog, "pushButtonShowPassword")};
}

// Each test starts from freshly reset data in which Parent1 is the right password, so tests do not
// depend on their order.
class LoginDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shelltest::loadShippedTexts();
        shelltest::resetCacheWithParent(u"Parent1");
    }
};

TEST_F(LoginDialogs, AdminFormHasItsTextsAndStartsWithOkDisabled)
{
    KDLoginAdmin dialog;
    const Form form = formOf(dialog);
    // Fatal, because the lines below dereference these pointers.
    ASSERT_TRUE(form.field && form.ok && form.error && form.frame && form.eye);
    EXPECT_EQ(dialog.size(), QSize(400, 265));
    EXPECT_EQ(dialog.windowTitle(), "Tutelio");
    EXPECT_EQ(kdtest::child<QLabel>(&dialog, "labelWelcome")->text(), "BIENVENUE");
    EXPECT_EQ(form.field->placeholderText(), "Entrez votre mot de passe");
    EXPECT_EQ(form.field->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form.ok->isEnabled());
    EXPECT_TRUE(form.ok->styleSheet().contains("Cancel_Disable.png"));

    // A child of a hidden window never counts as visible, so the dialog must be shown before the
    // eye button can be checked.
    dialog.show();
    QTest::keyClicks(form.field, "x");
    EXPECT_TRUE(form.ok->isEnabled());
    EXPECT_TRUE(form.ok->styleSheet().contains("Button_OK_Static.png"));
    EXPECT_TRUE(form.eye->isVisible());
    // Clearing from code sends no key events, so this also shows that the button and the eye
    // follow the text itself.
    form.field->clear();
    EXPECT_FALSE(form.ok->isEnabled());
    EXPECT_FALSE(form.eye->isVisible());
}

TEST_F(LoginDialogs, AdminWrongPasswordKeepsTextAndNextKeyClearsTheError)
{
    KDLoginAdmin dialog;
    QSignalSpy wrong(&dialog, &KDLoginAdmin::wrongPassword);
    QSignalSpy correct(&dialog, &KDLoginAdmin::correctPassword);
    dialog.show();
    const Form form = formOf(dialog);
    QTest::keyClicks(form.field, "nope");
    QTest::mouseClick(form.ok, Qt::LeftButton);

    EXPECT_EQ(wrong.count(), 1);
    EXPECT_EQ(correct.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
    // Compared without printing: a failing test must not show a password.
    EXPECT_TRUE(form.field->text() == "nope");
    EXPECT_EQ(form.error->text(), "Le mot de passe n'est pas correct.");
    EXPECT_TRUE(form.frame->isVisible());
    // The check disables the field while it runs, and a disabled widget loses the focus. Both have
    // to be restored for the user to type again at once.
    EXPECT_TRUE(form.field->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), form.field);

    // The text is now nopex, not empty: in this dialog any edit removes the error, unlike in the
    // parent log-in.
    QTest::keyClicks(form.field, "x");
    EXPECT_TRUE(form.error->text().isEmpty());
    EXPECT_FALSE(form.frame->isVisible());
}

TEST_F(LoginDialogs, AdminReturnInEmptyFieldStillChecks)
{
    KDLoginAdmin dialog;
    QSignalSpy wrong(&dialog, &KDLoginAdmin::wrongPassword);
    dialog.show();
    // OK is disabled while the field is empty, yet Return does not go through it, so the check
    // runs and reports a wrong password.
    QTest::keyClick(formOf(dialog).field, Qt::Key_Return);
    EXPECT_EQ(wrong.count(), 1);
}

TEST_F(LoginDialogs, AdminCorrectPasswordFollowsItsModeOnce)
{
    KDLoginAdmin dialog;
    QSignalSpy plain(&dialog, &KDLoginAdmin::correctPassword);
    QSignalSpy update(&dialog, &KDLoginAdmin::correctPasswordForUpdate);
    QSignalSpy uninstall(&dialog, &KDLoginAdmin::correctPasswordForUninstaller);
    const Form form = formOf(dialog);
    // Relies on the field being empty at the start, which the previous successful log-in
    // guarantees by clearing it.
    auto logIn = [&] {
        dialog.show();
        QTest::keyClicks(form.field, "Parent1");
        QTest::keyClick(form.field, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(form.field->text().isEmpty());
        EXPECT_FALSE(form.ok->isEnabled());
    };

    dialog.setForUpdate(true);
    logIn();
    EXPECT_EQ(update.count(), 1);
    dialog.setForUninstaller(true);
    logIn();
    EXPECT_EQ(uninstall.count(), 1);
    // No mode is set before this third log-in, so the plain signal must come: a mode serves for
    // one success and is then dropped. Each of the three counts ends at 1.
    logIn();
    EXPECT_EQ(plain.count(), 1);
    EXPECT_EQ(update.count(), 1);
    EXPECT_EQ(uninstall.count(), 1);
}

TEST_F(LoginDialogs, EscapeClearsAndEveryHideForgetsThePassword)
{
    KDLoginAdmin dialog;
    dialog.show();
    const Form form = formOf(dialog);
    QTest::keyClicks(form.field, "secret");
    // A QDialog normally closes on Escape; here the key must only empty the field.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(form.field->text().isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClicks(form.field, "secret");
    dialog.hide();
    EXPECT_TRUE(form.field->text().isEmpty());

    // Alt+F4 hides the administrator log-in.
    dialog.show();
    QTest::keyClicks(form.field, "secret");
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(form.field->text().isEmpty());

    // The title bar's close button hides it as well.
    dialog.show();
    QTest::mouseClick(kdtest::child<QPushButton>(kdtest::child<KDTitleBar>(&dialog, "frameTitle"),
                                                 "pushButtonClose"),
                      Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LoginDialogs, EyeShowsThePasswordOnlyWhilePressed)
{
    KDLoginAdmin dialog;
    dialog.show();
    const Form form = formOf(dialog);
    QTest::keyClicks(form.field, "abc");
    // Press and release are sent apart, since a full click would already have restored the hidden
    // mode before it could be looked at.
    QTest::mousePress(form.eye, Qt::LeftButton);
    EXPECT_EQ(form.field->echoMode(), QLineEdit::Normal);
    QTest::mouseRelease(form.eye, Qt::LeftButton);
    EXPECT_EQ(form.field->echoMode(), QLineEdit::Password);
}

TEST_F(LoginDialogs, ParentModeLogsTheParentIn)
{
    // The parent profile is already the logged-in one: no request is needed.
    shelltest::resetCacheWithParent(u"Parent1", true);
    KDLoginParent dialog;
    QSignalSpy loggedIn(&dialog, &KDLoginParent::loggedIn);
    dialog.show();
    const Form form = formOf(dialog);
    EXPECT_EQ(form.field->placeholderText(), "Entrez le mot de passe Parent");

    QTest::keyClicks(form.field, "wrong");
    QTest::keyClick(form.field, Qt::Key_Return);
    EXPECT_EQ(loggedIn.count(), 0);
    EXPECT_EQ(form.error->text(), "Le mot de passe n'est pas correct.");
    // The error stays while typing and goes once the field is empty.
    QTest::keyClicks(form.field, "x");
    // The field holds wrongx at this point, so the message stays until the text is gone.
    EXPECT_FALSE(form.error->text().isEmpty());
    form.field->clear();
    EXPECT_TRUE(form.error->text().isEmpty());

    QTest::keyClicks(form.field, "Parent1");
    QTest::mouseClick(form.ok, Qt::LeftButton);
    EXPECT_EQ(loggedIn.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(form.field->text().isEmpty());
}

TEST_F(LoginDialogs, ParentModeRefusesToCloseButHidesByItsTitleBar)
{
    KDLoginParent dialog;
    dialog.show();
    // The close request must be refused, while the title bar's button below takes another way and
    // does hide the dialog.
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClicks(formOf(dialog).field, "secret");
    QTest::mouseClick(kdtest::child<QPushButton>(kdtest::child<KDTitleBar>(&dialog, "frameTitle"),
                                                 "pushButtonClose"),
                      Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(formOf(dialog).field->text().isEmpty());
}

// Records the override cursor at the moment the check disables the field,
// that is while the check runs.
class CursorDuringCheck : public QObject
{
public:
    explicit CursorDuringCheck(QWidget *field) { field->installEventFilter(this); }
    std::vector<Qt::CursorShape> shapes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event comes both when the field is disabled and when it is enabled again; only the
        // first marks the start of a check.
        if (event->type() == QEvent::EnabledChange
            && !static_cast<QWidget *>(watched)->isEnabled()) {
            const QCursor *cursor = QApplication::overrideCursor();
            // With no override cursor the pointer is null, and the bitmap shape stands in for it
            // so that the comparison with the wait cursor fails.
            shapes.push_back(cursor ? cursor->shape() : Qt::BitmapCursor);
        }
        // The event is only watched, so the field still handles it.
        return false;
    }
};

template<typename Dialog>
void expectWaitCursorOnlyWhileChecking(bool parentLogged)
{
    shelltest::resetCacheWithParent(u"Parent1", parentLogged);
    // Override cursors form a stack shared by the whole application, so leftovers from another
    // test would spoil the null check below.
    shelltest::clearOverrideCursors();
    Dialog dialog;
    dialog.show();
    const Form form = formOf(dialog);
    // Hover cursors belong to the widgets themselves.
    EXPECT_EQ(form.ok->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(form.eye->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(form.field->cursor().shape(), Qt::IBeamCursor);

    CursorDuringCheck during(form.field);
    // The wrong password goes first because it leaves the dialog open, and the right one last so
    // that the final check finds it hidden.
    for (const char *password : {"wrong", "Parent1"}) {
        dialog.show();
        // A wrong password stays in the field; without this the second pass would send
        // wrongParent1.
        form.field->clear();
        QTest::keyClicks(form.field, password);
        QTest::keyClick(form.field, Qt::Key_Return);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "a cursor stays after the check";
    }
    // One wait cursor for each of the two passwords: a check that did not disable the field, or
    // did it twice, would change the length.
    EXPECT_EQ(during.shapes, std::vector<Qt::CursorShape>(2, Qt::WaitCursor));
    EXPECT_FALSE(dialog.isVisible()) << "the right password was taken";
}

TEST_F(LoginDialogs, ChecksShowTheWaitCursorAndLeaveNoneBehind)
{
    expectWaitCursorOnlyWhileChecking<KDLoginAdmin>(false);
    // The parent profile already logged in: the change needs no service.
    expectWaitCursorOnlyWhileChecking<KDLoginParent>(true);
}

// The close handling, counted: the title bar's button must reach it once.
template<typename Dialog>
class CountingClose : public Dialog
{
public:
    int closes = 0;

protected:
    // Counts, then passes the call on, so the dialog still hides as usual.
    void closeLogin() override
    {
        ++closes;
        Dialog::closeLogin();
    }
};

TEST_F(LoginDialogs, TitleBarCloseRunsTheCloseHandlingOnce)
{
    // A generic lambda, because the two counting classes share no base that has the counter.
    auto closeOnce = [](auto &dialog) {
        dialog.show();
        QTest::mouseClick(kdtest::child<QPushButton>(
                              kdtest::child<KDTitleBar>(&dialog, "frameTitle"), "pushButtonClose"),
                          Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.closes, 1) << dialog.objectName().toStdString();
    };
    CountingClose<KDLoginAdmin> admin;
    closeOnce(admin);
    CountingClose<KDLoginParent> parent;
    closeOnce(parent);
}

} // namespace
