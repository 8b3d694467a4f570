// The validation-code request of the shared helper: the web service e-mails
// the code to the address, and recognises the program's requests by the
// check digits that follow the code.
#include "KDHelper.h"
#include "KDLogLine.h"
#include "KDWebService.h"
#include "jsonxx.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {
// The program's version as the web service knows it.
const char *const kVersionText = "8.0.0";
} // namespace

bool KDHelper::sendValidationCode(const QString &email, const QString &url, QString &code,
                                  QString &checkCode) const
{
    code = generateRandomDigits(6);
    checkCode = makeCheckCode(code, KD::checkModulus(), KD::checkOffset());

    QJsonObject body;
    body.insert(QStringLiteral("check_code"), checkCode);
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("kdw_version"), QString::fromLatin1(kVersionText));
    QJsonObject shown = body;
    shown.remove(QStringLiteral("check_code"));
    KDLogLine::debug() << "URL: " << url.toStdString();
    KDLogLine::debug() << "GetMailCode jsparam: " << QJsonDocument(shown).toJson().toStdString();

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    manager.clearAccessCache();
    QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson());

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(KD::validationTimeoutMs());
    if (!reply->isFinished())
        loop.exec();
    // A request without an answer in time was not accepted: it is cut off,
    // and reports the cancellation as its error.
    if (timedOut && !reply->isFinished())
        reply->abort();

    if (reply->error() != QNetworkReply::NoError) {
        KDLogLine::debug() << "Error of replying " << static_cast<int>(reply->error()) << ":"
                           << reply->errorString().toStdString();
        return false;
    }

    const QByteArray bytes = reply->readAll();
    KDLogLine::debug() << "Content: " << QString::fromUtf8(bytes).toStdString();
    jsonxx::Object answer;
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
