// The web-service client on its own, against the stand-in on loopback: what
// each call sends where, and how answers and failures come back. No screen
// is involved. Codes are compared, never printed.
#include "KDLogLine.h"
#include "KDWebService.h"
#include "KDWebServiceClient.h"
#include "KdTestSupport.h"
#include "KdWinInet.h"
#include "WebServiceStandIn.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using kdsim::ScriptedResponse;

// Googletest builds a new fixture object for each test, so the root, log, server and client start
// fresh and no request or log line carries over from one test to the next.
class WebServiceClient : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        kdtest::clearProxyEnvironment();
        kdwin::testing::setInternetTimeoutOverride(5000);
    }

    void SetUp() override
    {
        // The server has to be running before the settings are written, because its base URL goes
        // into them. A failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(server.start());
        writeSettings("ValidationTimeoutMs=400\n[Update]\nChangelogAttempts=1\n");
    }

    // The extra text follows straight after the BaseUrl line, so it still belongs to [WebService]
    // until it opens a section itself. In SetUp, ValidationTimeoutMs therefore lands in
    // [WebService] and ChangelogAttempts in [Update].
    void writeSettings(const QByteArray &more)
    {
        ASSERT_TRUE(kdtest::writeSettings(
            root.path(),
            "[WebService]\nBaseUrl=" + QByteArray::fromStdString(server.baseUrl()) + "\n" + more));
    }
    QByteArray log() const { return logFile.text(); }

    kdtest::ScopedRoot root;
    // The log path is built from root, and members are constructed in the order of declaration, so
    // root has to stay above this line.
    kdtest::LogCapture logFile{root.path() + QStringLiteral("/UI.txt")};
    kdsim::WebServiceStandIn server;
    KDWebServiceClient client;
};

TEST_F(WebServiceClient, ValidationCodeRequestAndItsAnswers)
{
    std::string mailed;
    server.setCodeSink([&](const std::string &, const std::string &code) { mailed = code; });
    const QString url = QString::fromStdString(server.baseUrl())
                        + QStringLiteral("/target/SARVOLT-FRA/check_email");
    // The code sent is "123456" followed by its check digits. The digits are worked out with the
    // modulus and offset of the KD code, so the test holds no copy of those two numbers.
    const QString checkCode = QStringLiteral("123456")
                              + QString::fromStdString(kdsim::WebServiceStandIn::checkDigits(
                                  "123456", KD::checkModulus(), KD::checkOffset()));
    ASSERT_TRUE(client.requestValidationCode(QStringLiteral("parent@example.org"), url, checkCode));
    // EXPECT_TRUE on a comparison keeps both values out of the failure text, where EXPECT_EQ would
    // print them. The check code below is compared the same way.
    EXPECT_TRUE(mailed == "123456") << "the stand-in accepted the check digits";
    const auto requests = server.requests();
    // An ASSERT, because requests[0] is read next and must exist.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/target/SARVOLT-FRA/check_email");
    const QJsonObject body
        = QJsonDocument::fromJson(QByteArray::fromStdString(requests[0].body)).object();
    EXPECT_TRUE(body.value(QStringLiteral("check_code")).toString() == checkCode);
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), QStringLiteral("parent@example.org"));
    EXPECT_EQ(body.value(QStringLiteral("kdw_version")).toString(), QStringLiteral("8.0.0"));

    ScriptedResponse late = ScriptedResponse::json("{\"result\":\"true\"}");
    // Far longer than the 400 ms that SetUp allows for validation, so the client must give up and
    // return false.
    late.delayMs = 3000;
    // A result of "false", a status of 500 and a late answer all count as refusal. A 200 answer
    // that is not JSON still counts as success.
    const std::pair<ScriptedResponse, bool> answers[] = {
        {ScriptedResponse::json("{\"result\":\"false\"}"), false},
        {ScriptedResponse::text(500, "{}"), false},
        {ScriptedResponse::text(200, "not JSON"), true},
        {late, false},
    };
    for (const auto &answer : answers) {
        server.script(answer.first);
        EXPECT_EQ(
            client.requestValidationCode(QStringLiteral("parent@example.org"), url, checkCode),
            answer.second)
            << answer.first.body;
    }
    // Read once at the end, so the check that the code is absent covers all five requests.
    const QByteArray written = log();
    EXPECT_TRUE(written.contains("GetMailCode jsparam: "));
    EXPECT_TRUE(written.contains("Server replies the result of checking validation code: FALSE "));
    EXPECT_FALSE(written.contains(checkCode.toLatin1())) << "the check code is never logged";
}

TEST_F(WebServiceClient, SiteReportIsPostedAsText)
{
    // The text is JSON but goes out as text/plain, and it is compared as a whole, spaces included,
    // so the client must not reformat it.
    const QString body = QStringLiteral("{\"iduser\": \"m\", \"url\": \"exemple.fr\"}");
    EXPECT_EQ(client.sendSiteReport(body), kdwin::S_OK);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/blockurl.php");
    EXPECT_EQ(requests[0].header("Content-Type"), "text/plain");
    EXPECT_EQ(requests[0].body, body.toStdString());
    EXPECT_TRUE(log().contains("Send request result: 0"));
}

TEST_F(WebServiceClient, ChangeLogAnswers)
{
    const std::u16string body = u"{\"src\": \"8.0.0.8\", \"dest\": \"9.0\", \"brand\": \"B\"}";
    EXPECT_TRUE(client.hasChangeLog(body));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/check_changelog");
    EXPECT_EQ(requests[0].header("Content-Type"), "text/plain");
    EXPECT_EQ(QString::fromStdString(requests[0].body).toStdU16String(), body);

    // Just the JSON boolean true announces a change log: the string "true" is refused like false.
    // The second member is the log text expected after the function name, or null where no line is
    // checked.
    const std::pair<ScriptedResponse, const char *> refusals[] = {
        {ScriptedResponse::json("{\"message\": false}"), nullptr},
        {ScriptedResponse::json("{\"message\": \"true\"}"), nullptr},
        {ScriptedResponse::json(""), " No response buffer - error code: "},
        {ScriptedResponse::text(200, "<html/>"), " Can not parse the object json!"},
    };
    for (const auto &refusal : refusals) {
        server.script(refusal.first);
        EXPECT_FALSE(client.hasChangeLog(body)) << refusal.first.body;
        if (refusal.second) {
            EXPECT_TRUE(
                log().contains(QByteArray("KDParentUpdater::isHasChangeLog") + refusal.second))
                << refusal.second;
        }
    }
    // With the server stopped the request itself fails, which takes a different path and log line
    // from an answer that cannot be used.
    server.stop();
    EXPECT_FALSE(client.hasChangeLog(body));
    EXPECT_TRUE(log().contains("[KDW - 5932] Execute command fail:"));
}

} // namespace
