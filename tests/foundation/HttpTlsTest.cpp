// Certificate checks of the HTTP client against a TLS server on loopback whose
// certificate comes from a test authority made here with the openssl tool.
#include "CXRHttp.h"
#include "KdTestSupport.h"
#include "KdWinInet.h"

#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <future>
#include <gtest/gtest.h>

namespace {

// Answers every request with "ok" once its announced body has arrived.
class TlsServer : public QTcpServer
{
public:
    // Certificate and key are stored here and handed to the socket of each connection.
    TlsServer(const QSslCertificate &certificate, const QSslKey &key)
        : certificate(certificate), key(key)
    {
    }

protected:
    // Overridden because the default would wrap the descriptor in a plain QTcpSocket, which cannot
    // do the TLS handshake.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate and key have to be in place before startServerEncryption(), since the
        // handshake presents them.
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        // A request may arrive in several pieces, so they are collected across signals. The buffer
        // is shared with the lambda and lives as long as the connection to this socket does.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [socket, received] {
            received->append(socket->readAll());
            const int head = received->indexOf("\r\n\r\n");
            if (head < 0)
                return;
            int length = 0;
            for (const QByteArray &line : received->left(head).split('\n')) {
                // 15 is the length of "content-length:". The line is split at the line feed, so
                // trimmed() also removes the carriage return left at its end. Without such a line
                // the length stays 0 and the head alone completes the request.
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toInt();
            }
            // The 4 is the blank line after the head. For the 12-byte body the tests send, the
            // answer waits until head + 16 bytes are there; closing sooner could cut the client
            // off while it is still sending.
            if (received->size() < head + 4 + length)
                return;
            socket->write("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
            // Closes after the pending bytes have been written, so the answer is not lost.
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    QSslCertificate certificate;
    QSslKey key;
};

// The sockets need a running event loop, and the test thread is busy inside a synchronous
// Execute(). This thread supplies the loop.
class TlsServerThread : public QThread
{
public:
    TlsServerThread(const QSslCertificate &certificate, const QSslKey &key)
        : certificate(certificate), key(key)
    {
    }
    // quit() ends exec() and wait() lets run() return. Without the wait, the members that run()
    // uses would be destroyed under it, and Qt aborts when a running QThread is destroyed.
    ~TlsServerThread() override
    {
        quit();
        wait();
    }
    // Hides QThread::start() and returns once the port is known. May be called once per object,
    // because a promise gives out its future a single time.
    quint16 start()
    {
        QThread::start();
        return portReady.get_future().get();
    }

protected:
    void run() override
    {
        // Created inside run() so that the server and its sockets belong to this thread and their
        // signals are handled here.
        TlsServer server(certificate, key);
        // Port 0 lets the system choose a free one. If listening fails, serverPort() is 0, which
        // SetUp() checks for.
        server.listen(QHostAddress::LocalHost, 0);
        portReady.set_value(server.serverPort());
        exec();
    }

private:
    QSslCertificate certificate;
    QSslKey key;
    std::promise<quint16> portReady;
};

class HttpTls : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { kdtest::clearProxyEnvironment(); }

    void SetUp() override
    {
        if (!QSslSocket::supportsSsl())
            GTEST_SKIP() << "Qt has no TLS back end here";
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            GTEST_SKIP() << "the openssl tool is not installed";
        // An authority, and a server certificate it signs for 127.0.0.1 only.
        // Elliptic-curve keys: made and used in milliseconds even under the
        // sanitizers on a loaded machine, where RSA keys took seconds.
        const QString d = dir.path() + QLatin1Char('/');
        // The order matters: the third command signs the request from the second with the key and
        // certificate from the first. It also reads san.cnf, which is why that file is written and
        // closed before the loop runs.
        const QList<QStringList> steps = {
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-days", "2", "-subj", "/CN=Tutelio Test Authority", "-keyout", d + "ca.key", "-out",
             d + "ca.pem"},
            {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj",
             "/CN=127.0.0.1", "-keyout", d + "server.key", "-out", d + "server.csr"},
            {"x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
             "-CAcreateserial", "-days", "2", "-extfile", d + "san.cnf", "-out", d + "server.pem"},
        };
        QFile san(d + "san.cnf");
        ASSERT_TRUE(san.open(QIODevice::WriteOnly));
        san.write("subjectAltName=IP:127.0.0.1\n");
        san.close();
        for (const QStringList &arguments : steps) {
            QProcess process;
            process.start(openssl, arguments);
            ASSERT_TRUE(process.waitForFinished(30000));
            ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        }
        QFile certificateFile(d + "server.pem");
        QFile keyFile(d + "server.key");
        ASSERT_TRUE(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        server = std::make_unique<TlsServerThread>(QSslCertificate(certificateFile.readAll()),
                                                   QSslKey(keyFile.readAll(), QSsl::Ec));
        port = server->start();
        ASSERT_NE(port, 0);
        caFile = (d + "ca.pem").toStdString();
    }

    // The CA setting is not part of the fixture and would stay in force after the temporary
    // directory holding the file is gone.
    void TearDown() override { kdwin::testing::setInternetCaFile(std::string()); }

    // The host is a parameter so that one server can be reached under a matching and a
    // non-matching name. The response is fetched after failures too, replacing what the caller's
    // buffer held.
    kdwin::HRESULT post(const std::string &host, CUBuffer &response)
    {
        CXRHttp http;
        http.SetContentType(u"text/plain");
        const std::u16string url = QStringLiteral("https://%1:%2/blockurl.php")
                                       .arg(QString::fromStdString(host))
                                       .arg(port)
                                       .toStdU16String();
        http.SetUrl(url.c_str());
        http.SetBody(u"{\"url\": \"x\"}");
        const kdwin::HRESULT result = http.Execute();
        http.GetResponse(response);
        return result;
    }

    QTemporaryDir dir;
    std::unique_ptr<TlsServerThread> server;
    quint16 port = 0;
    std::string caFile;
};

// Each step changes one thing. The first call has to run before the CA file is set, or the
// unknown-authority error could not occur. In the last one the authority is still accepted, so the
// name is the only cause left for the refusal.
TEST_F(HttpTls, CertificatesAreVerified)
{
    CUBuffer response;
    // Signed by an authority the client does not know.
    EXPECT_EQ(post("127.0.0.1", response), static_cast<kdwin::HRESULT>(0x80072F0Du)); // 12045

    kdwin::testing::setInternetCaFile(caFile);
    ASSERT_EQ(post("127.0.0.1", response), kdwin::S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(response.GetData()), response.GetSize()),
              "ok");

    // A trusted certificate for another name.
    EXPECT_EQ(post("localhost", response), static_cast<kdwin::HRESULT>(0x80072F06u)); // 12038
}

} // namespace
