// The forgotten-password dialog against the service simulator and the web
// service stand-in on loopback: the first page follows what the service and
// the installation know, Cancel and Previous walk back, Escape never closes,
// the recovery by secret answer and by e-mailed code ends in a password the
// next log-in accepts, and no answer, code or password reaches the log, the
// recorder or the output. The new password page's verdicts and the log-in's
// link come last. Secrets are compared, never printed.
#include "KDBroadcastReceiver.h"
#include "KDForgotPassword.h"
#include "KDLoginAdmin.h"
#include "KDMonitoring.h"
#include "KDNewPassword.h"
#include "KDRequestChangePassword.h"
#include "KDStyle.h"
#include "KdTestSupport.h"
#include "RecoveryTestSupport.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

using childtest::Answer;
using childtest::BoxAnswers;
using childtest::common;
using kdsim::ScriptedResponse;
using State = KDForgotPassword;

// The fixture's answer, the parent's password before and after.
const std::u16string kAnswer = u"Rex";
const std::u16string kOldPassword = u"Parent1";

class ForgotPassword : public recoverytest::RecoveryTest
{
protected:
    void SetUp() override
    {
        RecoveryTest::SetUp();
        web.setCodeSink([this](const std::string &email, const std::string &code) {
            mailed.emplace_back(QString::fromStdString(email), QString::fromStdString(code));
        });
    }
    void TearDown() override
    {
        dialog.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        RecoveryTest::TearDown();
    }

    void open()
    {
        // The profiles too, the parent's password hash among them.
        ASSERT_TRUE(KDDataManager::instance()->importData());
        dialog = std::make_unique<KDForgotPassword>();
        dialog->setUserID(0);
        closed = std::make_unique<QSignalSpy>(dialog.get(), &KDForgotPassword::dialogClosed);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    template<typename T = QWidget>
    T *child(const char *name) const
    {
        return kdtest::child<T>(dialog, QLatin1String(name));
    }
    QPushButton *next() const { return child<QPushButton>("pushButtonNext"); }
    QPushButton *cancel() const { return child<QPushButton>("pushButtonCancel"); }
    void clickNext() { QTest::mouseClick(next(), Qt::LeftButton); }
    void clickCancel() { QTest::mouseClick(cancel(), Qt::LeftButton); }
    // The one page on view, by its form's name; empty: none.
    QString visiblePage() const
    {
        QString shown;
        for (const char *name :
             {"KDFPSecuritySelection", "KDFPMailCode", "KDFPSecretQuestion", "KDNewPassword"}) {
            QWidget *page = child(name);
            if (page && page->isVisible()) {
                EXPECT_TRUE(shown.isEmpty()) << "two pages on view";
                shown = QLatin1String(name);
            }
        }
        return shown;
    }
    void type(const char *field, const QString &text) { type(child<QLineEdit>(field), text); }
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void answer(const QString &text)
    {
        type(kdtest::child<QLineEdit>(child("frameAnswer"), QStringLiteral("lineEdit")), text);
    }
    void typeNewPassword(const QString &password)
    {
        type("lineEditPassword", password);
        type("lineEditPasswordConfirm", password);
    }
    // Next on the new password page, the result box answered.
    QString changeAndReadBox()
    {
        BoxAnswers boxes({Answer::Yes});
        clickNext();
        EXPECT_EQ(boxes.messages.size(), 1);
        return boxes.messages.value(0);
    }
    void pressEscape()
    {
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible()) << "Escape closed the dialog";
    }

    std::unique_ptr<KDForgotPassword> dialog;
    std::unique_ptr<QSignalSpy> closed;
    std::vector<std::pair<QString, QString>> mailed; // address, code
};

// The first page follows what is known; Cancel, Previous and Escape in each
// state.
TEST_F(ForgotPassword, FirstPageAndWayBackFollowWhatIsKnown)
{
    // Neither an address nor a question: the error text alone, and a close
    // that asks nothing.
    setParent(u"", u"", u"");
    open();
    EXPECT_EQ(dialog->currentState(), State::NoMethod);
    EXPECT_EQ(visiblePage(), QString());
    EXPECT_EQ(child<QLabel>("labelErrorTitle")->text(), common("ids_technical_problem_emptyEmail"));
    EXPECT_TRUE(child<QLabel>("labelMainTitle")->text().isEmpty());
    EXPECT_FALSE(next()->isEnabled());
    EXPECT_EQ(cancel()->text(), common("ids_CANCEL"));
    pressEscape();
    {
        BoxAnswers boxes({Answer::Yes});
        clickCancel();
        EXPECT_TRUE(boxes.messages.isEmpty());
    }
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(closed->count(), 1);

    // The question only: its page, and Cancel asks before closing.
    setParent(u"Nom du chien ?", kAnswer, u"");
    open();
    EXPECT_EQ(dialog->currentState(), State::QuestionPage);
    EXPECT_EQ(visiblePage(), QStringLiteral("KDFPSecretQuestion"));
    EXPECT_FALSE(next()->isEnabled());
    EXPECT_EQ(cancel()->text(), common("ids_CANCEL"));
    pressEscape();
    {
        BoxAnswers boxes({Answer::No});
        clickCancel();
        EXPECT_EQ(boxes.messages, QStringList{common("ids_cancelCreationProgress")});
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(closed->count(), 0);
    {
        BoxAnswers boxes({Answer::Yes});
        clickCancel();
    }
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(closed->count(), 1);

    // The address and the question: the method choice, and back to it with
    // Previous from either method, the typed texts cleared.
    setParent(u"Nom du chien ?", kAnswer, u"parent@example.org");
    open();
    EXPECT_EQ(dialog->currentState(), State::MethodChoice);
    EXPECT_EQ(visiblePage(), QStringLiteral("KDFPSecuritySelection"));
    EXPECT_FALSE(next()->isEnabled()) << "nothing chosen yet";
    QTest::mouseClick(child("pushButtonMail"), Qt::LeftButton);
    ASSERT_TRUE(next()->isEnabled());
    clickNext();
    EXPECT_EQ(dialog->currentState(), State::MailCodePage);
    EXPECT_EQ(visiblePage(), QStringLiteral("KDFPMailCode"));
    EXPECT_EQ(mailed.size(), 1u);
    EXPECT_EQ(cancel()->text(), common("ids_previous"));
    EXPECT_FALSE(next()->isEnabled());
    type("lineEditCode", "12");
    EXPECT_TRUE(next()->isEnabled());
    pressEscape();
    clickCancel();
    EXPECT_EQ(dialog->currentState(), State::MethodChoice);
    EXPECT_TRUE(child<QLineEdit>("lineEditCode")->text().isEmpty());
    EXPECT_TRUE(next()->isEnabled()) << "the choice stays made";
    EXPECT_EQ(cancel()->text(), common("ids_CANCEL"));

    QTest::mouseClick(child("pushButtonQuestion"), Qt::LeftButton);
    clickNext();
    EXPECT_EQ(dialog->currentState(), State::QuestionPage);
    EXPECT_EQ(cancel()->text(), common("ids_previous"));
    clickCancel();
    EXPECT_EQ(dialog->currentState(), State::MethodChoice);
    pressEscape();
    {
        BoxAnswers boxes({Answer::Yes});
        clickCancel();
        EXPECT_EQ(boxes.messages.size(), 1);
    }
    EXPECT_EQ(closed->count(), 1);
    EXPECT_EQ(mailed.size(), 1u) << "the question road mails nothing";

    // An address known to the installation only, and a question: the choice.
    storeInstallationEmail(u"installation@example.org");
    setParent(u"Nom du chien ?", kAnswer, u"");
    open();
    EXPECT_EQ(dialog->currentState(), State::MethodChoice);
}

// The answer road, end to end: a wrong answer is refused, the right one
// leads to the new password, which the service sets for the parent and
// announces by 415; the next log-in accepts it without asking the service.
TEST_F(ForgotPassword, SecretAnswerLeadsToAPasswordTheLogInAccepts)
{
    model.setEchoBroadcasts(true);
    KDBroadcastReceiver receiver;
    receiver.start();
    ASSERT_TRUE(simulator.waitForBroadcastClients(1, 5000));
    setParent(u"Nom du chien ?", kAnswer, u"");
    open();
    ASSERT_EQ(dialog->currentState(), State::QuestionPage);

    answer("rex");
    ASSERT_TRUE(next()->isEnabled());
    clickNext();
    EXPECT_EQ(dialog->currentState(), State::QuestionPage);
    EXPECT_TRUE(model.requests(KDRequestChangePassword::Code).empty());

    answer(QString::fromStdU16String(kAnswer));
    QTest::keyClick(kdtest::child<QLineEdit>(child("frameAnswer"), QStringLiteral("lineEdit")),
                    Qt::Key_Return); // the default button
    ASSERT_EQ(dialog->currentState(), State::NewPasswordPage);
    EXPECT_EQ(visiblePage(), QStringLiteral("KDNewPassword"));
    EXPECT_EQ(next()->text(), common("ids_modify"));
    EXPECT_FALSE(next()->isEnabled());
    // Previous goes back to the question and the new page keeps its texts.
    type("lineEditPassword", "Nouveau-9");
    clickCancel();
    EXPECT_EQ(dialog->currentState(), State::QuestionPage);
    EXPECT_EQ(cancel()->text(), common("ids_CANCEL")) << "nowhere further back";
    clickNext();
    ASSERT_EQ(dialog->currentState(), State::NewPasswordPage);
    EXPECT_EQ(child<QLineEdit>("lineEditPassword")->text(), QStringLiteral("Nouveau-9"));
    type("lineEditPasswordConfirm", "Nouveau-9");
    ASSERT_TRUE(next()->isEnabled());

    while (!receiver.isEmpty())
        receiver.popBroadcast();
    model.clearLog();
    EXPECT_EQ(changeAndReadBox(), common("ids_change_password_success"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(closed->count(), 1);
    const auto changes = model.requests(KDRequestChangePassword::Code);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].userId, std::optional<int32_t>(0));

    // On 415 the controller reads the parent's record again; that is all it
    // does. The broadcast itself carries no password.
    for (int waited = 0; receiver.isEmpty() && waited < 5000; waited += 5)
        QThread::msleep(5);
    ASSERT_FALSE(receiver.isEmpty()) << "415 never arrived";
    const KDBroadcastItem item = receiver.popBroadcast();
    ASSERT_EQ(item.type, 415);
    ASSERT_EQ(item.userId(), 0);
    EXPECT_TRUE(item.headerName().empty());
    ASSERT_TRUE(KDDataManager::instance()->importUserInfo(1));

    model.clearLog();
    KDLoginAdmin login;
    QSignalSpy accepted(&login, &KDLoginAdmin::correctPassword);
    login.show();
    QTest::keyClicks(kdtest::child<QLineEdit>(&login, "lineEditPassword"), "Nouveau-9");
    QTest::mouseClick(kdtest::child<QPushButton>(&login, "pushButtonOK"), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_TRUE(model.requests().empty()) << "checked against the cache";
    EXPECT_FALSE(KDDataManager::instance()->checkAdminPassword(kOldPassword));
}

// A child guessing through the dialog with real clicks: after five wrong
// answers Next and the field wait, the right answer meanwhile leads nowhere,
// and a dialog opened again waits too; five wrong codes spend the mailed one.
TEST_F(ForgotPassword, GuessesThroughTheDialogAreLimited)
{
    int64_t now = 1000000;
    KD::setGuessClock([&now] { return now; });
    setParent(u"Nom du chien ?", kAnswer, u"parent@example.org");
    open();
    ASSERT_EQ(dialog->currentState(), State::MethodChoice);
    QTest::mouseClick(child("pushButtonQuestion"), Qt::LeftButton);
    clickNext();
    ASSERT_EQ(dialog->currentState(), State::QuestionPage);
    for (int i = 1; i <= 5; ++i) {
        answer(QStringLiteral("faux%1").arg(i));
        ASSERT_TRUE(next()->isEnabled()) << i;
        clickNext();
    }
    QLineEdit *field = kdtest::child<QLineEdit>(child("frameAnswer"), QStringLiteral("lineEdit"));
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(next()->isEnabled());
    field->setText(QString::fromStdU16String(kAnswer)); // as a script would
    clickNext();
    EXPECT_EQ(dialog->currentState(), State::QuestionPage);

    {
        BoxAnswers boxes({Answer::Yes});
        clickCancel(); // back to the choice
        clickCancel(); // and closed
    }
    open();
    QTest::mouseClick(child("pushButtonQuestion"), Qt::LeftButton);
    clickNext();
    field = kdtest::child<QLineEdit>(child("frameAnswer"), QStringLiteral("lineEdit"));
    EXPECT_FALSE(field->isEnabled()) << "a dialog opened again still waits";
    now += KD::AnswerThrottle::FirstWaitMs;
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->isEnabled(); }, 2000));
    answer(QString::fromStdU16String(kAnswer));
    clickNext();
    EXPECT_EQ(dialog->currentState(), State::NewPasswordPage);

    // The code road: five wrong codes, then the mailed one, refused.
    clickCancel();
    clickCancel();
    ASSERT_EQ(dialog->currentState(), State::MethodChoice);
    QTest::mouseClick(child("pushButtonMail"), Qt::LeftButton);
    clickNext();
    ASSERT_EQ(dialog->currentState(), State::MailCodePage);
    ASSERT_EQ(mailed.size(), 1u);
    const QString code = mailed[0].second;
    for (int i = 1; i <= 5; ++i) {
        type("lineEditCode",
             QStringLiteral("%1").arg((code.toInt() + i) % 1000000, 6, 10, QLatin1Char('0')));
        clickNext();
    }
    EXPECT_FALSE(child("lineEditCode")->isEnabled());
    child<QLineEdit>("lineEditCode")->setText(code);
    clickNext();
    EXPECT_EQ(dialog->currentState(), State::MailCodePage);
    EXPECT_EQ(child<QLabel>("labelValidationCode")->text(), common("ids_codeBlockIncorrect"));
}

// The code road: every visit mails a new code and the old one is refused;
// Next and Cancel wait for a request under way; a refused change still
// closes, with its message.
TEST_F(ForgotPassword, MailedCodeRoadAndARefusedChange)
{
    setParent(u"Nom du chien ?", kAnswer, u"parent@example.org");
    open();
    QTest::mouseClick(child("pushButtonMail"), Qt::LeftButton);
    ScriptedResponse slow = ScriptedResponse::json("{\"result\":\"true\"}");
    slow.delayMs = 300;
    web.script(slow);
    // Next and Cancel while the request waits change nothing.
    bool clickedWhileWaiting = false;
    QTimer::singleShot(50, dialog.get(), [this, &clickedWhileWaiting] {
        clickNext();
        clickCancel();
        clickedWhileWaiting = true;
        EXPECT_TRUE(child<QLabel>("labelValidationCode")->text().isEmpty());
    });
    clickNext();
    ASSERT_TRUE(clickedWhileWaiting);
    ASSERT_EQ(dialog->currentState(), State::MailCodePage);
    EXPECT_EQ(cancel()->text(), common("ids_previous"));
    ASSERT_EQ(web.requests().size(), 1u);
    // The scripted answer mails nothing: the code is the check code's start.
    const QString firstCode
        = QJsonDocument::fromJson(QByteArray::fromStdString(web.requests()[0].body))
              .object()
              .value(QStringLiteral("check_code"))
              .toString()
              .left(6);

    clickCancel();
    clickNext();
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_EQ(mailed[0].first, QStringLiteral("parent@example.org"));
    const QString secondCode = mailed[0].second;
    type("lineEditCode", firstCode);
    clickNext();
    EXPECT_EQ(dialog->currentState(), State::MailCodePage) << "the earlier code was accepted";
    EXPECT_EQ(child<QLabel>("labelValidationCode")->text(), common("ids_codeBlockIncorrect"));
    type("lineEditCode", secondCode);
    clickNext();
    ASSERT_EQ(dialog->currentState(), State::NewPasswordPage);

    typeNewPassword("Nouveau-9");
    model.addFault(KDRequestChangePassword::Code, kdsim::SimFault::False);
    EXPECT_EQ(changeAndReadBox(), common("ids_technical_problem"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(closed->count(), 1);
}

// The installation's address stands in for the service's: the code goes there.
TEST_F(ForgotPassword, InstallationAddressAloneReceivesTheCode)
{
    storeInstallationEmail(u"installation@example.org");
    setParent(u"", u"", u"");
    open();
    ASSERT_EQ(dialog->currentState(), State::MailCodePage);
    EXPECT_EQ(cancel()->text(), common("ids_CANCEL"));
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_EQ(mailed[0].first, QStringLiteral("installation@example.org"));
    type("lineEditCode", mailed[0].second);
    clickNext();
    EXPECT_EQ(dialog->currentState(), State::NewPasswordPage);
}

// Both roads walked with every secret typed, then none of them in the log,
// the recorder, the test's own output or any file of the root, in UTF-8 or
// UTF-16LE.
TEST_F(ForgotPassword, SecretsStayOutOfTheLogTheRecorderAndTheOutput)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    QStringList secrets = {QString::fromStdU16String(kAnswer), QStringLiteral("Wq7-mauvaise"),
                           QStringLiteral("Zq8-nouveau"), QStringLiteral("Zq8-typo")};
    setParent(u"Nom du chien ?", kAnswer, u"parent@example.org");
    open();
    QTest::mouseClick(child("pushButtonQuestion"), Qt::LeftButton);
    clickNext();
    answer(secrets[1]);
    clickNext();
    answer(secrets[0]);
    clickNext();
    typeNewPassword(secrets[3]);
    clickCancel();
    clickCancel();
    QTest::mouseClick(child("pushButtonMail"), Qt::LeftButton);
    clickNext();
    ASSERT_EQ(mailed.size(), 1u);
    const QString code = mailed[0].second;
    type("lineEditCode", code);
    clickNext();
    type("lineEditPassword", secrets[2]);
    type("lineEditPasswordConfirm", secrets[3]);
    type("lineEditPasswordConfirm", secrets[2]);
    const QString box = changeAndReadBox();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(box, common("ids_change_password_success"));
    secrets << code;

    const QByteArray logged = log();
    ASSERT_FALSE(logged.isEmpty());
    KDDataManager *manager = KDDataManager::instance();
    const QByteArray recorded = kdtest::readFile(
        QString::fromStdString(KD::Monitoring::filePath(manager->getMonitoring()->getFileName())));
    ASSERT_FALSE(recorded.isEmpty());
    childtest::expectSecretsAbsent(secrets, {{"log", logged},
                                             {"recorder", recorded},
                                             {"output", QByteArray::fromStdString(out + err)},
                                             {"root", childtest::filesUnder(root.path())}});
}

// The new password page's verdicts, by the shared rules and its own choices.
TEST(NewPasswordPage, VerdictsFollowBothFields)
{
    childtest::prepare();
    KDNewPassword page;
    page.show();
    QSignalSpy valid(&page, &KDNewPassword::passwordValid);
    auto *password = kdtest::child<QLineEdit>(&page, "lineEditPassword");
    auto *confirm = kdtest::child<QLineEdit>(&page, "lineEditPasswordConfirm");
    auto *level = kdtest::child<QLabel>(&page, "labelLevel");
    auto *match = kdtest::child<QLabel>(&page, "labelCheckPasswordConfirm");
    auto *frame = kdtest::child<QLabel>(&page, "labelBorderPassword");
    auto *confirmFrame = kdtest::child<QLabel>(&page, "labelBorderPasswordConfirm");
    ASSERT_TRUE(password && confirm && level && match && frame && confirmFrame);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(confirmFrame->isVisible());

    struct Case
    {
        const char *password;
        const char *confirmation;
        const char *levelKey;
        bool matches;
        bool valid;
    };
    const Case cases[] = {
        {"a", "", "ids_passwordTooShort", false, false},
        {"abc", "abc", "ids_passwordTooShort", true, false},
        {"ab cd", "ab cd", "ids_passwordLoginIncorrect", true, false},
        {"abcd", "abcd", "ids_passwordLow", true, true},
        {"abcd", "ABCD", "ids_passwordLow", false, false},
        {"abcd", "abcd ", "ids_passwordLow", false, false},
        {"abcdef", "abcdef", "ids_passwordAverage", true, true},
        {"abcdefghij", "abcdefghij", "ids_passwordStrong", true, true},
    };
    for (const Case &c : cases) {
        password->setText(QLatin1String(c.password));
        confirm->setText(QLatin1String(c.confirmation));
        EXPECT_EQ(level->text(), common(c.levelKey)) << c.password;
        EXPECT_EQ(match->text(), common(c.matches ? "ids_validated" : "ids_passwordNotMatch"))
            << c.password << " / " << c.confirmation;
        ASSERT_FALSE(valid.isEmpty());
        EXPECT_EQ(valid.last().at(0).toBool(), c.valid) << c.password << " / " << c.confirmation;
        EXPECT_TRUE(frame->isVisible() && confirmFrame->isVisible());
        const QLatin1String key(c.levelKey);
        const int colour = key == QLatin1String("ids_passwordTooShort")
                                   || key == QLatin1String("ids_passwordLoginIncorrect")
                               ? 3
                           : key == QLatin1String("ids_passwordLow") ? 16 // weak: no green
                                                                     : 6;
        EXPECT_TRUE(frame->styleSheet().contains(KD::paletteText(colour))) << c.password;
        EXPECT_TRUE(level->styleSheet().contains(KD::paletteText(colour))) << c.password;
    }
    EXPECT_EQ(password->maxLength(), 20);

    // Shown again, the page says its verdict once more; reset forgets all.
    valid.clear();
    page.hide();
    page.show();
    ASSERT_EQ(valid.size(), 1);
    EXPECT_TRUE(valid.last().at(0).toBool());
    page.resetFields();
    EXPECT_TRUE(page.getPassword().isEmpty());
    EXPECT_TRUE(password->text().isEmpty() && confirm->text().isEmpty());
    EXPECT_TRUE(level->text().isEmpty() && match->text().isEmpty());
    EXPECT_FALSE(frame->isVisible() || confirmFrame->isVisible());
    valid.clear();
    page.hide();
    page.show();
    ASSERT_EQ(valid.size(), 1);
    EXPECT_FALSE(valid.last().at(0).toBool());
}

// The log-in's link runs the recovery with the log-in hidden and shows the
// log-in again when the recovery closes.
TEST_F(ForgotPassword, LogInLinkRunsTheRecoveryAndComesBack)
{
    setParent(u"", u"", u"");
    KDLoginAdmin login;
    QSignalSpy other(&login, &KDLoginAdmin::otherDialogShown);
    login.show();
    auto *link = kdtest::child<QPushButton>(&login, "pushButtonForgotPassword");
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isVisible());
    QTest::keyClicks(kdtest::child<QLineEdit>(&login, "lineEditPassword"), "x");
    bool seen = false;
    QTimer::singleShot(0, &login, [&] {
        auto *recovery = qobject_cast<KDForgotPassword *>(QApplication::activeModalWidget());
        ASSERT_TRUE(recovery);
        seen = true;
        EXPECT_FALSE(login.isVisible());
        EXPECT_TRUE(kdtest::child<QLineEdit>(&login, "lineEditPassword")->text().isEmpty());
        EXPECT_EQ(recovery->currentState(), State::NoMethod);
        QTest::mouseClick(kdtest::child<QPushButton>(recovery, "pushButtonCancel"), Qt::LeftButton);
    });
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(login.isVisible());
    ASSERT_GE(other.size(), 2);
    EXPECT_TRUE(other.at(other.size() - 2).at(0).toBool()) << "the recovery was announced";
    EXPECT_FALSE(other.last().at(0).toBool()) << "the log-in is in front again";
}

} // namespace
