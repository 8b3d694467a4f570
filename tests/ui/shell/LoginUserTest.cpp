// The child log-in against the service simulator on loopback: which profiles
// it offers, what the password field asks for each, and what the service is
// told on a right password, a wrong one and a refused change.
#include "KDLineEdit.h"
#include "KDLoginUser.h"
#include "KDPushButton.h"
#include "KDSocket.h"
#include "KdTestSupport.h"
#include "ServiceSimulator.h"
#include "ServiceTestSupport.h"
#include "ShellTestSupport.h"
#include "SimFixture.h"
#include "SimServiceModel.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using kdsim::makeUser;
using kdsim::SimUser;

// Ids the tests refer to by name; family() gives its other profiles literal ids. kLogged starts
// with the logged-in mark, so it is missing from the list until another profile logs in.
constexpr int kLogged = 2, kZoe = 7, kAdam = 8, kBob = 9, kTutor = 10;

// Takes the user by value and returns the changed copy, so that family() can wrap a makeUser()
// call inside its list.
SimUser withPassword(SimUser user, const std::u16string &password)
{
    kdsim::setPassword(user, password, 3);
    return user;
}

// One profile of every kind that may not be chosen, and four that may.
kdsim::SimState family()
{
    kdsim::SimState state = kdsim::seedState();
    // The seed supplies the rest of the state; its own users would add names to the lists the
    // tests compare exactly.
    state.users.clear();
    for (const SimUser &user : {
             withPassword(makeUser(1, u"Parent", 7, KDUserInfo::FlagParent), u"Parent1"),
             makeUser(kLogged, u"Connecté", 3, KDUserInfo::FlagLogged),
             makeUser(3, u"Défaut", 4, KDUserInfo::FlagDefault),
             makeUser(4, u"Hors ligne", 0, KDUserInfo::FlagOffline),
             makeUser(5, u"Windows", 3, KDUserInfo::FlagBound, 1001),
             makeUser(6, u"Désactivé", 2, KDUserInfo::FlagDisabled),
             makeUser(11, u"Invité", 4, KDUserInfo::FlagSpecial),
             withPassword(makeUser(kZoe, u"zoé", 3, 0), u"zz11"),
             makeUser(kAdam, u"Adam", 1, 0),
             withPassword(makeUser(kBob, u"bob", 2, 0), u"bb22"),
             withPassword(makeUser(kTutor, u"Tuteur", 7, 0), u"tt33"),
         })
        state.users[user.id] = user;
    // One above the highest id given here, 11, so that a new user would not collide with one of
    // the family.
    state.nextId = 12;
    return state;
}

// A profile that asks its password and a Child 3+ one that logs in with OK
// alone.
struct Attempt
{
    const char *name;
    int id;
    // Empty for a profile that logs in without one; the tests then type nothing.
    const char *password;
};
// The order matters to the accepted log-in test: bob goes first and Adam last, so Adam is the one
// left logged in at the end.
const Attempt kAttempts[] = {{"bob", kBob, "bb22"}, {"Adam", kAdam, ""}};

// The dialog's widgets, found once by object name. The dialog owns them, so a Form must not be
// used after its dialog is destroyed.
struct Form
{
    QComboBox *users;
    KDLineEdit *field;
    KDPushButton *ok;
    QLabel *error;
    QLabel *frame;
    QPushButton *eye;
};

class LoginUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shelltest::loadShippedTexts();
        kdtest::shortServiceWaits();
        // A fatal failure in SetUp keeps the test body from running, so no test works against a
        // service that did not start.
        ASSERT_TRUE(kdtest::startServiceWithFamily(model, simulator, family()));
    }
    void TearDown() override
    {
        simulator.stop();
        // The data manager is shared by the tests, so this family would otherwise still be in its
        // cache when the next one starts.
        KDDataManager::instance()->clientData().clear();
    }

    static Form formOf(KDLoginUser &dialog)
    {
        return {kdtest::child<QComboBox>(&dialog, "comboBoxUser"),
                kdtest::child<KDLineEdit>(&dialog, "lineEditPassword"),
                kdtest::child<KDPushButton>(&dialog, "pushButtonOK"),
                kdtest::child<QLabel>(&dialog, "labelError"),
                kdtest::child<QLabel>(&dialog, "labelBorderPassword"),
                kdtest::child<QPushButton>(&dialog, "pushButtonShowPassword")};
    }
    static QStringList names(QComboBox *users)
    {
        QStringList list;
        for (int i = 0; i < users->count(); ++i)
            list << users->itemText(i);
        return list;
    }
    // The user ids of the 118 requests the service received.
    std::vector<int32_t> loginRequests() const
    {
        // A request without a user id is kept as -1. It still counts towards the size and matches
        // none of the expected ids.
        std::vector<int32_t> ids;
        for (const kdsim::SimRequest &request : model.requests(118))
            ids.push_back(request.userId.value_or(-1));
        return ids;
    }
    // Chooses a profile by keyboard, as a person would.
    static void choose(Form &form, const QString &name)
    {
        form.users->setFocus();
        // Only moves down, so the wanted profile must be at or below the current one; a test
        // choosing several has to follow the list's order. The index check ends the loop at the
        // last item, so an unknown name fails the assertion instead of looping for ever.
        while (form.users->currentText() != name
               && form.users->currentIndex() + 1 < form.users->count())
            QTest::keyClick(form.users, Qt::Key_Down);
        ASSERT_EQ(form.users->currentText(), name);
    }
    // Shows the dialog, chooses the profile and types its password.
    static Form showAndType(KDLoginUser &dialog, const QString &name, const char *password)
    {
        dialog.show();
        Form form = formOf(dialog);
        // The profile is chosen before typing because a change of profile empties the password
        // field.
        choose(form, name);
        QTest::keyClicks(form.field, password);
        return form;
    }

    kdsim::SimServiceModel model;
    kdsim::ServiceSimulator simulator;
};

TEST_F(LoginUser, OffersOnlyPlainChildrenSortedWithoutRegardToCase)
{
    KDLoginUser dialog;
    dialog.show();
    Form form = formOf(dialog);
    // formOf() does not check what it finds, so this is where a renamed widget shows up by a
    // failed check rather than a null pointer in use.
    ASSERT_TRUE(form.users && form.field && form.ok && form.error && form.frame && form.eye);
    EXPECT_EQ(dialog.size(), QSize(400, 249));
    EXPECT_EQ(kdtest::child<QLabel>(&dialog, "labelChangeProtection")->text(),
              "CHOISIR UN UTILISATEUR");
    EXPECT_EQ(names(form.users), QStringList({"Adam", "bob", "Tuteur", "zoé"}));
    std::vector<int> ids;
    for (int i = 0; i < form.users->count(); ++i)
        ids.push_back(form.users->itemData(i).toInt());
    // Each item carries its user id as data. The ids must follow the sorted names, or choosing one
    // name would log in another profile: Adam is 8 and comes before bob, 9, while zoé, 7, comes
    // last.
    EXPECT_EQ(ids, (std::vector<int>{kAdam, kBob, kTutor, kZoe}));
    EXPECT_EQ(form.users->currentIndex(), 0);
}

TEST_F(LoginUser, PasswordFieldFollowsTheChosenProfile)
{
    struct Case
    {
        const char *name;
        bool asksPassword;
        const char *placeholder;
    };
    const Case cases[] = {
        {"bob", true, "Entrez votre mot de passe"},
        {"Tuteur", true, "Entrez le mot de passe Parent"},
        {"zoé", true, "Entrez votre mot de passe"},
    };
    KDLoginUser dialog;
    dialog.show();
    Form form = formOf(dialog);
    // The first profile is Child 3+: no password, OK at once.
    EXPECT_FALSE(form.field->isVisible());
    EXPECT_TRUE(form.ok->isEnabled());
    // The cases follow the list's order because choose() only moves down: from Adam to bob, Tuteur
    // and then zoé.
    for (const Case &c : cases) {
        // Typed while the former profile is still chosen, so that there is text for the change to
        // remove.
        QTest::keyClicks(form.field, "typed");
        choose(form, c.name);
        EXPECT_EQ(form.field->isVisible(), c.asksPassword) << c.name;
        EXPECT_EQ(form.field->placeholderText(), c.placeholder) << c.name;
        // What was typed for another profile is gone, and OK waits for text.
        EXPECT_TRUE(form.field->text().isEmpty()) << c.name;
        EXPECT_FALSE(form.ok->isEnabled()) << c.name;
        QTest::keyClicks(form.field, "x");
        EXPECT_TRUE(form.ok->isEnabled()) << c.name;
    }
}

TEST_F(LoginUser, AcceptedLogInMakesTheChildTheLoggedInProfile)
{
    for (const Attempt &c : kAttempts) {
        // Drops the earlier attempt's requests, so that loginRequests() holds this one's alone.
        model.clearLog();
        KDLoginUser dialog;
        QSignalSpy loggedIn(&dialog, &KDLoginUser::loggedIn);
        Form form = showAndType(dialog, c.name, c.password);
        // The two ways of confirming are both used: Return in the field for bob, and a click on OK
        // for Adam, whose field is hidden.
        if (*c.password)
            QTest::keyClick(form.field, Qt::Key_Return);
        else
            QTest::mouseClick(form.ok, Qt::LeftButton);

        // Comparing the whole list checks the id and also that the request was sent exactly once.
        EXPECT_EQ(loginRequests(), std::vector<int32_t>{c.id}) << c.name;
        EXPECT_EQ(loggedIn.count(), 1) << c.name;
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_TRUE(form.field->text().isEmpty()) << c.name;
        EXPECT_TRUE(model.user(c.id)->flags & KDUserInfo::FlagLogged) << c.name;
    }
    // The mark has moved on: bob took it from Connecté in the first pass and lost it to Adam in
    // the second, so just one profile holds it.
    EXPECT_FALSE(model.user(kBob)->flags & KDUserInfo::FlagLogged);
    EXPECT_FALSE(model.user(kLogged)->flags & KDUserInfo::FlagLogged);

    // The service's own records say so, and the next showing offers the
    // children logged in before instead of the one logged in now.
    KDDataManager *data = KDDataManager::instance();
    // These are the three profiles whose mark changed in the loop. The cache is brought up to date
    // for them before it is asked who is logged in.
    for (int id : {kLogged, kBob, kAdam})
        ASSERT_TRUE(data->importUserInfo(id));
    KDUserEntry logged;
    ASSERT_TRUE(data->getLoggedUser(logged));
    EXPECT_EQ(logged.first, kAdam);
    KDLoginUser dialog;
    dialog.show();
    EXPECT_EQ(names(formOf(dialog).users), QStringList({"bob", "Connecté", "Tuteur", "zoé"}));
}

TEST_F(LoginUser, WrongPasswordShowsTheErrorAndAsksTheServiceNothing)
{
    KDLoginUser dialog;
    QSignalSpy loggedIn(&dialog, &KDLoginUser::loggedIn);
    Form form = showAndType(dialog, "zoé", "nope");
    QTest::mouseClick(form.ok, Qt::LeftButton);

    // No request went out, so the wrong password was turned down on the program's side.
    EXPECT_TRUE(loginRequests().empty());
    EXPECT_EQ(loggedIn.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(form.error->text(), "Le mot de passe n'est pas correct.");
    EXPECT_TRUE(form.frame->isVisible());
    // Compared without printing: a failing test must not show a password.
    EXPECT_TRUE(form.field->text() == "nope");
    EXPECT_TRUE(form.users->isEnabled() && form.field->isEnabled() && form.ok->isEnabled());

    // The error stays while typing and goes once the field is empty.
    QTest::keyClicks(form.field, "x");
    EXPECT_FALSE(form.error->text().isEmpty());
    // Escape is sent to the dialog rather than the field. It empties the field, and the error and
    // its frame go with the text, but the dialog stays open.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(form.field->text().isEmpty());
    EXPECT_TRUE(form.error->text().isEmpty());
    EXPECT_FALSE(form.frame->isVisible());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(LoginUser, RefusedChangeLeavesTheDialogSilentAndUsable)
{
    for (const Attempt &c : kAttempts) {
        model.clearLog();
        // Queued before the click, so that the service receives the 118 request and refuses it.
        model.addFault(118, kdsim::SimFault::False);
        KDLoginUser dialog;
        QSignalSpy loggedIn(&dialog, &KDLoginUser::loggedIn);
        Form form = showAndType(dialog, c.name, c.password);
        QTest::mouseClick(form.ok, Qt::LeftButton);

        EXPECT_EQ(loginRequests(), std::vector<int32_t>{c.id}) << c.name;
        EXPECT_EQ(loggedIn.count(), 0) << c.name;
        EXPECT_TRUE(dialog.isVisible()) << c.name;
        EXPECT_TRUE(form.error->text().isEmpty()) << c.name;
        EXPECT_FALSE(form.frame->isVisible()) << c.name;
        EXPECT_EQ(form.users->currentText(), c.name);
        // The person may try again at once.
        EXPECT_TRUE(form.users->isEnabled() && form.field->isEnabled()) << c.name;
        // OK is disabled while a password is awaited and the field is empty, so for bob this also
        // shows that the typed password was kept.
        EXPECT_TRUE(form.ok->isEnabled()) << c.name;
        // The request arrived, as checked above, yet the service's record is unchanged.
        EXPECT_FALSE(model.user(c.id)->flags & KDUserInfo::FlagLogged) << c.name;
    }
}

TEST_F(LoginUser, EyeAndSettingsLink)
{
    KDLoginUser dialog;
    QSignalSpy settings(&dialog, &KDLoginUser::requestShowLoginAdminScreen);
    // Not bob's password: this test never confirms, so the text just has to give the eye something
    // to show.
    Form form = showAndType(dialog, "bob", "abc");
    // Press and release are sent apart because the password is readable only while the button is
    // held down.
    QTest::mousePress(form.eye, Qt::LeftButton);
    EXPECT_EQ(form.field->echoMode(), QLineEdit::Normal);
    QTest::mouseRelease(form.eye, Qt::LeftButton);
    EXPECT_EQ(form.field->echoMode(), QLineEdit::Password);

    QTest::mouseClick(kdtest::child<KDPushButton>(&dialog, "pushButtonDialogSettings"),
                      Qt::LeftButton);
    EXPECT_EQ(settings.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(form.field->text().isEmpty());
    // Going to the settings drops the typed password without trying it.
    EXPECT_TRUE(loginRequests().empty());
}

// A Tab round from the password field: each stop it passes draws its focus,
// so a person using the keyboard always sees where it is.
TEST_F(LoginUser, EveryTabStopShowsItsFocus)
{
    KDLoginUser dialog;
    // bob is chosen because the first profile, Adam, hides the password field where the round
    // starts and ends.
    Form form = showAndType(dialog, "bob", "");
    // Widgets hold the keyboard focus only in the active window.
    QApplication::setActiveWindow(&dialog);
    form.field->setFocus();
    QStringList stops;
    // The limit ends the test if the round never comes back to the password field.
    for (int step = 0; step < 8; ++step) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        QWidget *stop = dialog.focusWidget();
        // Back at the start, so the round is complete. A null stop differs from the field and is
        // caught by the assertion below before it is used.
        if (stop == form.field)
            break;
        ASSERT_NE(stop, nullptr);
        stops << stop->objectName();
        // The same widget is pictured with and without the focus; equal pictures mean that it
        // draws nothing to show it.
        const QImage focused = stop->grab().toImage();
        stop->clearFocus();
        EXPECT_NE(stop->grab().toImage(), focused) << stop->objectName().toStdString();
        // Gives the focus back so that the next Tab continues from this stop, with the same reason
        // as a real Tab.
        stop->setFocus(Qt::TabFocusReason);
    }
    // Without these two checks a round that passed no stop at all would succeed, since the loop
    // would have compared nothing.
    EXPECT_TRUE(stops.contains("comboBoxUser")) << stops.join(' ').toStdString();
    EXPECT_TRUE(stops.contains("pushButtonDialogSettings")) << stops.join(' ').toStdString();
}

} // namespace
