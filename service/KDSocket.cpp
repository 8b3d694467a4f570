#include "KDSocket.h"

#include "KDLogLine.h"
#include "KDSocketHeader.h"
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

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>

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

using Clock = std::chrono::steady_clock;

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
    // stopWaiting ends it at once. The timer is precise: a coarse one may end
    // a 5000 ms wait a quarter of a second early.
    template<typename... Signals>
    void waitFor(int milliseconds, Signals... sources)
    {
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        (QObject::connect(socket, sources, &loop, &QEventLoop::quit), ...);
        timer.start(milliseconds);
        currentWait = &loop;
        if (!owner.stopping)
            loop.exec();
        currentWait = nullptr;
    }

    enum class Wait { Data, Timeout, Cap };
    // Data once more than `had` bytes wait in the socket; Timeout when none
    // came within waitMs or the connection closed (it can never deliver more,
    // so that ends the wait at once); Cap when the receive's overall limit
    // came first.
    Wait waitForMore(qint64 had, int waitMs, Clock::time_point cap)
    {
        const Clock::time_point own = Clock::now() + std::chrono::milliseconds(waitMs);
        const Clock::time_point deadline = std::min(own, cap);
        for (;;) {
            if (socket->bytesAvailable() > had)
                return Wait::Data;
            if (owner.stopping || socket->state() != QAbstractSocket::ConnectedState)
                return Wait::Timeout;
            const auto left
                = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return cap < own ? Wait::Cap : Wait::Timeout;
            waitFor(static_cast<int>(left), &QIODevice::readyRead, &QAbstractSocket::disconnected);
        }
    }

    // Closes the connection after a message or an exchange was left
    // unfinished: what is still to come of it could only be misread.
    void closeAfterIncomplete(const char *what)
    {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            return;
        KDLogLine::warn() << "Closing the connection: " << what;
        socket->abort();
    }

    enum class Read { Message, Nothing, Broken };
    Read readMessage(std::vector<char> &out);

    KDSocket &owner;
    QTcpSocket *socket = nullptr;
    QObject *context = nullptr;
    QEventLoop *currentWait = nullptr; // used on this thread only
    // Whether the last readMessage gave up waiting on a connection still up.
    bool lastReadTimedOut = false;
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
    cyclePauseMs = timeouts.cyclePauseMs;
}

KDSocket::Timeouts KDSocket::getTimeouts() const
{
    Timeouts timeouts;
    timeouts.connectMs = connectMs;
    timeouts.receiveMs = receiveMs;
    timeouts.cyclePauseMs = cyclePauseMs;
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

bool KDSocket::connect(const std::string &host, uint16_t port,
                       const std::function<bool(intptr_t)> &peerCheck)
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
                // A refused connection ends the wait at once: holding the
                // caller for the whole time-out only freezes the interface
                // while the service is down. Pacing the retries is the
                // callers' business.
                const auto pending = socket->state();
                if (pending == QAbstractSocket::HostLookupState
                    || pending == QAbstractSocket::ConnectingState)
                    io->waitFor(connectMs.load(), &QAbstractSocket::connected,
                                &QAbstractSocket::errorOccurred);
            }
            if (socket->state() == QAbstractSocket::ConnectedState && peerCheck
                && !peerCheck(intptr_t(socket->socketDescriptor()))) {
                // The check wrote why; the state never says connected.
                socket->abort();
                return;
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

void KDSocket::pauseBeforeNextConnect()
{
    io->call([this] {
        if (!stopping)
            io->waitFor(connectMs.load());
    });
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

constexpr uint32_t kHeaderSize = KDSocketHeader::Size;
constexpr uint32_t kChunk = KDSocket::PackageSize - kHeaderSize;
// No reply or broadcast may hold a receive longer than this, however many
// packages it announces.
constexpr int64_t kLongestReceiveMs = 60000;

// What the bytes waiting in the socket hold for the message being read.
enum class Next {
    Take,     // a whole package of `want` bytes
    More,     // the next package is not all there yet, or its end is not known yet
    Done,     // the message is complete; what follows is another's
    Bad,      // not a package: `want` bytes are read and reported
    Oversize, // a package of this message announces more than the cap
};

struct Progress
{
    uint32_t count = 0;
    uint32_t expected = 0;
    int64_t stamp = 0;
    uint32_t size = 0;    // the whole message's length, from its first package
    uint64_t payload = 0; // payload bytes of this message taken so far

    uint32_t packagesExpected() const { return std::max<uint32_t>(expected, 1); }
    bool complete() const
    {
        return count > 0 && count >= packagesExpected() && kHeaderSize + payload >= size;
    }
    // How many packages the message needs at least, by its count and by its
    // size; before its first package is in, one.
    uint64_t packagesForCap() const
    {
        if (count == 0)
            return 1;
        const uint64_t bySize = size > kHeaderSize ? (size - kHeaderSize + kChunk - 1) / kChunk : 1;
        return std::max<uint64_t>(packagesExpected(), bySize);
    }
};

enum class Candidate { No, Yes, Pending };

// Whether a header starts at `at`, whatever its message: Pending when the
// bytes there begin like one but stop before it is whole.
Candidate headerAt(const QByteArray &bytes, int at)
{
    static const char magic[] = "KDSOCKET";
    const int have = bytes.size() - at;
    if (std::memcmp(bytes.constData() + at, magic, size_t(std::min(have, 8))) != 0)
        return Candidate::No;
    if (have < int(kHeaderSize))
        return Candidate::Pending;
    KDSocketHeader header;
    return KDSocketStructure::parseHeader(bytes.constData() + at, kHeaderSize, header)
                   == KDSocketStructure::PARSE_OK
               ? Candidate::Yes
               : Candidate::No;
}

// Where the package at the front of the socket ends. A header's size is the
// whole message's length, never the package's: a package ends at 1024 bytes,
// at the end of the message's payload, or where the next header begins,
// whichever comes first. A header of another message ends a package of ours
// as well, however short that package is, so that foreign package can be
// dropped whole instead of being read as our payload. What keeps payload from
// ending a package by chance: a boundary needs the 8 magic bytes followed by
// a check text that matches the header's digits, 152 bytes in all; the texts
// our messages carry are UTF-16 and the rest is binary, where that sequence
// does not occur by accident. A payload crafted to hold one can only make its
// own message unreadable (the receive fails), never be taken as a reply.
Next nextPackage(QTcpSocket *socket, const Progress &progress, qint64 &want)
{
    if (progress.complete())
        return Next::Done;
    const qint64 available = socket->bytesAvailable();
    want = std::min<qint64>(available, KDSocket::PackageSize);
    if (available < qint64(kHeaderSize)) {
        if (available == 0)
            return Next::More;
        // A header cut in two: wait for the rest unless it cannot be one.
        const QByteArray head = socket->peek(8);
        return QByteArray("KDSOCKET").startsWith(head) ? Next::More : Next::Bad;
    }
    // The package and, at most, the whole of a header that begins inside it.
    const QByteArray bytes = socket->peek(KDSocket::PackageSize + kHeaderSize);
    KDSocketHeader header;
    if (KDSocketStructure::parseHeader(bytes.constData(), kHeaderSize, header)
        != KDSocketStructure::PARSE_OK)
        return Next::Bad;
    const bool ours = progress.count == 0 || header.timeStamp == progress.stamp;
    qint64 end = KDSocket::PackageSize;
    // A package that may be the message's last needs no next header to end it,
    // so its last bytes are not held back for looking like the start of one.
    bool mayBeLast = false;
    if (ours) {
        if (header.size > KDSocket::MaxMessageSize || header.totalPackage > KDSocket::MaxPackages)
            return Next::Oversize;
        const uint32_t size = progress.count == 0 ? header.size : progress.size;
        if (size < kHeaderSize)
            return Next::Bad;
        const uint64_t payload = size - kHeaderSize;
        const uint64_t left = payload > progress.payload ? payload - progress.payload : 0;
        end = qint64(kHeaderSize + std::min<uint64_t>(left, kChunk));
        const uint32_t expected = progress.expected ? progress.expected : header.totalPackage;
        mayBeLast = progress.count + 1 >= std::max<uint32_t>(expected, 1);
    } else if (header.size >= kHeaderSize && header.size < uint32_t(end)) {
        end = header.size; // another message's, taken as a whole one to drop
    }
    for (int at = int(kHeaderSize); at < end && at < bytes.size(); ++at) {
        if (bytes[at] != 'K')
            continue;
        const Candidate found = headerAt(bytes, at);
        if (found == Candidate::Yes) {
            end = at;
            break;
        }
        if (found == Candidate::Pending && !mayBeLast)
            return Next::More;
    }
    want = end;
    return available >= end ? Next::Take : Next::More;
}

} // namespace

KDSocket::Io::Read KDSocket::Io::readMessage(std::vector<char> &out)
{
    KDTraceScope trace("KDSocket::receive");
    out.clear();
    lastReadTimedOut = false;
    const int waitMs = owner.receiveMs.load();
    const Clock::time_point start = Clock::now();
    Progress progress;
    // A peer that keeps each wait short could still stretch a message without
    // end: the whole receive gets one wait per package it needs and one more.
    const auto cap = [&] {
        const int64_t ms
            = std::min<int64_t>(kLongestReceiveMs, int64_t(std::max(waitMs, 0))
                                                       * int64_t(progress.packagesForCap() + 1));
        return start + std::chrono::milliseconds(ms);
    };
    char package[PackageSize];
    if (socket->bytesAvailable() > 0)
        KDLogLine::info() << "Received data";
    for (;;) {
        qint64 want = 0;
        const Next next = nextPackage(socket, progress, want);
        if (next == Next::Done)
            break;
        if (next == Next::Oversize) {
            KDLogLine::fatal() << "Message over " << MaxMessageSize << " bytes: dropped";
            return Read::Broken;
        }
        if (next == Next::More) {
            const qint64 had = socket->bytesAvailable();
            const Wait waited = waitForMore(had, waitMs, cap());
            if (waited == Wait::Data) {
                KDLogLine::info() << "Received data";
                continue;
            }
            lastReadTimedOut
                = !owner.stopping && socket->state() == QAbstractSocket::ConnectedState;
            if (waited == Wait::Cap) {
                KDLogLine::warn() << "Receive cut after "
                                  << static_cast<long long>(
                                         std::chrono::duration_cast<std::chrono::milliseconds>(
                                             Clock::now() - start)
                                             .count())
                                  << " ms: the message was still incomplete";
                return Read::Broken;
            }
            if (had > 0 && had < qint64(kHeaderSize)) {
                // What came of the header is all that will: report it as such.
                const qint64 n = socket->read(package, had);
                KDLogLine::info() << "Read " << static_cast<long long>(n) << "bytes";
                KDLogLine::fatal() << "Can not parse header";
                return Read::Broken;
            }
            KDLogLine::debug() << "Timeout. Received nothing.";
            return had == 0 && progress.count == 0 ? Read::Nothing : Read::Broken;
        }
        const qint64 n = socket->read(package, want);
        if (n <= 0)
            return Read::Broken;
        KDLogLine::info() << "Read " << static_cast<long long>(n) << "bytes";
        KDSocketHeader header;
        if (next == Next::Bad
            || KDSocketStructure::parseHeader(package, static_cast<uint32_t>(n), header)
                   != KDSocketStructure::PARSE_OK) {
            KDLogLine::fatal() << "Can not parse header";
            return Read::Broken;
        }
        KDLogLine::debug() << "  timeStamp: " << static_cast<long long>(header.timeStamp);
        KDLogLine::debug() << "  totalPackage: " << header.totalPackage;
        KDLogLine::debug() << "  sequenceNo: " << header.sequenceNo;
        KDLogLine::debug() << "  type: " << header.type;
        KDLogLine::debug() << "  size: " << static_cast<long long>(n);
        if (progress.count == 0) {
            progress.stamp = header.timeStamp;
            progress.size = header.size;
        } else if (header.timeStamp != progress.stamp) {
            KDLogLine::warn() << "Wrong time stamp. Skip this package";
            continue;
        }
        if (progress.expected == 0)
            progress.expected = header.totalPackage;
        ++progress.count;
        KDLogLine::debug() << "Package #" << progress.count;
        if (out.empty()) {
            out.insert(out.end(), package, package + kHeaderSize);
            KDLogLine::info() << "Data size: " << static_cast<unsigned long long>(out.size());
        }
        if (out.size() + uint64_t(n - qint64(kHeaderSize)) > MaxMessageSize) {
            KDLogLine::fatal() << "Message over " << MaxMessageSize << " bytes: dropped";
            return Read::Broken;
        }
        out.insert(out.end(), package + kHeaderSize, package + n);
        progress.payload += uint64_t(n) - kHeaderSize;
        KDLogLine::info() << "Data size: " << static_cast<unsigned long long>(out.size());
    }
    KDLogLine::info() << "Package total size: " << static_cast<unsigned long long>(out.size());
    // Only the magic: the payload may carry a password (broadcast 415).
    std::string shown;
    for (size_t i = 0; i < out.size() && i < 8 && out[i] != 0; ++i)
        shown += out[i];
    KDLogLine::info() << "Data: " << shown;
    return Read::Message;
}

int64_t KDSocket::receive(std::vector<char> &out)
{
    int64_t result = 0;
    io->call([&] {
        try {
            const Io::Read read = io->readMessage(out);
            if (read == Io::Read::Message)
                result = static_cast<int64_t>(out.size());
            else if (read == Io::Read::Broken)
                io->closeAfterIncomplete("the message was left unfinished");
        } catch (const std::exception &e) {
            KDLogLine::fatal() << "Exception: " << e.what();
            io->closeAfterIncomplete("the message was left unfinished");
            result = 0;
        }
    });
    return result;
}

int64_t KDSocket::exchange(const std::vector<char> &request, std::vector<char> &reply,
                           int64_t &sent, const std::function<void()> &checkConnection,
                           bool *timedOut)
{
    sent = 0;
    if (timedOut)
        *timedOut = false;
    int64_t received = 0;
    io->call([&] {
        QTcpSocket *socket = io->socket;
        // Let the socket take in whatever has arrived (a close by the service
        // included), then drop it: a request is answered only by its reply.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (checkConnection)
            checkConnection();
        const qint64 stale = socket->bytesAvailable();
        if (stale > 0) {
            socket->readAll();
            KDLogLine::warn() << "Discarded " << static_cast<long long>(stale)
                              << " bytes received before the request";
        }
        sent = sendOn(socket, request);
        if (sent < 0 || static_cast<uint64_t>(sent) < request.size()) {
            if (sent > 0)
                io->closeAfterIncomplete("the request was cut short");
            return;
        }
        try {
            if (io->readMessage(reply) == Io::Read::Message) {
                received = static_cast<int64_t>(reply.size());
                return;
            }
            if (timedOut)
                *timedOut = io->lastReadTimedOut;
        } catch (const std::exception &e) {
            KDLogLine::fatal() << "Exception: " << e.what();
        }
        io->closeAfterIncomplete("no whole reply");
    });
    return received;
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
