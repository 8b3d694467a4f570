/*
 * Posts JSON text to the web service and turns each outcome into a yes, a no or a result code. The
 * validation-code request goes through Qt's network classes, made synchronous by a local event
 * loop and a one-shot timer; the other two calls use CXRHttp and build their address with
 * KD::webServiceUrl. No state is kept between calls, as the request objects are locals. Unclear
 * answers are judged in opposite ways: text that is not JSON accepts a code request but means that
 * there is no changelog.
 */
#include "KDWebServiceClient.h"

#include "CUBuffer.h"
#include "CXRHttp.h"
#include "KDLogLine.h"
#include "KDWebService.h"
#include "KdSystemConfig.h"
#include "jsonxx.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {
// The program's version as the web service knows it.
const char *const kVersionText = "8.0.0";
const char kReportPath[] = "/blockurl.php";
const char kChangeLogPath[] = "/api/check_changelog";
// The changelog check's log lines keep the name they have always had.
const char *const kChangeLogName = "KDParentUpdater::isHasChangeLog";
} // namespace

bool KDWebServiceClient::requestValidationCode(const QString &email, const QString &url,
                                               const QString &checkCode) const
{
    QJsonObject body;
    body.insert(QStringLiteral("check_code"), checkCode);
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("kdw_version"), QString::fromLatin1(kVersionText));
    // The log gets a copy of the body from which the check code is removed; body itself is sent
    // whole.
    QJsonObject shown = body;
    shown.remove(QStringLiteral("check_code"));
    KDLogLine::debug() << "URL: " << url.toStdString();
    KDLogLine::debug() << "GetMailCode jsparam: " << QJsonDocument(shown).toJson().toStdString();

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    manager.clearAccessCache();
    // The manager is the reply's parent and destroys it on return, so the reply must not be used
    // beyond this function.
    QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson());

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::errorOccurred, &loop, &QEventLoop::quit);
    // The flag tells a time-out from the reply's own signals, which leave the same loop.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(KD::validationTimeoutMs());
    // A quit sent before exec() is lost, so waiting on a reply that has already finished would
    // last until the timer fires.
    if (!reply->isFinished())
        loop.exec();
    // A request without an answer in time was not accepted: it is cut off,
    // and reports the cancellation as its error.
    if (timedOut && !reply->isFinished())
        reply->abort();

    // Qt also reports HTTP statuses such as 404 or 500 as errors, so those end here as well as
    // network failures and the abort above.
    if (reply->error() != QNetworkReply::NoError) {
        KDLogLine::debug() << "Error of replying " << static_cast<int>(reply->error()) << ":"
                           << reply->errorString().toStdString();
        return false;
    }

    const QByteArray bytes = reply->readAll();
    KDLogLine::debug() << "Content: " << QString::fromUtf8(bytes).toStdString();
    jsonxx::Object answer;
    // An answer that is not a JSON object holds no refusal, so it counts as accepted.
    if (!answer.parse(bytes.toStdString())) {
        KDLogLine::info() << "Server replies the result of checking validation code!";
        return true;
    }
    const jsonxx::String &result = answer.get<jsonxx::String>("result");
    if (result == "false") {
        KDLogLine::fatal() << "Server replies the result of checking validation code: FALSE ";
        return false;
    }
    if (result == "true") {
        KDLogLine::info() << "Server replies the result of checking validation code: TRUE ";
        return true;
    }
    KDLogLine::info() << "Server replies the result of checking validation code!";
    return true;
}

kdwin::HRESULT KDWebServiceClient::sendSiteReport(const QString &body) const
{
    CXRHttp request;
    request.SetContentType(u"text/plain");
    request.SetExtraText(u"");
    // This string and the body text below are named locals, so the pointers handed to the request
    // stay valid until Execute has returned.
    const std::u16string target = KD::webServiceUrl(QLatin1String(kReportPath)).toStdU16String();
    request.SetUrl(target.c_str());
    request.SetVerb(u"POST");
    const std::u16string text = body.toStdU16String();
    request.SetBody(text.c_str());
    const kdwin::HRESULT result = request.Execute();
    KDLogLine::info() << "Send request result: " << result;
    return result;
}

bool KDWebServiceClient::hasChangeLog(const std::u16string &body) const
{
    const std::u16string url = KD::webServiceUrl(QLatin1String(kChangeLogPath)).toStdU16String();
    CXRHttp http;
    http.SetContentType(u"text/plain");
    http.SetExtraText(u"");
    http.SetUrl(url.c_str());
    http.SetVerb(u"POST");
    http.SetBody(body.c_str());
    // The lower bound of 1 comes before the cast to an unsigned type: a setting of -5 gives 1 ms,
    // where a bare cast would give a wait of weeks.
    http.SetTimeout(kdwin::DWORD(
        std::max(1, kdwin::settingInt(QStringLiteral("Update/ChangelogTimeoutMs"), 30000))));
    http.SetMaxAttempts(kdwin::settingInt(QStringLiteral("Update/ChangelogAttempts"), 5));
    const kdwin::HRESULT result = http.Execute();
    if (result != 0) {
        KDLogLine::fatal() << kChangeLogName << "[KDW - 5932] Execute command fail:" << int(result);
        return false;
    }
    CUBuffer reply;
    http.GetResponse(reply);
    if (reply.GetSize() == 0) {
        KDLogLine::fatal() << kChangeLogName << " No response buffer - error code: " << int(result);
        return false;
    }
    // The length comes from the buffer's size, so the text needs no closing NUL.
    const std::string text(reinterpret_cast<const char *>(reply.GetData()), reply.GetSize());
    jsonxx::Object answer;
    if (!answer.parse(text)) {
        KDLogLine::fatal() << kChangeLogName << " Can not parse the object json!";
        return false;
    }
    // The type is tested before the value is read, so a missing "message" or the string "true"
    // gives false.
    return answer.has<jsonxx::Boolean>("message") && answer.get<jsonxx::Boolean>("message");
}
