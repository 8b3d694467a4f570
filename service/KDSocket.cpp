#include "KDSocket.h"

#include "KDLogLine.h"
#include "KDSocketStructure.h"
#include "KDTraceScope.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QSemaphore>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

std::mutex g_defaultsMutex;
KDSocket::Timeouts g_defaults;

const char *const kErrorNames[] = {
    "ConnectionRefused",
    "RemoteHostClosed",
    "HostNotFound",
    "SocketAccess",
    "SocketResource",
    "SocketTimeout",
    "DatagramTooLarge",
    "Network",
    "AddressInUse",
    "SocketAddressNotAvailable",
    "UnsupportedSocketOperation",
    "UnfinishedSocketOperation",
    "ProxyAuthenticationRequired",
    "SslHandshakeFailed",
    "ProxyConnectionRefused",
    "ProxyConnectionClosed",
    "ProxyConnectionTimeout",
    "ProxyNotFound",
    "ProxyProtocol",
    "Operation",
    "SslInternal",
    "SslInvalidUserData",
    "Temporary",
};

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// The thread that owns the QTcpSocket. Every operation of the connection runs
// here as one task; the socket's signals are handled here, directly.
struct KDSocket::Io : QThread
{
    explicit Io(KDSocket &owner) : owner(owner) {}

    void run() override
    {
        QTcpSocket tcp;
        QObject tasks; // posted tasks run in this thread through it
        QObject::connect(
            &tcp, &QAbstractSocket::stateChanged, &tcp,
            [this](QAbstractSocket::SocketState value) { owner.state = static_cast<int>(value); },
            Qt::DirectConnection);
        QObject::connect(
            &tcp, &QAbstractSocket::errorOccurred, &tcp,
            [this](QAbstractSocket::SocketError error) { owner.errorOccurred(error); },
            Qt::DirectConnection);
        QObject::connect(
            &tcp, &QAbstractSocket::proxyAuthenticationRequired, &tcp,
            [this](const QNetworkProxy &, QAuthenticator *) { owner.authenticationRequired(); },
            Qt::DirectConnection);
        socket = &tcp;
        context = &tasks;
        ready.release();
        exec();
        socket = nullptr;
        context = nullptr;
        owner.state = 0;
    }

    // Runs the task on this thread and blocks the caller until it has ended.
    void call(const std::function<void()> &task)
    {
        if (QThread::currentThread() == this) {
            task();
            return;
        }
        struct Done
        {
            std::mutex mutex;
            std::condition_variable condition;
            bool done = false;
            QEventLoop *loop = nullptr; // the GUI caller's loop while it may be quit
        };
        auto done = std::make_shared<Done>();
        std::unique_ptr<QEventLoop> loop;
        if (onGuiThread()) {
            loop.reset(new QEventLoop);
            done->loop = loop.get();
        }
        QMetaObject::invokeMethod(
            context,
            [&task, done]() {
                task();
                std::lock_guard<std::mutex> lock(done->mutex);
                done->done = true;
                // Under the lock: the caller forgets its loop under it too, so
                // the loop exists here; a posted quit dies with its object.
                if (done->loop)
                    QMetaObject::invokeMethod(done->loop, "quit", Qt::QueuedConnection);
                done->condition.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(done->mutex);
        if (!done->loop) {
            done->condition.wait(lock, [&] { return done->done; });
            return;
        }
        // Painting and timers go on, clicks and keys wait.
        while (!done->done) {
            lock.unlock();
            loop->exec(QEventLoop::ExcludeUserInputEvents);
            lock.lock();
        }
        done->loop = nullptr;
    }

    // Waits in a local event loop until one of the signals or the time-out;
    // stopWaiting ends it at once.
    template<typename... Signals>
    void waitFor(int milliseconds, Signals... sources)
    {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        (QObject::connect(socket, sources, &loop, &QEventLoop::quit), ...);
        timer.start(milliseconds);
        currentWait = &loop;
        if (!owner.stopping)
            loop.exec();
        currentWait = nullptr;
    }

    // True once data waits in the socket. A connection that is closed can
    // never deliver, so that ends the wait at once.
    bool waitForData()
    {
        if (socket->bytesAvailable() > 0)
            return true;
        if (owner.stopping || socket->state() != QAbstractSocket::ConnectedState)
            return false;
        waitFor(owner.receiveMs.load(), &QIODevice::readyRead, &QAbstractSocket::disconnected);
        return socket->bytesAvailable() > 0;
    }

    KDSocket &owner;
    QTcpSocket *socket = nullptr;
    QObject *context = nullptr;
    QEventLoop *currentWait = nullptr; // used on this thread only
    QSemaphore ready;
};

void KDSocket::setDefaultTimeouts(const Timeouts &timeouts)
{
    std::lock_guard<std::mutex> lock(g_defaultsMutex);
    g_defaults = timeouts;
}

KDSocket::Timeouts KDSocket::defaultTimeouts()
{
    std::lock_guard<std::mutex> lock(g_defaultsMutex);
    return g_defaults;
}

KDSocket::KDSocket() : io(new Io(*this))
{
    setTimeouts(defaultTimeouts());
    io->start();
    io->ready.acquire();
}

KDSocket::~KDSocket()
{
    io->quit();
    io->wait();
}

void KDSocket::setTimeouts(const Timeouts &timeouts)
{
    connectMs = timeouts.connectMs;
    receiveMs = timeouts.receiveMs;
    readPauseMs = timeouts.readPauseMs;
}

KDSocket::Timeouts KDSocket::getTimeouts() const
{
    Timeouts timeouts;
    timeouts.connectMs = connectMs;
    timeouts.receiveMs = receiveMs;
    timeouts.readPauseMs = readPauseMs;
    return timeouts;
}

std::string KDSocket::socketErrorName(int error)
{
    if (error == -1)
        return "Unknown";
    if (error >= 0 && error < static_cast<int>(sizeof kErrorNames / sizeof kErrorNames[0]))
        return kErrorNames[error];
    return {};
}

void KDSocket::errorOccurred(QAbstractSocket::SocketError error)
{
    KDLogLine::warn() << "KDSocket::errorOccurred"
                      << " - " << socketErrorName(static_cast<int>(error));
}

void KDSocket::authenticationRequired()
{
    KDTraceScope trace("KDSocket::authenticationRequired");
}

bool KDSocket::isConnected() const
{
    return state.load() == QAbstractSocket::ConnectedState;
}

bool KDSocket::connect(const std::string &host, uint16_t port)
{
    bool connected = false;
    io->call([&] {
        KDTraceScope trace("KDSocket::connect");
        KDLogLine::debug() << "Connecting to " << host << ":" << static_cast<unsigned>(port)
                           << " server...";
        QTcpSocket *socket = io->socket;
        try {
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->abort();
            // The service is always on this machine: no name is resolved.
            const QHostAddress address = host == "localhost"
                                             ? QHostAddress(QHostAddress::LocalHost)
                                             : QHostAddress(QString::fromStdString(host));
            if (!address.isNull() && !stopping) {
                socket->connectToHost(address, port, QIODevice::ReadWrite);
                // Only "connected" or the timer ends the wait, so a refused
                // connection still takes the whole time-out.
                io->waitFor(connectMs.load(), &QAbstractSocket::connected);
            }
            if (socket->state() == QAbstractSocket::ConnectedState) {
                state = QAbstractSocket::ConnectedState;
                KDLogLine::info() << "Connected successful to " << host << ":"
                                  << static_cast<unsigned>(port);
                connected = true;
                return;
            }
            const int error = static_cast<int>(socket->error());
            const std::string text = socket->errorString().toStdString();
            // A late success must not open a connection nobody waits for.
            socket->abort();
            KDLogLine::fatal() << "Failed to connect to " << host << ":"
                               << static_cast<unsigned>(port) << " (" << error << ")";
            KDLogLine::fatal() << "  " << text;
        } catch (const std::exception &e) {
            KDLogLine::fatal() << "Exception: " << e.what();
        }
    });
    return connected;
}

namespace {

int64_t sendOn(QTcpSocket *socket, const std::vector<char> &bytes)
{
    KDTraceScope trace("KDSocket::send");
    try {
        KDLogLine::info() << "- Sending " << static_cast<unsigned long long>(bytes.size())
                          << " bytes from client...";
        int64_t written = -1;
        if (socket->isOpen() && socket->state() == QAbstractSocket::ConnectedState) {
            written = socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
            socket->flush();
        }
        KDLogLine::info() << "- " << static_cast<long long>(written) << " bytes sent";
        return written;
    } catch (const std::exception &e) {
        KDLogLine::fatal() << "Exception: " << e.what();
        return 0;
    }
}

} // namespace

int64_t KDSocket::send(const std::vector<char> &bytes)
{
    int64_t result = 0;
    io->call([&] { result = sendOn(io->socket, bytes); });
    return result;
}

namespace {

// How many bytes the next read takes. A read is one package of at most 1024
// bytes, but two messages that arrived close together sit in the socket side
// by side: a package that says it is a whole message by itself is read up to
// its size only, and once the message is complete a package of another
// message is left for the next receive instead of being dropped. False when
// there is nothing to read for this message.
bool nextPackageSize(QTcpSocket *socket, int64_t stamp, bool complete, qint64 &want)
{
    want = KDSocket::PackageSize;
    if (socket->bytesAvailable() <= 0)
        return false;
    const QByteArray head = socket->peek(KDSocketHeader::Size);
    KDSocketHeader header;
    if (KDSocketStructure::parseHeader(head.constData(), static_cast<uint32_t>(head.size()), header)
        != KDSocketStructure::PARSE_OK)
        return true; // read as it comes; the check below reports it
    if (complete && header.timeStamp != stamp)
        return false;
    if (header.totalPackage <= 1 && header.size >= KDSocketHeader::Size
        && header.size <= static_cast<uint32_t>(KDSocket::PackageSize))
        want = header.size;
    return true;
}

} // namespace

int64_t KDSocket::receive(std::vector<char> &out)
{
    int64_t result = 0;
    io->call([&] {
        KDTraceScope trace("KDSocket::receive");
        out.clear();
        try {
            QTcpSocket *socket = io->socket;
            uint32_t count = 0;
            uint32_t expected = 0;
            int64_t stamp = 0;
            char package[PackageSize];
            for (;;) {
                if (!io->waitForData()) {
                    KDLogLine::debug() << "Timeout. Received nothing.";
                    return;
                }
                KDLogLine::info() << "Received data";
                for (;;) {
                    const int pause = readPauseMs.load();
                    if (pause > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                    const bool complete = count > 0 && count >= expected;
                    qint64 want = 0;
                    if (!nextPackageSize(socket, stamp, complete, want))
                        break; // the next message stays for the next receive
                    const qint64 n = socket->read(package, want);
                    if (n <= 0)
                        break;
                    KDLogLine::info() << "Read " << static_cast<long long>(n) << "bytes";
                    KDSocketHeader header;
                    if (KDSocketStructure::parseHeader(package, static_cast<uint32_t>(n), header)
                        != KDSocketStructure::PARSE_OK) {
                        KDLogLine::fatal() << "Can not parse header";
                        return;
                    }
                    KDLogLine::debug()
                        << "  timeStamp: " << static_cast<long long>(header.timeStamp);
                    KDLogLine::debug() << "  totalPackage: " << header.totalPackage;
                    KDLogLine::debug() << "  sequenceNo: " << header.sequenceNo;
                    KDLogLine::debug() << "  type: " << header.type;
                    KDLogLine::debug() << "  size: " << static_cast<long long>(n);
                    if (stamp == 0) {
                        stamp = header.timeStamp;
                    } else if (header.timeStamp != stamp) {
                        KDLogLine::warn() << "Wrong time stamp. Skip this package";
                        continue;
                    }
                    if (expected == 0)
                        expected = header.totalPackage;
                    ++count;
                    KDLogLine::debug() << "Package #" << count;
                    if (out.empty()) {
                        out.insert(out.end(), package, package + KDSocketHeader::Size);
                        KDLogLine::info()
                            << "Data size: " << static_cast<unsigned long long>(out.size());
                    }
                    out.insert(out.end(), package + KDSocketHeader::Size, package + n);
                    KDLogLine::info()
                        << "Data size: " << static_cast<unsigned long long>(out.size());
                }
                if (count >= expected)
                    break;
            }
            KDLogLine::info() << "Package total size: "
                              << static_cast<unsigned long long>(out.size());
            // Only the magic: the payload may carry a password (broadcast 415).
            std::string shown;
            for (size_t i = 0; i < out.size() && i < 8 && out[i] != 0; ++i)
                shown += out[i];
            KDLogLine::info() << "Data: " << shown;
            result = static_cast<int64_t>(out.size());
        } catch (const std::exception &e) {
            KDLogLine::fatal() << "Exception: " << e.what();
            result = 0;
        }
    });
    return result;
}

int64_t KDSocket::exchange(const std::vector<char> &request, std::vector<char> &reply,
                           int64_t &sent)
{
    sent = 0;
    int64_t received = 0;
    io->call([&] {
        QTcpSocket *socket = io->socket;
        // Let the socket take in whatever has arrived, then drop it: a reply
        // that came after its exchange gave up must not answer this request.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const qint64 stale = socket->bytesAvailable();
        if (stale > 0) {
            socket->readAll();
            KDLogLine::warn() << "Discarded " << static_cast<long long>(stale)
                              << " bytes received before the request";
        }
        sent = sendOn(socket, request);
        if (sent < 0 || static_cast<uint64_t>(sent) < request.size())
            return;
        received = receive(reply);
    });
    return received;
}

void KDSocket::refreshState()
{
    io->call([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

void KDSocket::stopWaiting()
{
    stopping = true;
    // The close below is only posted to the socket's thread (which may be
    // busy, or gone at program exit); callers asking right after a shutdown
    // must already see the connection as closed.
    state = QAbstractSocket::UnconnectedState;
    Io *thread = io.get();
    QMetaObject::invokeMethod(
        io->context,
        [thread]() {
            if (thread->currentWait)
                thread->currentWait->quit();
            if (thread->socket)
                thread->socket->abort();
        },
        Qt::QueuedConnection);
}
