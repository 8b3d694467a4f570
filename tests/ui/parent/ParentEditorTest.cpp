// The parent account editor against the service simulator and the web
// service stand-in on loopback: a new password reaches the service for the
// parent and comes back through broadcast 415, the secret question leaves
// with its answer and is stored as hashes, an e-mail address is saved only
// with the code that was mailed to it, the send button's guards, a refused
// save, and no secret typed here reaches the log, the recorder or the output.
// Secrets are compared, never printed.
#include "ChildTestSupport.h"
#include "KDBroadcastReceiver.h"
#include "KDDataManager.h"
#include "KDGuessLimits.h"
#include "KDHome.h"
#include "KDLineEdit.h"
#include "KDLogLine.h"
#include "KDMailedCodeCheck.h"
#include "KDMainParent.h"
#include "KDMonitoring.h"
#include "KDParentEditor.h"
#include "KDPushButton.h"
#include "KDRequestChangeEmail.h"
#include "KDRequestChangePassword.h"
#include "KDRequestChangeQuestionAnswer.h"
#include "KDRequestUserInfo.h"
#include "KdPlatform.h"
#include "KdTestSupport.h"
#include "ServiceSimulator.h"
#include "SimFixture.h"
#include "SimServiceModel.h"
#include "WebServiceStandIn.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include <memory>

namespace {

using childtest::Answer;
using childtest::BoxAnswers;
using childtest::common;
using kdsim::ScriptedResponse;

constexpr int kParentId = 3; // after a child, so the first user is not the parent
constexpr const char *kQuestion = "Ville natale ?";

kdsim::SimState family(bool withQuestion)
{
    kdsim::SimState state = kdsim::seedState();
    state.users.clear();
    for (const kdsim::SimUser &user : {
             kdsim::makeUser(1, u"Mia", 2, 0),
             kdsim::makeUser(kParentId, u"Parent", 7, KDUserInfo::FlagParent),
         })
        state.users[user.id] = user;
    state.nextId = 4;
    state.config.email = u"ancien@example.org";
    state.config.question
        = withQuestion ? QString::fromLatin1(kQuestion).toStdU16String() : std::u16string();
    return state;
}

// A code of the same length that differs from the given one.
QString otherCode(const QString &code)
{
    QString other = code;
    other[0] = code.at(0) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    return other;
}

class ParentEditor : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        kdtest::clearProxyEnvironment();
        childtest::prepare();
        root = std::make_unique<kdtest::ScopedRoot>();
        web = std::make_unique<kdsim::WebServiceStandIn>();
        ASSERT_TRUE(web->start());
        // A short limit: a request without an answer must not hold a test.
        ASSERT_TRUE(kdtest::writeSettings(
            root->path(), "[WebService]\nBaseUrl=" + QByteArray::fromStdString(web->baseUrl())
                              + "\nValidationTimeoutMs=600\n"));

        log = std::make_unique<kdtest::LogCapture>();

        model = std::make_unique<kdsim::SimServiceModel>();
        simulator = std::make_unique<kdsim::ServiceSimulator>();
        simulator->setRequestHandler(model->handler());
        ASSERT_TRUE(simulator->start());
        // Every editor's count-down waits a long tick unless a test shortens
        // it: an editor whose destructor did not wake the thread would hang.
        KDParentEditor::setDefaultCountDownTick(std::chrono::hours(1));
    }
    static void TearDownTestSuite()
    {
        KDParentEditor::setDefaultCountDownTick(KDParentEditor::DefaultTick);
        KDBroadcastReceiver::shutdownInstance();
        simulator->stop();
        simulator.reset();
        model.reset();
        web->stop();
        web.reset();
        log.reset();
        root.reset();
    }

    void SetUp() override
    {
        KD::setGuessClock(nullptr);
        KD::MailedCodeCheck::addressChange().reset();
        start(true);
    }
    void TearDown() override
    {
        editor.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        KDDataManager::instance()->clientData().clear();
        web->clearScript();
        web->setCodeSink(nullptr);
    }

    void start(bool withQuestion)
    {
        editor.reset();
        model->setState(family(withQuestion));
        model->clearFaults();
        model->setEchoBroadcasts(true);
        KDDataManager::instance()->clientData().clear();
        ASSERT_TRUE(KDDataManager::instance()->importData());
        ASSERT_TRUE(KDDataManager::instance()->importConfig());
        editor = std::make_unique<KDParentEditor>();
        editor->show();
        model->clearLog();
        web->clearRequests();
        web->setCodeSink([this](const std::string &, const std::string &code) {
            mailedCode = QString::fromStdString(code);
        });
    }

    template<typename T = KDLineEdit>
    T *child(const char *name)
    {
        return kdtest::child<T>(editor, QLatin1String(name));
    }
    QString text(const char *label) { return child<QLabel>(label)->text(); }
    void type(const char *field, const QString &value)
    {
        KDLineEdit *edit = child(field);
        edit->clear();
        QTest::keyClicks(edit, value);
    }
    void clickSend()
    {
        QTest::mouseClick(child<KDPushButton>("pushButtonSendEmail"), Qt::LeftButton);
    }
    size_t mailRequests() const { return web->requestCount(); }

    static QByteArray logBytes() { return log->text(); }

    static std::unique_ptr<kdtest::ScopedRoot> root;
    static std::unique_ptr<kdsim::WebServiceStandIn> web;
    static std::unique_ptr<kdsim::SimServiceModel> model;
    static std::unique_ptr<kdsim::ServiceSimulator> simulator;
    static std::unique_ptr<kdtest::LogCapture> log;
    std::unique_ptr<KDParentEditor> editor;
    QString mailedCode;
};

std::unique_ptr<kdtest::ScopedRoot> ParentEditor::root;
std::unique_ptr<kdsim::WebServiceStandIn> ParentEditor::web;
std::unique_ptr<kdsim::SimServiceModel> ParentEditor::model;
std::unique_ptr<kdsim::ServiceSimulator> ParentEditor::simulator;
std::unique_ptr<kdtest::LogCapture> ParentEditor::log;

TEST_F(ParentEditor, UntouchedPageIsUnchangedCompleteValidAndSendsNothing)
{
    EXPECT_FALSE(editor->isDataChanged());
    EXPECT_TRUE(editor->isDataComplete());
    EXPECT_TRUE(editor->isDataValid());
    EXPECT_FALSE(child("lineEditConfirmPassword")->isEnabled());
    EXPECT_FALSE(child("lineEditCode")->isEnabled());
    EXPECT_FALSE(child<KDPushButton>("pushButtonSendEmail")->isEnabled());
    EXPECT_TRUE(child("lineEditSecretQuestion")->isVisible());
    EXPECT_TRUE(child<QLabel>("labelImageEnvelop")->styleSheet().contains("Envelop_Set.png"));
    editor->submitData();
    EXPECT_TRUE(model->requests().empty());

    // Without a stored question the question cannot be changed here.
    start(false);
    EXPECT_FALSE(child("lineEditSecretQuestion")->isVisible());
    EXPECT_FALSE(child("lineEditResponse")->isVisible());
    EXPECT_TRUE(child("lineEditPassword")->isVisible());
}

// What the page says of each input and how it judges it, field by field.
TEST_F(ParentEditor, RefusalsByField)
{
    struct Case
    {
        const char *name;
        QString password, confirmation, question, answer, email;
        bool changed, complete, valid;
        const char *label; // the verdict label to read, and its common text
        const char *key;
    };
    const Case cases[] = {
        {"blanks only", "    ", "    ", "", "", "", true, true, false, "labelLevel",
         "ids_passwordIncorrect"},
        {"space inside", "ab cd", "ab cd", "", "", "", true, true, false, "labelLevel",
         "ids_passwordIncorrect"},
        {"too short", "abc", "abc", "", "", "", true, true, false, "labelLevel",
         "ids_passwordTooShort"},
        {"low", "abcd", "abcd", "", "", "", true, true, true, "labelLevel", "ids_passwordLow"},
        {"strong", "abcdefghij", "abcdefghij", "", "", "", true, true, true, "labelLevel",
         "ids_passwordStrong"},
        {"trailing blank in the confirmation", "abcdef", "abcdef ", "", "", "", true, true, false,
         "labelCheckPassword", "ids_passwordNotMatch"},
        {"no confirmation", "abcdef", "", "", "", "", true, false, false, "labelLevel",
         "ids_passwordAverage"},
        {"question without answer", "", "", "Mon chat ?", "", "", true, false, false,
         "labelCheckQuestion", "ids_validated"},
        {"answer without question", "", "", "", "Minou", "", true, false, false, "labelCheckAnswer",
         "ids_validated"},
        {"question of blanks is no change", "", "", "   ", "", "", false, true, true,
         "labelCheckQuestion", "ids_cannotEmpty"},
        {"bad address", "", "", "", "", "parent@", false, true, false, "labelCheckEmail",
         "ids_emailIncorrect"},
        {"good address not yet sent", "", "", "", "", " parent@example.org ", false, true, true,
         "labelCheckEmail", "ids_validated"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor->resetData();
        type("lineEditPassword", c.password);
        type("lineEditConfirmPassword", c.confirmation);
        type("lineEditSecretQuestion", c.question);
        type("lineEditResponse", c.answer);
        type("lineEditEmailAddress", c.email);
        EXPECT_EQ(editor->isDataChanged(), c.changed);
        EXPECT_EQ(editor->isDataComplete(), c.complete);
        EXPECT_EQ(editor->isDataValid(), c.valid);
        EXPECT_EQ(text(c.label), common(c.key));
        EXPECT_EQ(child<KDPushButton>("pushButtonSendEmail")->isEnabled(),
                  c.email == " parent@example.org ");
    }

    // Clearing the password empties and locks the confirmation again.
    editor->resetData();
    type("lineEditPassword", "abc");
    EXPECT_FALSE(editor->isDataValid());
    type("lineEditConfirmPassword", "abc");
    type("lineEditPassword", "");
    EXPECT_FALSE(child("lineEditConfirmPassword")->isEnabled());
    EXPECT_TRUE(child("lineEditConfirmPassword")->text().isEmpty());
    EXPECT_TRUE(editor->isDataValid());
    EXPECT_FALSE(editor->isDataChanged());
    EXPECT_TRUE(model->requests().empty());
}

// The password goes to the user with the parent bit; the service announces
// the change with 415, on which the parent's record is read again: the next
// log-in check needs no request.
TEST_F(ParentEditor, PasswordChangeReachesTheServiceAndComesBackThroughTheBroadcast)
{
    // The home screen's worker stays idle: a refresh of its own holding the
    // socket when the page saves would make the save give up as refused.
    KD::testing::setHomeWorkerTimings(-1, 100);
    struct WorkerTimings
    {
        ~WorkerTimings() { KD::testing::setHomeWorkerTimings(1500, 100); }
    } restoreTimings;
    KDMainParent controller;
    // The broadcast is taken by the test's own tick below, after the save:
    // the controller's poll would otherwise take it at a moment of its own.
    for (QTimer *timer : controller.findChildren<QTimer *>())
        timer->stop();
    ASSERT_TRUE(simulator->waitForBroadcastClients(1, 5000));
    KDBroadcastReceiver *receiver = KDBroadcastReceiver::instance();
    while (!receiver->isEmpty())
        receiver->popBroadcast();
    model->clearLog();

    type("lineEditPassword", "Nouveau-7");
    type("lineEditConfirmPassword", "Nouveau-7");
    ASSERT_TRUE(editor->isDataChanged() && editor->isDataComplete() && editor->isDataValid());
    editor->submitData();

    const auto changes = model->requests(KDRequestChangePassword::Code);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].userId, std::optional<int32_t>(kParentId));
    EXPECT_TRUE(child("lineEditPassword")->text().isEmpty()) << "the page is cleared";
    EXPECT_FALSE(editor->isDataChanged());
    model->clearLog();

    // Broadcasts of the set-up may still come in ahead of 415 on a slow
    // machine: dispatch every item until 415 has been taken.
    const auto dispatched415
        = [] { return logBytes().contains("Got an broadcast item, number: 415"); };
    for (int waited = 0; !dispatched415() && waited < 10000; waited += 5) {
        if (receiver->isEmpty())
            QThread::msleep(5);
        else
            ASSERT_TRUE(
                QMetaObject::invokeMethod(&controller, "checkBroadcast", Qt::DirectConnection));
    }
    ASSERT_TRUE(dispatched415()) << "415 never arrived";
    EXPECT_EQ(model->count(KDRequestUserInfo::Code, kParentId), 1) << "415 reads the record";
    model->clearLog();
    EXPECT_TRUE(KDDataManager::instance()->checkAdminPassword(u"Nouveau-7"));
    EXPECT_FALSE(KDDataManager::instance()->checkAdminPassword(u"Parent1"));
    EXPECT_TRUE(model->requests().empty()) << "checked against the cache";
}

TEST_F(ParentEditor, QuestionAndAnswerAreSentAndStoredAsHashes)
{
    type("lineEditSecretQuestion", "  Nom du chat ?  ");
    type("lineEditResponse", " Minou ");
    ASSERT_TRUE(editor->isDataComplete() && editor->isDataValid());
    editor->submitData();

    EXPECT_EQ(model->count(KDRequestChangeQuestionAnswer::Code), 1);
    const kdsim::SimConfig stored = model->config();
    EXPECT_EQ(stored.question, u"Nom du chat ?");
    // The service keeps the trimmed answer's hash (UTF-16LE and its NUL).
    const std::u16string answer = u"Minou";
    const QByteArray bytes(reinterpret_cast<const char *>(answer.c_str()),
                           int((answer.size() + 1) * 2));
    EXPECT_EQ(
        QString::fromStdU16String(stored.answerHash256),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    // The cache holds the service's hashes, read back.
    EXPECT_EQ(KDDataManager::instance()->getAnswerHash256(), stored.answerHash256);
    EXPECT_EQ(KDDataManager::instance()->getQuestion(), u"Nom du chat ?");
}

// The address is saved only with the code mailed to it, and it is the
// address the code went to, even when the field changed since.
TEST_F(ParentEditor, EmailIsSavedOnlyWithTheMailedCode)
{
    type("lineEditEmailAddress", "nouveau@example.org");
    clickSend();
    ASSERT_EQ(mailRequests(), 1u);
    ASSERT_EQ(mailedCode.size(), 6);
    EXPECT_TRUE(child("lineEditCode")->isEnabled());
    EXPECT_TRUE(editor->isDataChanged());
    EXPECT_FALSE(editor->isDataComplete()) << "the code is still to be typed";
    clickSend();
    EXPECT_EQ(mailRequests(), 1u) << "same address within the count-down";
    type("lineEditEmailAddress", "autre@example.org");
    clickSend();
    EXPECT_EQ(mailRequests(), 2u) << "another address goes at once";

    // Another code, and the right one with a leading blank, are refused.
    for (const QString &wrong : {otherCode(mailedCode), QLatin1Char(' ') + mailedCode}) {
        type("lineEditCode", wrong);
        EXPECT_FALSE(editor->isDataValid());
        EXPECT_EQ(text("labelVerifyCode"), common("ids_codeActivationIncorrect"));
    }
    editor->submitData();
    EXPECT_EQ(model->count(KDRequestChangeEmail::Code), 0) << "a wrong code sends nothing";
    EXPECT_EQ(model->config().email, u"ancien@example.org");

    type("lineEditEmailAddress", "final@example.org");
    clickSend();
    ASSERT_EQ(mailRequests(), 3u);
    type("lineEditCode", mailedCode);
    type("lineEditEmailAddress", "modifie@example.org");
    ASSERT_TRUE(editor->isDataComplete());
    ASSERT_TRUE(editor->isDataValid());
    editor->submitData();
    EXPECT_EQ(model->count(KDRequestChangeEmail::Code), 1);
    EXPECT_EQ(model->config().email, u"final@example.org");
    EXPECT_EQ(KDDataManager::instance()->getEmail(), u"final@example.org");
}

// A child guessing the code mailed for a new address: five wrong codes spend
// it, and the right one typed afterwards saves nothing; a new code can be
// asked for once the count-down has run out.
TEST_F(ParentEditor, FiveWrongCodesSpendTheMailedCode)
{
    type("lineEditEmailAddress", "enfant@example.org");
    clickSend();
    ASSERT_EQ(mailedCode.size(), 6);
    const QString code = mailedCode;
    for (int i = 1; i <= 5; ++i) {
        type("lineEditCode",
             QStringLiteral("%1").arg((code.toInt() + i) % 1000000, 6, 10, QLatin1Char('0')));
        EXPECT_FALSE(editor->isDataValid()) << "wrong code " << i;
    }
    child("lineEditCode")->setText(code); // as a script would
    EXPECT_FALSE(editor->isDataValid()) << "the right code after five wrong ones";
    EXPECT_EQ(text("labelVerifyCode"), common("ids_codeActivationIncorrect"));
    editor->submitData();
    EXPECT_EQ(model->count(KDRequestChangeEmail::Code), 0);

    type("lineEditEmailAddress", "enfant@example.org");
    editor->setCountDownTick(std::chrono::milliseconds(1));
    EXPECT_TRUE(QTest::qWaitFor([this] { return editor->countDownValue() == 0; }, 5000));
    clickSend();
    ASSERT_EQ(mailRequests(), 2u);
    EXPECT_TRUE(child("lineEditCode")->isEnabled());
    type("lineEditCode", mailedCode);
    EXPECT_TRUE(editor->isDataValid());
}

TEST_F(ParentEditor, SendButtonGuardsAndFailures)
{
    // A click while the request runs sends nothing.
    ScriptedResponse slow = ScriptedResponse::json("{\"result\": \"true\"}");
    slow.delayMs = 200;
    web->script(slow);
    type("lineEditEmailAddress", "parent@example.org");
    QTimer::singleShot(50, [this] { clickSend(); });
    clickSend();
    EXPECT_EQ(mailRequests(), 1u);
    EXPECT_TRUE(logBytes().contains("btnSendEmail::Is processing..."));

    // A refusal, an error status and a time-out are failures; the same
    // address may then be sent again at once.
    ScriptedResponse late = ScriptedResponse::json("{\"result\": \"true\"}");
    late.delayMs = 2000;
    const ScriptedResponse failures[] = {
        ScriptedResponse::json("{\"result\": \"false\"}"),
        ScriptedResponse::text(500, "{}"),
        late,
    };
    for (size_t i = 0; i < std::size(failures); ++i) {
        SCOPED_TRACE(i);
        editor->resetData();
        type("lineEditEmailAddress", QStringLiteral("echec%1@example.org").arg(i));
        web->clearRequests();
        web->script(failures[i]);
        clickSend();
        EXPECT_EQ(text("labelCheckEmail"), common("ids_connectServerProblem"));
        EXPECT_FALSE(child("lineEditCode")->isEnabled());
        EXPECT_FALSE(editor->isDataChanged());
        clickSend();
        EXPECT_EQ(mailRequests(), 2u) << "a failed address is not held back";
        EXPECT_TRUE(child("lineEditCode")->isEnabled());
    }
}

// An empty address field leaves the send button disabled and looking it, both
// when the address is erased and when the page is reset on coming back to it.
TEST_F(ParentEditor, SendButtonLooksDisabledWhileTheAddressIsEmpty)
{
    auto *send = child<KDPushButton>("pushButtonSendEmail");
    auto looksEnabled = [send] { return send->styleSheet().contains("Finish_Hover.png"); };
    auto looksDisabled = [send] { return send->styleSheet().contains("Cancel_Disable.png"); };
    const std::function<void()> empties[] = {
        [this] {
            KDLineEdit *field = child("lineEditEmailAddress");
            field->setFocus();
            field->end(false);
            for (int i = field->text().size(); i > 0; --i)
                QTest::keyClick(field, Qt::Key_Backspace);
        },
        [this] { editor->resetData(); },
    };
    for (size_t i = 0; i < std::size(empties); ++i) {
        SCOPED_TRACE(i);
        type("lineEditEmailAddress", "parent@example.org");
        ASSERT_TRUE(send->isEnabled());
        EXPECT_TRUE(looksEnabled());
        empties[i]();
        EXPECT_TRUE(child("lineEditEmailAddress")->text().isEmpty());
        EXPECT_FALSE(send->isEnabled());
        EXPECT_TRUE(looksDisabled());
        EXPECT_FALSE(looksEnabled());
        web->clearRequests();
        clickSend();
        EXPECT_EQ(mailRequests(), 0u);
    }
}

TEST_F(ParentEditor, CountDownRunsOnItsTickAndLetsTheSameAddressAgain)
{
    type("lineEditEmailAddress", "parent@example.org");
    clickSend();
    const QString first = mailedCode;
    EXPECT_EQ(editor->countDownValue(), KDParentEditor::CountDownStart);
    clickSend();
    EXPECT_EQ(mailRequests(), 1u);

    editor->setCountDownTick(std::chrono::milliseconds(1));
    EXPECT_TRUE(QTest::qWaitFor([this] { return editor->countDownValue() == 0; }, 5000));
    clickSend();
    ASSERT_EQ(mailRequests(), 2u);
    // The new code replaces the first.
    if (mailedCode != first) { // one chance in a million that they are equal
        type("lineEditCode", first);
        EXPECT_FALSE(editor->isDataValid());
    }
    type("lineEditCode", mailedCode);
    EXPECT_TRUE(editor->isDataValid());
}

TEST_F(ParentEditor, RefusedSaveShowsOneTechnicalProblemBox)
{
    model->addFault(KDRequestChangePassword::Code, kdsim::SimFault::False, 1);
    model->addFault(KDRequestChangeQuestionAnswer::Code, kdsim::SimFault::False, 1);
    type("lineEditPassword", "Nouveau-7");
    type("lineEditConfirmPassword", "Nouveau-7");
    type("lineEditSecretQuestion", "Nom du chat ?");
    type("lineEditResponse", "Minou");
    BoxAnswers boxes({Answer::Yes, Answer::Yes});
    editor->submitData();
    EXPECT_EQ(boxes.messages, QStringList{common("ids_technical_problem")});
    EXPECT_EQ(model->count(KDRequestChangePassword::Code), 1);
    EXPECT_EQ(model->count(KDRequestChangeQuestionAnswer::Code), 1);
    EXPECT_EQ(model->config().question, QString::fromLatin1(kQuestion).toStdU16String());
    EXPECT_FALSE(editor->isDataChanged()) << "cleared as after any save";

    // A save that goes through shows nothing.
    type("lineEditPassword", "Nouveau-8");
    type("lineEditConfirmPassword", "Nouveau-8");
    BoxAnswers none({Answer::Yes});
    editor->submitData();
    EXPECT_TRUE(none.messages.isEmpty());
}

// Every password, answer and code typed here, then none of them in the log,
// the recorder, the test's own output, any file of the root or the password
// change's broadcast, in UTF-8 or UTF-16LE.
TEST_F(ParentEditor, SecretsStayOutOfTheLogTheRecorderAndTheOutput)
{
    model->setEchoBroadcasts(true);
    KDBroadcastReceiver receiver;
    receiver.start();
    ASSERT_TRUE(simulator->waitForBroadcastClients(1, 5000));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    QStringList secrets
        = {QStringLiteral("Zq8-parent"), QStringLiteral("Zq8-typo"), QStringLiteral("Yv6-reponse")};
    type("lineEditPassword", secrets[0]);
    type("lineEditConfirmPassword", secrets[1]);
    editor->isDataValid();
    type("lineEditConfirmPassword", secrets[0]);
    type("lineEditSecretQuestion", "Nom du chat ?");
    type("lineEditResponse", secrets[2]);
    type("lineEditEmailAddress", "parent@example.org");
    clickSend();
    const QString wrongCode = otherCode(mailedCode);
    type("lineEditCode", wrongCode);
    editor->isDataValid();
    editor->checkAndFocusIncorrectFields();
    type("lineEditCode", mailedCode);
    ASSERT_TRUE(editor->isDataValid());
    editor->submitData();
    ASSERT_EQ(model->count(KDRequestChangeEmail::Code), 1);
    QByteArray announced;
    ASSERT_TRUE(kdtest::waitUntil([&] {
        while (!receiver.isEmpty()) {
            const KDBroadcastItem item = receiver.popBroadcast();
            if (item.type != 415)
                continue;
            const std::u16string name = item.headerName();
            announced
                = QByteArray(reinterpret_cast<const char *>(name.data()), int(name.size() * 2))
                  + QByteArray(reinterpret_cast<const char *>(item.text.data()),
                               int(item.text.size() * 2));
            return true;
        }
        return false;
    })) << "the password change is announced";
    receiver.shutdown();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    secrets << mailedCode << wrongCode;

    const QByteArray log = logBytes();
    ASSERT_FALSE(log.isEmpty());
    const QByteArray recorded = childtest::recorderBytes();
    ASSERT_FALSE(recorded.isEmpty());
    childtest::expectSecretsAbsent(secrets, {{"log", log},
                                             {"recorder", recorded},
                                             {"output", QByteArray::fromStdString(out + err)},
                                             {"root", childtest::filesUnder(root->path())},
                                             {"broadcast", announced}});
}

} // namespace
