// The e-mailed code page against the web-service stand-in and the service
// simulator: the code read from the stand-in's record is accepted, a new
// showing sends a new code and forgets the old one, a failed or late send
// disables the field, the installation address stands in for a missing one,
// and a showing while a request waits sends nothing more. Codes are compared,
// never printed: a failure names the case, not the code.
#include "KDFPMailCode.h"
#include "KDLineEdit.h"
#include "KdTestSupport.h"
#include "RecoveryTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using KD::FP::MailCode;
using kdsim::ScriptedResponse;

class MailCodePage : public recoverytest::RecoveryTest
{
protected:
    void SetUp() override
    {
        RecoveryTest::SetUp();
        web.setCodeSink([this](const std::string &email, const std::string &code) {
            mailed.emplace_back(email, code);
        });
    }

    void build()
    {
        page = std::make_unique<MailCode>();
        field = kdtest::child<KDLineEdit>(page, "lineEditCode");
        border = kdtest::child<QLabel>(page, "labelCodeBorder");
        message = kdtest::child<QLabel>(page, "labelValidationCode");
        description = kdtest::child<QLabel>(page, "labelDescription");
        ASSERT_TRUE(field && border && message && description);
    }
    void showPage()
    {
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void type(const QString &text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }
    // The address of every code request the stand-in received, in order.
    std::vector<QString> requestedAddresses() const
    {
        std::vector<QString> addresses;
        for (const kdsim::RecordedRequest &request : web.requests()) {
            EXPECT_EQ(request.path, "/target/SARVOLT-FRA/send_unlocking_code");
            addresses.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(request.body))
                                    .object()
                                    .value(QStringLiteral("email"))
                                    .toString());
        }
        return addresses;
    }

    std::unique_ptr<MailCode> page;
    KDLineEdit *field = nullptr;
    QLabel *border = nullptr;
    QLabel *message = nullptr;
    QLabel *description = nullptr;
    std::vector<std::pair<std::string, std::string>> mailed;
};

TEST_F(MailCodePage, CodeFromTheServiceRecordIsAcceptedAndANewShowingReplacesIt)
{
    setParent(u"", u"", u"parent@example.org");
    build();
    QSignalSpy input(page.get(), &MailCode::characterInput);
    showPage();
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_EQ(mailed[0].first, "parent@example.org");
    const QString first = QString::fromStdString(mailed[0].second);
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(message->text(), QString());
    EXPECT_EQ(input.takeLast().at(0).toBool(), false);
    EXPECT_TRUE(description->text().contains(QStringLiteral("parent@example.org")));
    EXPECT_FALSE(description->text().contains(QStringLiteral("__MAIL_ADDRESS__")));

    // Blanks keep Next disabled; a code typed with a space is refused.
    type(QStringLiteral("   "));
    EXPECT_EQ(input.last().at(0).toBool(), false);
    type(QStringLiteral(" ") + first.left(5));
    EXPECT_EQ(input.last().at(0).toBool(), true);
    EXPECT_FALSE(page->isValidCode());
    page->showCodeError(true);
    EXPECT_FALSE(border->isHidden());
    EXPECT_EQ(message->text(), childtest::common("ids_codeBlockIncorrect"));
    field->selectAll();
    QTest::keyClicks(field, first + QStringLiteral("9"));
    EXPECT_TRUE(field->text() == first) << "at most six characters";
    EXPECT_FALSE(border->isHidden()) << "an error stays until the field is emptied";
    EXPECT_TRUE(page->isValidCode());

    // Back from the next page: a second code is sent and the first one no
    // longer opens anything.
    page->hide();
    showPage();
    ASSERT_EQ(mailed.size(), 2u);
    const QString second = QString::fromStdString(mailed[1].second);
    EXPECT_EQ(input.last().at(0).toBool(), true) << "the typed code still enables Next";
    EXPECT_TRUE(border->isHidden()) << "the earlier code's error went with it";
    EXPECT_EQ(message->text(), QString());
    if (second != first) {
        EXPECT_FALSE(page->isValidCode());
    }
    type(second);
    EXPECT_TRUE(page->isValidCode());

    // Escape empties the field and hides the error.
    page->showCodeError(true);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(border->isHidden());
    EXPECT_EQ(message->text(), QString());
    EXPECT_EQ(input.last().at(0).toBool(), false);

    page->clearCode();
    EXPECT_TRUE(field->text().isEmpty());
    const QByteArray written = log();
    EXPECT_FALSE(written.contains(first.toLatin1())) << "a code is never logged";
    EXPECT_FALSE(written.contains(second.toLatin1()));
}

TEST_F(MailCodePage, FailedSendsDisableTheFieldAndAcceptNothing)
{
    setParent(u"", u"", u"parent@example.org");
    writeSettings("ValidationTimeoutMs=300\n");
    ScriptedResponse late = ScriptedResponse::json("{\"result\":\"true\"}");
    late.delayMs = 3000;
    const std::pair<const char *, ScriptedResponse> cases[] = {
        {"refused", ScriptedResponse::json("{\"result\":\"false\"}")},
        {"server error", ScriptedResponse::text(500, "{\"result\":\"true\"}")},
        {"no answer in time", late},
    };
    for (const auto &c : cases) {
        build();
        web.script(c.second);
        showPage();
        EXPECT_FALSE(field->isEnabled()) << c.first;
        EXPECT_EQ(message->text(), childtest::common("ids_connectServerProblem")) << c.first;
        EXPECT_FALSE(page->isValidCode()) << c.first << ": an empty expected code matches nothing";
        page->showCodeError(true);
        EXPECT_EQ(message->text(), childtest::common("ids_codeBlockIncorrect")) << c.first;
    }
    EXPECT_TRUE(log().contains("Can not get validation code"));

    // Showing the page again retries.
    build();
    showPage();
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(message->text(), QString());
}

TEST_F(MailCodePage, InstallationAddressStandsInForAMissingOne)
{
    // No address anywhere: nothing is sent and nothing can be accepted.
    setParent(u"Nom du chien ?", u"Rex", u"");
    build();
    showPage();
    EXPECT_EQ(web.requestCount(), 0u);
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(message->text(), childtest::common("ids_connectServerProblem"));

    storeInstallationEmail(u"installation@example.org");
    build();
    showPage();
    EXPECT_EQ(requestedAddresses(),
              std::vector<QString>{QStringLiteral("installation@example.org")});
    EXPECT_TRUE(description->text().contains(QStringLiteral("installation@example.org")));
    EXPECT_TRUE(field->isEnabled());
}

TEST_F(MailCodePage, AddressIsShownAsTextInsideTheDescription)
{
    setParent(u"", u"", u"<b>a&b</b>@example.org");
    build();
    showPage();
    EXPECT_TRUE(description->text().contains(QStringLiteral(
        "<span style=\" color:#ff5500;\">&lt;b&gt;a&amp;b&lt;/b&gt;@example.org</span>")));
    EXPECT_EQ(requestedAddresses(), std::vector<QString>{QStringLiteral("<b>a&b</b>@example.org")});
}

TEST_F(MailCodePage, ShowingAgainWhileARequestWaitsSendsNothingMore)
{
    setParent(u"", u"", u"parent@example.org");
    ScriptedResponse slow = ScriptedResponse::json("{\"result\":\"true\"}");
    slow.delayMs = 300;
    web.script(slow);
    build();
    bool requestingSeen = false;
    // What a dialog's Cancel then Next would do while the first request waits.
    QTimer::singleShot(50, page.get(), [&] {
        requestingSeen = page->isRequesting();
        page->hide();
        page->show();
    });
    showPage();
    EXPECT_TRUE(requestingSeen);
    EXPECT_FALSE(page->isRequesting());
    const auto requests = web.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The scripted answer mails nothing: the code is the check code's start.
    type(QJsonDocument::fromJson(QByteArray::fromStdString(requests[0].body))
             .object()
             .value(QStringLiteral("check_code"))
             .toString()
             .left(6));
    EXPECT_TRUE(page->isValidCode());
}

// A child guessing the mailed code: five wrong tries spend it, the right
// code typed afterwards opens nothing, and only a new showing (a new mail)
// brings a code that can be typed again.
TEST_F(MailCodePage, FiveWrongTriesSpendTheCode)
{
    setParent(u"", u"", u"parent@example.org");
    build();
    showPage();
    ASSERT_EQ(mailed.size(), 1u);
    const QString code = QString::fromStdString(mailed[0].second);
    for (int i = 1; i <= 5; ++i) {
        type(QStringLiteral("%1").arg((code.toInt() + i) % 1000000, 6, 10, QLatin1Char('0')));
        EXPECT_FALSE(page->isValidCode()) << "wrong try " << i;
    }
    field->setText(code); // as a script would, the field being disabled
    EXPECT_FALSE(page->isValidCode()) << "the right code after five wrong ones";

    page->hide();
    showPage();
    ASSERT_EQ(mailed.size(), 2u);
    EXPECT_TRUE(field->isEnabled());
    type(QString::fromStdString(mailed[1].second));
    EXPECT_TRUE(page->isValidCode());
}

TEST_F(MailCodePage, CodeExpiresAfterTenMinutes)
{
    int64_t now = 1000000;
    KD::setGuessClock([&now] { return now; });
    setParent(u"", u"", u"parent@example.org");
    build();
    showPage();
    ASSERT_EQ(mailed.size(), 1u);
    type(QString::fromStdString(mailed[0].second));
    now += KD::MailedCodeCheck::LifetimeMs;
    EXPECT_FALSE(page->isValidCode());
    EXPECT_FALSE(field->isEnabled()) << "only a new code can be typed";
}

} // namespace
