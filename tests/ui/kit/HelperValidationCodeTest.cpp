// The validation-code request against the web-service stand-in on loopback.
// Codes are compared, never printed.
#include "KDHelper.h"
#include "KDLogLine.h"
#include "KDWebService.h"
#include "KdTestSupport.h"
#include "WebServiceStandIn.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

using kdsim::ScriptedResponse;

namespace {

// Each test gets its own settings root, log file and local server, and sends through the same
// helper call the program uses. The code and check code come back through reference parameters, so
// a test can compare them with what the server received.
class HelperValidationCode : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { kdtest::clearProxyEnvironment(); }

    // A failed assertion here keeps the test body from running, so no test goes on without a
    // listening server.
    void SetUp() override { ASSERT_TRUE(server.start()); }

    void writeSettings(const QByteArray &text)
    {
        ASSERT_TRUE(kdtest::writeSettings(root.path(), text));
    }

    QString url(const char *path) const
    {
        return QString::fromStdString(server.baseUrl()) + QLatin1String(path);
    }

    // Both texts are outputs. They are filled whatever the result, and the failure tests rely on
    // that by checking them after a false return.
    bool send(const QString &target, QString &code, QString &checkCode)
    {
        return KDHelper::instance()->sendValidationCode(QStringLiteral("parent@example.org"),
                                                        target, code, checkCode);
    }

    QByteArray log() const { return logFile.text(); }

    // Both texts are there, well formed, and the check code extends the code.
    static void expectFilled(const QString &code, const QString &checkCode, const char *name)
    {
        // The match is reduced to a bool before it reaches the macro, so a failure reports the
        // expression and the case name but not the code itself.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(code).hasMatch())
            << name;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{8}$")).match(checkCode).hasMatch())
            << name;
        EXPECT_TRUE(checkCode.startsWith(code)) << name;
    }

    kdtest::ScopedRoot root;
    // Must stay declared after root: members are initialised in order of declaration, and this
    // path is built from root's.
    kdtest::LogCapture logFile{root.path() + QStringLiteral("/UI.txt")};
    kdsim::WebServiceStandIn server;
};

TEST_F(HelperValidationCode, RequestCarriesThreeKeysAndTheServiceAcceptsTheCheckDigits)
{
    std::string mailedCode;
    // The sink is set before sending because the server calls it while handling the request.
    server.setCodeSink([&](const std::string &, const std::string &c) { mailedCode = c; });
    QString code;
    QString checkCode;
    ASSERT_TRUE(send(url("/target/SARVOLT-FRA/check_email"), code, checkCode));
    expectFilled(code, checkCode, "accepted");
    // Compared inside EXPECT_TRUE on purpose: EXPECT_EQ would print both values when they differ.
    EXPECT_TRUE(mailedCode == code.toStdString()); // the stand-in found the check digits right

    const auto requests = server.requests();
    // Guards the requests[0] accesses below, and shows that one send makes exactly one request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/target/SARVOLT-FRA/check_email");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    const QJsonObject body
        = QJsonDocument::fromJson(QByteArray::fromStdString(requests[0].body)).object();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever the order
    // in the body. Comparing the whole list also rules out a fourth key.
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("check_code"), QStringLiteral("email"),
                                        QStringLiteral("kdw_version")}));
    EXPECT_TRUE(body.value(QStringLiteral("check_code")).toString() == checkCode);
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), QStringLiteral("parent@example.org"));
    EXPECT_EQ(body.value(QStringLiteral("kdw_version")).toString(), QStringLiteral("8.0.0"));

    // The log tells what was asked of whom, but holds neither code.
    const QByteArray written = log();
    EXPECT_TRUE(written.contains("GetMailCode jsparam: "));
    EXPECT_TRUE(written.contains("parent@example.org"));
    EXPECT_FALSE(written.contains(code.toLatin1()));
    EXPECT_FALSE(written.contains(checkCode.toLatin1()));
    EXPECT_FALSE(written.contains("check_code"));
}

TEST_F(HelperValidationCode, ConfiguredConstantsAreTheOnesSent)
{
    writeSettings("[WebService]\nCheckModulus=89\nCheckOffset=7\n");
    QString code;
    QString checkCode;
    send(url("/target/SARVOLT-FRA/send_unlocking_code"), code, checkCode);
    EXPECT_TRUE(checkCode.mid(6).toStdString()
                == kdsim::WebServiceStandIn::checkDigits(code.toStdString(), 89, 7));
}

TEST_F(HelperValidationCode, AnswersAndFailures)
{
    struct Case
    {
        const char *name;
        ScriptedResponse response;
        bool expected;
    };
    // This answer would be accepted if it were waited for: it says true, but comes after 5000 ms
    // against the limit of 300 ms set below. A true result would mean that the limit was not
    // applied.
    ScriptedResponse slow = ScriptedResponse::json("{\"result\":\"true\"}");
    slow.delayMs = 5000;
    // With a successful status, only the text "false" refuses. A boolean false, a missing result,
    // an empty body or a page that is not JSON all count as accepted. An error status fails even
    // when the body says true.
    const Case cases[] = {
        {"refused", ScriptedResponse::json("{\"result\":\"false\"}"), false},
        {"capital TRUE", ScriptedResponse::json("{\"result\":\"TRUE\"}"), true},
        {"boolean false", ScriptedResponse::json("{\"result\":false}"), true},
        {"no result", ScriptedResponse::json("{\"other\":\"false\"}"), true},
        {"empty body", ScriptedResponse::json(""), true},
        {"not JSON", ScriptedResponse::text(200, "<html>busy</html>"), true},
        {"server error", ScriptedResponse::text(500, "{\"result\":\"true\"}"), false},
        {"not found", ScriptedResponse::text(404, ""), false},
        {"time limit", slow, false},
    };
    // Written once before the loop, so the short limit holds for every case; only the slow one is
    // delayed enough to meet it.
    writeSettings("[WebService]\nValidationTimeoutMs=300\n");
    for (const Case &c : cases) {
        server.script(c.response);
        QString code;
        QString checkCode;
        EXPECT_EQ(send(url("/target/SARVOLT-FRA/check_email"), code, checkCode), c.expected)
            << c.name;
        // A refused or failed request must still leave a well-formed pair behind.
        expectFilled(code, checkCode, c.name);
    }
    const QByteArray written = log();
    EXPECT_TRUE(written.contains("Error of replying "));
    EXPECT_TRUE(written.contains("Server replies the result of checking validation code: FALSE "));
}

TEST_F(HelperValidationCode, UnresolvableHostFails)
{
    QString code;
    QString checkCode;
    // The .invalid domain is reserved and never resolves, so the failure comes from the name
    // lookup and not from an answer. The request count below confirms that nothing reached the
    // local server.
    EXPECT_FALSE(send(QStringLiteral("http://tutelio-test.invalid/target/SARVOLT-FRA/check_email"),
                      code, checkCode));
    expectFilled(code, checkCode, "unresolvable");
    EXPECT_EQ(server.requestCount(), 0u);
}

} // namespace
