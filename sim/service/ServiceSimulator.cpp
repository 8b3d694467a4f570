/*
 * Plays the filtering service on two loopback TCP ports, one for requests and replies, one for
 * broadcasts. start gives SimCore its own thread, opens both ports there, writes the port files
 * and then publishes the running state; stop closes the sockets, ends the thread and publishes the
 * stopped state. Request bytes are cut into messages, queued per connection and answered one at a
 * time, with injected faults applied before the reply is split into packages. Broadcasts share one
 * paced queue. Sockets, timers and queues belong to the simulator's thread; a mutex guards the
 * handler, the faults and the last request.
 */
#include "ServiceSimulator.h"

#include "KDBroadcast.h"
#include "KDReplyTrueFalse.h"
#include "KDSocketHeader.h"
#include "KDSocketStructure.h"
#include "KDWinRegistry.h"
#include "KdPlatform.h"
#include "KdServiceControl.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kdsim {

namespace {

constexpr int kPackageSize = 1024;
constexpr int kChunkSize = kPackageSize - int(KDSocketHeader::Size);
const QString kServiceName = QStringLiteral("rador");

// Little-endian: the bytes 2C 01 00 00 give 0x12C, which is 300. The caller makes sure that four
// bytes exist at the offset. The cast through uint8_t keeps a byte of 0x80 or more from
// sign-extending into the higher bits where char is signed.
uint32_t readU32(const QByteArray &bytes, int offset)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
    return value;
}

// Overwrites `width` bytes in place, low byte first: 513 in four bytes becomes 01 02 00 00.
void writeLE(QByteArray &bytes, int offset, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[offset + i] = char(uint8_t(value >> (8 * i)));
}

// New random digits and their check text in a package's header.
void freshCheck(QByteArray &package)
{
    char digits[9] = {};
    for (int i = 0; i < 8; ++i)
        digits[i] = char('0' + QRandomGenerator::global()->bounded(10));
    const std::string check = KD::headerCheckText(std::string(digits, 8));
    for (int i = 0; i < int(KDSocketHeader::DigitsSize); ++i)
        package[128 + i] = digits[i];
    // At most ten characters of the check text are copied and the rest of the field is zeroed, so
    // nothing of the former text stays behind.
    for (int i = 0; i < int(KDSocketHeader::CheckSize); ++i)
        package[137 + i] = i < int(check.size()) && i < 10 ? check[size_t(i)] : '\0';
}

// The check text no longer matches the digits.
void spoilCheck(QByteArray &package)
{
    // A '1' becomes '2' and anything else becomes '1', so the character differs whatever it was.
    const char first = package[137];
    package[137] = first == '1' ? '2' : '1';
}

// One request client. Timers hold it by shared_ptr, so it can outlive its entry in `connections`;
// the socket is a QPointer and turns null once the socket is deleted.
struct Connection
{
    int id = 0;
    QPointer<QTcpSocket> socket;
    // Received bytes that do not yet make a whole message.
    QByteArray buffer;
    std::deque<QByteArray> pending;
    // Set from taking a request until its answer is finished. processNext starts nothing
    // meanwhile, which keeps replies in the order of the requests.
    bool busy = false;
};

} // namespace

// The part that lives on the simulator's thread. Servers, sockets and timers are made its
// children, so they share its thread and shutdown can delete them in one sweep.
class SimCore : public QObject
{
public:
    explicit SimCore(const ServiceSimulator::Options &options) : options(options) {}

    // Runs the function on the simulator's thread and waits for it.
    void onThread(const std::function<void()> &function)
    {
        // A blocking call from the simulator's own thread would wait for itself, and one to a
        // thread that is not running would find nobody to serve it; both cases run the function
        // directly.
        if (QThread::currentThread() == &thread || !thread.isRunning()) {
            function();
            return;
        }
        // The caller is held until the function has run, so the function may capture the caller's
        // locals by reference.
        QMetaObject::invokeMethod(this, function, Qt::BlockingQueuedConnection);
    }
    // Returns before the function has run, so whatever it captures must be held by value or
    // outlive the call.
    void post(const std::function<void()> &function)
    {
        QMetaObject::invokeMethod(this, function, Qt::QueuedConnection);
    }

    // Has to run on the simulator's thread, because Qt wants a child created in its parent's
    // thread. On false, whatever was created is left for shutdown to delete.
    bool listen()
    {
        requestServer = new QTcpServer(this);
        broadcastServer = new QTcpServer(this);
        if (!requestServer->listen(QHostAddress::LocalHost, options.requestPort)
            || !broadcastServer->listen(QHostAddress::LocalHost, options.broadcastPort))
            return false;
        // Read back from the servers, since asking for port 0 lets the system choose a free one.
        requestPortValue = requestServer->serverPort();
        broadcastPortValue = broadcastServer->serverPort();
        QObject::connect(requestServer, &QTcpServer::newConnection, this,
                         [this] { acceptRequestClients(); });
        QObject::connect(broadcastServer, &QTcpServer::newConnection, this,
                         [this] { acceptBroadcastClients(); });
        broadcastTimer = new QTimer(this);
        broadcastTimer->setSingleShot(true);
        QObject::connect(broadcastTimer, &QTimer::timeout, this, [this] { pumpBroadcasts(); });
        clock.start();
        return true;
    }

    // Leaves the object ready for another listen. The request and violation totals, the last stamp
    // and the last connection id are not reset, so they run on across a restart.
    void shutdown()
    {
        // Aborting emits "disconnected" at once, whose handlers edit these
        // containers: walk copies.
        const auto openConnections = std::move(connections);
        connections.clear();
        for (const auto &entry : openConnections) {
            if (entry.second->socket)
                entry.second->socket->abort();
        }
        const auto clients = std::move(broadcastClients);
        broadcastClients.clear();
        for (const QPointer<QTcpSocket> &client : clients) {
            if (client)
                client->abort();
        }
        broadcastClientTotal = 0;
        requestClientTotal = 0;
        // Deleting the children ends their timers and pending replies.
        const QObjectList children = this->children();
        // Deleting a child takes it out of the live list, so the loop walks a copy.
        for (QObject *child : children)
            delete child;
        requestServer = nullptr;
        broadcastServer = nullptr;
        broadcastTimer = nullptr;
        runningTimer = nullptr;
        broadcastQueue.clear();
        // The pacing is measured on a clock that the next start restarts: a
        // schedule left from this run would hold back the next run's first
        // broadcast by as long as this run lasted.
        hasSentBroadcast = false;
        nextBroadcastAt = 0;
    }

    // ---- requests

    void acceptRequestClients()
    {
        while (QTcpSocket *socket = requestServer->nextPendingConnection()) {
            socket->setParent(this);
            // Turns off Nagle's algorithm, so a small package is not held back to be joined with
            // the next one.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            auto connection = std::make_shared<Connection>();
            connection->id = ++lastConnectionId;
            connection->socket = socket;
            connections[connection->id] = connection;
            ++requestClientTotal;
            // The callbacks keep the id and look the connection up again, so one that fires after
            // the entry has gone finds nothing and returns.
            const int id = connection->id;
            QObject::connect(socket, &QIODevice::readyRead, this, [this, id] { readRequests(id); });
            QObject::connect(socket, &QAbstractSocket::disconnected, this, [this, id] {
                auto found = connections.find(id);
                if (found == connections.end())
                    return;
                // The socket is still emitting its signal here, so it is deleted later from the
                // event loop.
                if (found->second->socket)
                    found->second->socket->deleteLater();
                connections.erase(found);
                --requestClientTotal;
            });
        }
    }

    // Closes after sending: disconnectFromHost lets written bytes go out first, where the abort in
    // shutdown discards them. The map entry is removed by the "disconnected" handler, possibly
    // before this returns.
    void dropConnection(const std::shared_ptr<Connection> &connection)
    {
        if (connection->socket) {
            connection->socket->flush();
            connection->socket->disconnectFromHost();
        }
    }

    // Cuts the byte stream into messages by the size in each header, as TCP may join or divide
    // them. With 500 bytes holding messages of 156 and 200, two requests are queued and the last
    // 144 bytes, fewer than a header, wait for the next read.
    void readRequests(int id)
    {
        auto found = connections.find(id);
        if (found == connections.end())
            return;
        std::shared_ptr<Connection> connection = found->second;
        if (!connection->socket)
            return;
        connection->buffer += connection->socket->readAll();
        QByteArray &buffer = connection->buffer;
        while (buffer.size() >= int(KDSocketHeader::Size)) {
            KDSocketHeader header;
            const int parsed = KDSocketStructure::parseHeader(buffer.constData(),
                                                              uint32_t(buffer.size()), header);
            const uint32_t size = parsed == 0 ? header.size : 0;
            // The lower bound keeps the loop moving, since a size of 0 would remove nothing and
            // repeat forever. The upper bound keeps a huge size from making the buffer grow while
            // it waits for the rest.
            if (parsed != 0 || size < KDSocketHeader::Size
                || size > uint32_t(ServiceSimulator::MaxRequestSize)) {
                // The stream has lost its framing: nothing after this can be trusted.
                ++violationTotal;
                buffer.clear();
                dropConnection(connection);
                return;
            }
            if (uint32_t(buffer.size()) < size)
                break;
            QByteArray request = buffer.left(int(size));
            buffer.remove(0, int(size));
            {
                std::lock_guard<std::mutex> lock(mutex);
                last = request;
            }
            // Counted after `last` is stored, so a caller whose waitForRequests succeeds can read
            // that request, or a newer one, with lastRequest.
            ++requestTotal;
            connection->pending.push_back(request);
        }
        processNext(connection);
    }

    // Takes the first fault, in the order added, whose code is 0 (any request) or equal to this
    // one. A positive count is used up: with 2, the first match leaves 1 and the second removes
    // the fault. A count of 0 or less stays until clearFaults.
    bool takeFault(int code, ServiceSimulator::Fault &out)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (it->code != 0 && it->code != code)
                continue;
            out = *it;
            if (it->count > 0 && --it->count == 0)
                faults.erase(it);
            return true;
        }
        return false;
    }

    // Starts the oldest waiting request unless one is in progress or the client is no longer
    // connected. The answer is worked out now, but sent from a timer, whose `finish` calls this
    // again for the next request.
    void processNext(const std::shared_ptr<Connection> &connection)
    {
        if (connection->busy || connection->pending.empty() || !connection->socket
            || connection->socket->state() != QAbstractSocket::ConnectedState)
            return;
        const QByteArray request = connection->pending.front();
        connection->pending.pop_front();
        // The message type sits at offset 28; readRequests queues nothing shorter than a header,
        // so the four bytes exist.
        const int code = int(readU32(request, 28));

        // Copied so that the handler runs without the lock: it can then call methods such as
        // addFault or lastRequest, which take the same mutex.
        RequestHandler answerWith;
        {
            std::lock_guard<std::mutex> lock(mutex);
            answerWith = handler;
        }
        SimAnswer answer = answerWith ? answerWith(request, connection->id)
                                      : ServiceSimulator::defaultAnswer(request, connection->id);
        if (answer.violation)
            ++violationTotal;

        ServiceSimulator::Fault fault;
        // Looked up after the handler has run, so a fault that the handler adds can already apply
        // to this request.
        const bool faulty = takeFault(code, fault);
        if (faulty && fault.noReply)
            answer.hasReply = false;
        if (faulty && fault.closeConnection)
            answer.closeConnection = true;
        // A fault's delay of 0 or more replaces the answer's own; a negative one leaves it.
        const int delay = faulty && fault.delayMs >= 0 ? fault.delayMs : answer.delayMs;

        connection->busy = true;
        after(delay, [this, connection, answer, fault, faulty] {
            // Ends every path below. Broadcasts are scheduled here, after the reply has been
            // written, and their delays count from this moment.
            const auto finish = [this, connection, answer] {
                connection->busy = false;
                for (const SimBroadcast &broadcast : answer.broadcasts) {
                    const QByteArray message = broadcast.message;
                    after(broadcast.delayMs, [this, message] { enqueueBroadcast(message); });
                }
                processNext(connection);
            };
            // A client that has gone still gets the broadcasts its request
            // asked for (a setup program or a second copy does not wait).
            if (!connection->socket) {
                finish();
                return;
            }
            // Closing comes before raw bytes, and raw bytes before the check for a reply: a fault
            // with both `noReply` and `raw` still sends its raw bytes.
            if (answer.closeConnection) {
                dropConnection(connection);
                finish();
                return;
            }
            if (faulty && !fault.raw.isEmpty()) {
                writePackages(connection->socket, {fault.raw}, 0, finish);
                return;
            }
            // A reply too short to hold a header counts as no reply, since the steps below write
            // into the header.
            if (!answer.hasReply || answer.reply.size() < int(KDSocketHeader::Size)) {
                finish();
                return;
            }
            QByteArray reply = answer.reply;
            // Changed before the split, so that each package copies the new type.
            if (faulty && fault.replyType != 0)
                writeLE(reply, 28, uint32_t(fault.replyType), 4);
            // The split comes before the check text is spoiled, because split gives each package
            // of a divided message fresh digits and would undo it.
            std::vector<QByteArray> packages = split(reply, faulty ? fault.packages : 0);
            if (faulty && fault.badCheckText)
                spoilCheck(packages.front());
            // Puts a package of another message right after the first one. Its timestamp is
            // shifted by 7919, so it does not match the reply's, while its index and count are
            // those of the first package.
            if (faulty && fault.foreignPackage) {
                QByteArray foreign = packages.front().left(int(KDSocketHeader::Size));
                const int64_t stamp
                    = int64_t(readU32(foreign, 8)) | (int64_t(readU32(foreign, 12)) << 32);
                writeLE(foreign, 8, uint64_t(stamp + 7919), 8);
                // A whole message of one full package: its size is its own.
                foreign += QByteArray(kChunkSize, char(0xEE));
                writeLE(foreign, 24, uint32_t(foreign.size()), 4);
                // The header was copied from the first package, whose check text may just have
                // been spoiled; new digits make the foreign one valid on its own.
                freshCheck(foreign);
                packages.insert(packages.begin() + 1, foreign);
            }
            writePackages(connection->socket, packages, faulty ? fault.packagePauseMs : 0, finish);
        });
    }

    // A message of more than one package: 872-byte payload chunks (each
    // non-final package exactly 1024 bytes) unless a fault asks for `forced`
    // packages; every package carries the message's header with its own
    // digits, the package count and its index.
    static std::vector<QByteArray> split(const QByteArray &message, int forced)
    {
        const int headerSize = int(KDSocketHeader::Size);
        const int payload = message.size() - headerSize;
        // A message that fits goes out unchanged, with the index, count and digits its builder
        // gave it.
        if (message.size() <= kPackageSize && forced <= 1)
            return {message};
        int chunk = kChunkSize;
        // Rounded up, so 10 payload bytes forced into 4 packages give chunks of 3, 3, 3 and 1.
        // `forced` is a wish: 4 bytes in 3 packages give chunks of 2 and so only two packages, and
        // 5000 bytes in 2 are held to 872 a chunk and give six.
        if (forced > 1)
            chunk = std::max(1, std::min(kChunkSize, (payload + forced - 1) / forced));
        // A message of 2152 bytes has 2000 of payload: (2000 + 871) / 872 is 3, for chunks of 872,
        // 872 and 256. An empty payload still gives one package, which callers rely on when they
        // take the front.
        const int count = std::max(1, (payload + chunk - 1) / chunk);
        std::vector<QByteArray> packages;
        for (int i = 0; i < count; ++i) {
            QByteArray package = message.left(headerSize);
            writeLE(package, 16, uint32_t(i), 4);
            writeLE(package, 20, uint32_t(count), 4);
            freshCheck(package);
            package += message.mid(headerSize + i * chunk, chunk);
            packages.push_back(package);
        }
        return packages;
    }

    // Runs the function after `ms` on this thread; the timer is a child, so
    // shutting down cancels it.
    void after(int ms, const std::function<void()> &function)
    {
        QTimer *timer = new QTimer(this);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, this, [timer, function] {
            // The timer is emitting its own signal, so it may only be deleted once control is back
            // in the event loop.
            timer->deleteLater();
            function();
        });
        // Even a delay of 0 runs from the event loop and not inside this call, so a long queue of
        // requests does not make processNext recurse.
        timer->start(std::max(0, ms));
    }

    // One write and flush per package, `pauseMs` apart; `done` after the last.
    void writePackages(const QPointer<QTcpSocket> &socket, const std::vector<QByteArray> &packages,
                       int pauseMs, const std::function<void()> &done)
    {
        // Checked at each write, because the client may leave between two paced packages; the
        // remaining ones are then dropped.
        const auto write = [socket](const QByteArray &package) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState) {
                socket->write(package);
                socket->flush();
            }
        };
        // Without a pause everything is written, and `done` called, before this returns.
        if (pauseMs <= 0) {
            for (const QByteArray &package : packages)
                write(package);
            done();
            return;
        }
        write(packages.front());
        for (size_t i = 1; i < packages.size(); ++i) {
            const QByteArray package = packages[i];
            // Each delay counts from now, not from the previous package: three packages with a
            // pause of 50 go out at 0, 50 and 100 ms.
            after(int(i) * pauseMs, [write, package] { write(package); });
        }
        after(int(packages.size() - 1) * pauseMs, done);
    }

    // ---- broadcasts

    void acceptBroadcastClients()
    {
        while (QTcpSocket *socket = broadcastServer->nextPendingConnection()) {
            socket->setParent(this);
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            broadcastClients.push_back(socket);
            ++broadcastClientTotal;
            // The channel is one-way; whatever a client writes is dropped.
            QObject::connect(socket, &QIODevice::readyRead, socket,
                             [socket] { socket->readAll(); });
            QObject::connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
                for (auto it = broadcastClients.begin(); it != broadcastClients.end(); ++it) {
                    if (*it == socket) {
                        broadcastClients.erase(it);
                        --broadcastClientTotal;
                        break;
                    }
                }
                socket->deleteLater();
            });
        }
    }

    // Runs on the simulator's thread. Messages without a full header are ignored, since the
    // timestamp is written into it later.
    void enqueueBroadcast(const QByteArray &message)
    {
        if (message.size() < int(KDSocketHeader::Size))
            return;
        broadcastQueue.push_back(message);
        pumpBroadcasts();
    }

    // Sends queued broadcasts in order, keeping BroadcastSpacingMs between them. A running timer
    // means a wait is already under way, and its timeout calls this again; after shutdown there is
    // no timer and nothing is sent.
    void pumpBroadcasts()
    {
        if (!broadcastTimer || broadcastTimer->isActive())
            return;
        while (!broadcastQueue.empty()) {
            const qint64 now = clock.elapsed();
            // If the clock reads 100 and the next broadcast is due at 130, the timer is set for 30
            // ms and the message stays at the front of the queue.
            if (hasSentBroadcast && now < nextBroadcastAt) {
                broadcastTimer->start(int(nextBroadcastAt - now));
                return;
            }
            QByteArray message = broadcastQueue.front();
            broadcastQueue.pop_front();
            int64_t stamp = QDateTime::currentMSecsSinceEpoch();
            // Keeps stamps strictly rising even within one millisecond or after the system clock
            // is set back: two broadcasts at 5000 are stamped 5000 and 5001.
            if (stamp <= lastStamp)
                stamp = lastStamp + 1;
            lastStamp = stamp;
            // The check text is built from the digits alone, so a new timestamp does not
            // invalidate it.
            writeLE(message, 8, uint64_t(stamp), 8);
            const std::vector<QByteArray> packages = split(message, 0);
            // Goes to the clients connected at this moment. With none the message is gone, so a
            // sender that needs it received should first use waitForBroadcastClients.
            for (const QPointer<QTcpSocket> &client : broadcastClients)
                writePackages(client, packages, 0, [] {});
            hasSentBroadcast = true;
            nextBroadcastAt = now + ServiceSimulator::BroadcastSpacingMs;
        }
    }

    // With a delay, clients can already connect while the service is not yet recorded as running.
    // The timer is a child, so a stop during the delay cancels it and the running state cannot
    // overwrite the stopped one.
    void publishRunning()
    {
        if (!options.publishService)
            return;
        if (options.runningDelayMs <= 0) {
            publish(kdwin::SERVICE_RUNNING);
            return;
        }
        runningTimer = new QTimer(this);
        runningTimer->setSingleShot(true);
        QObject::connect(runningTimer, &QTimer::timeout, this,
                         [this] { publish(kdwin::SERVICE_RUNNING); });
        runningTimer->start(options.runningDelayMs);
    }

    // The root's own Service Control Manager state, when the simulator serves
    // a root other than the process's current one.
    bool publish(kdwin::DWORD state)
    {
        const qint64 pid = QCoreApplication::applicationPid();
        if (!customRoot())
            return kdwin::publishServiceState(kServiceName, state, pid);
        const QString file
            = options.root + QStringLiteral("/services/") + kServiceName + QStringLiteral(".json");
        QDir().mkpath(QFileInfo(file).absolutePath());
        QJsonObject object;
        object.insert(QStringLiteral("state"), double(state));
        object.insert(QStringLiteral("pid"), double(pid));
        // QSaveFile replaces the file on commit, so a reader sees the old record or the new one,
        // not half of one.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
        return out.commit();
    }

    // Canonical paths are compared, so a link or a relative path to the process's own root is not
    // taken for another root.
    bool customRoot() const
    {
        return !options.root.isEmpty()
               && QDir(options.root).canonicalPath() != QDir(kdwin::platformRoot()).canonicalPath();
    }

    // The product's ProgramData folder under the simulator's root.
    QString dataFolder() const
    {
        QString folder = kdwin::nativePath(KD::WinHelper::getProgramDataFolder());
        // Swaps the leading platform root for the simulator's: with roots /a and /b, /a/x/y
        // becomes /b/x/y. This relies on the folder lying under the platform root.
        if (customRoot())
            folder = options.root + folder.mid(kdwin::platformRoot().size());
        return folder;
    }

    bool writePortFiles()
    {
        const QString folder = dataFolder();
        if (!QDir().mkpath(folder))
            return false;
        const auto write = [&folder](const char *name, quint16 port) {
            QSaveFile file(folder + QLatin1Char('/') + QLatin1String(name));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            // Clients trust no port file that others could rewrite, whatever
            // the umask of whoever started the simulator.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                | QFileDevice::ReadGroup | QFileDevice::ReadOther);
            file.write(QByteArray::number(port));
            return file.commit();
        };
        // Each file holds the port as decimal digits and nothing else. When the first cannot be
        // written, the second is not tried.
        return write("DFPort.dat", requestPortValue) && write("BRPort.dat", broadcastPortValue);
    }

    ServiceSimulator::Options options;
    QThread thread;
    QTcpServer *requestServer = nullptr;
    QTcpServer *broadcastServer = nullptr;
    QTimer *broadcastTimer = nullptr;
    QTimer *runningTimer = nullptr;
    std::map<int, std::shared_ptr<Connection>> connections;
    std::vector<QPointer<QTcpSocket>> broadcastClients;
    std::deque<QByteArray> broadcastQueue;
    QElapsedTimer clock;
    // On `clock`, in milliseconds since listen, and meaningful once hasSentBroadcast is set.
    qint64 nextBroadcastAt = 0;
    bool hasSentBroadcast = false;
    int64_t lastStamp = 0;
    int lastConnectionId = 0;

    // Atomic because the simulator's thread writes these while other threads read them through the
    // public getters.
    std::atomic<quint16> requestPortValue{0};
    std::atomic<quint16> broadcastPortValue{0};
    std::atomic<int> violationTotal{0};
    std::atomic<int> requestTotal{0};
    std::atomic<int> broadcastClientTotal{0};
    std::atomic<int> requestClientTotal{0};
    std::atomic<bool> running{false};

    mutable std::mutex mutex; // guards handler, faults and last
    RequestHandler handler;
    std::vector<ServiceSimulator::Fault> faults;
    QByteArray last;
};

ServiceSimulator::ServiceSimulator() : ServiceSimulator(Options()) {}

// The core is given the member through `this->options`; the plain name would mean the parameter,
// which has already been moved from.
ServiceSimulator::ServiceSimulator(Options options)
    : options(std::move(options)), core(new SimCore(this->options))
{
}

ServiceSimulator::~ServiceSimulator()
{
    // A QThread must not be destroyed while it runs. Without a successful start this does nothing,
    // as a failed start has already ended the thread.
    stop();
}

bool ServiceSimulator::start()
{
    if (core->running)
        return true;
    QThread *home = QThread::currentThread();
    // Qt moves an object only away from the thread it is in, so start has to be called on the
    // thread that created the simulator or last stopped it.
    core->moveToThread(&core->thread);
    core->thread.start();
    bool listening = false;
    core->onThread([&] { listening = core->listen(); });
    // The port files are written before the running state is published, so a client that waits for
    // that state finds the ports in place.
    if (!listening || !core->writePortFiles()) {
        // The core goes back to the calling thread before its own thread ends, which lets start be
        // tried again.
        core->onThread([&] {
            core->shutdown();
            core->moveToThread(home);
        });
        core->thread.quit();
        core->thread.wait();
        return false;
    }
    core->running = true;
    core->onThread([&] { core->publishRunning(); });
    return true;
}

void ServiceSimulator::stop()
{
    if (!core->running)
        return;
    QThread *home = QThread::currentThread();
    // The move back has to run on the simulator's thread, since that is where the core is until
    // then.
    core->onThread([&] {
        core->shutdown();
        // So that a later start can move it to the thread again.
        core->moveToThread(home);
    });
    core->thread.quit();
    core->thread.wait();
    core->running = false;
    if (options.publishService)
        core->publish(kdwin::SERVICE_STOPPED);
}

// Gives the pid in the root's service record if that process is alive and is another kdsim,
// otherwise 0. The name is compared because a pid left in an old record may since have gone to a
// different program.
qint64 ServiceSimulator::liveRecordedSimulator(const QString &root)
{
    QFile record(root + QStringLiteral("/services/") + kServiceName + QStringLiteral(".json"));
    if (!record.open(QIODevice::ReadOnly))
        return 0;
    const QJsonValue value = QJsonDocument::fromJson(record.read(4096)).object().value("pid");
    const qint64 pid = value.isDouble() ? qint64(value.toDouble()) : 0;
    // The upper limit keeps the cast to pid_t from changing the number. This process's own record
    // does not count as another simulator.
    if (pid <= 0 || pid > 0x7FFFFFFF || pid == QCoreApplication::applicationPid())
        return 0;
    // Signal 0 sends nothing and only tests for the process; EPERM means that it exists but
    // belongs to another user.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return 0;
    // "pid (name) state ...": an ended process nobody has reaped yet serves nothing.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const int open = text.indexOf('(');
    // The last bracket is sought because the name may contain brackets itself. In "412 (kdsim) S
    // 1" the brackets are at 4 and 10, and the state letter is at 12.
    const int close = text.lastIndexOf(')');
    if (open < 0 || close < open || close + 2 >= text.size() || text[close + 2] == 'Z'
        || text[close + 2] == 'X')
        return 0;
    // The executable's own name, read from its link: a rebuild while it runs
    // leaves the link ending in " (deleted)". The short name in the status
    // line stands in when the link cannot be read (another user's process).
    QString name = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    name.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
    name = name.isEmpty() ? QString::fromUtf8(text.mid(open + 1, close - open - 1))
                          : QFileInfo(name).fileName();
    return name == QLatin1String("kdsim") ? pid : 0;
}

bool ServiceSimulator::isRunning() const
{
    return core->running;
}

void ServiceSimulator::setRequestHandler(RequestHandler handler)
{
    std::lock_guard<std::mutex> lock(core->mutex);
    core->handler = std::move(handler);
}

// Used when no handler is set. Code 128 gets no reply but a broadcast of the type it carries, code
// 139 gets neither, and any other code gets a reply with result 1.
SimAnswer ServiceSimulator::defaultAnswer(const QByteArray &request, int)
{
    SimAnswer answer;
    const int code = request.size() >= 32 ? int(readU32(request, 28)) : 0;
    if (code == 128) {
        // Another copy of the interface asks the running one to show itself.
        const int type = request.size() >= 156 ? int(readU32(request, 152)) : 0;
        KDBroadcast broadcast(type);
        // The message's buffer ends with the object, so its bytes are copied into the answer here.
        if (const char *bytes = broadcast.toByteArray())
            answer.broadcasts.append({0, QByteArray(bytes, broadcast.getSize())});
        return answer;
    }
    if (code == 139)
        return answer; // the result comes later as a broadcast, from a real model
    KDReplyTrueFalse reply;
    reply.setResult(1);
    if (const char *bytes = reply.toByteArray()) {
        answer.hasReply = true;
        answer.reply = QByteArray(bytes, reply.getSize());
    }
    return answer;
}

quint16 ServiceSimulator::requestPort() const
{
    return core->requestPortValue;
}

quint16 ServiceSimulator::broadcastPort() const
{
    return core->broadcastPortValue;
}

QString ServiceSimulator::dataFolder() const
{
    return core->dataFolder();
}

void ServiceSimulator::sendBroadcast(const QByteArray &message)
{
    if (!core->running)
        return;
    // The message is captured by value, because the call returns before the simulator's thread
    // enqueues it.
    SimCore *target = core.get();
    core->post([target, message] { target->enqueueBroadcast(message); });
}

int ServiceSimulator::violations() const
{
    return core->violationTotal;
}

int ServiceSimulator::requestCount() const
{
    return core->requestTotal;
}

int ServiceSimulator::broadcastClientCount() const
{
    return core->broadcastClientTotal;
}

int ServiceSimulator::requestClientCount() const
{
    return core->requestClientTotal;
}

namespace {
// Polls every 2 ms and tests the condition before the time, so a timeout of 0 still gets one look.
// It blocks its thread, so it must not be called on the simulator's own, which has to advance the
// counters.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
} // namespace

bool ServiceSimulator::waitForBroadcastClients(int n, int timeoutMs)
{
    return waitUntil([this, n] { return broadcastClientCount() >= n; }, timeoutMs);
}

// The count runs from construction and is not reset by stop, so `n` is a total and not a number of
// further requests. It counts requests received, whether or not they have been answered.
bool ServiceSimulator::waitForRequests(int n, int timeoutMs)
{
    return waitUntil([this, n] { return requestCount() >= n; }, timeoutMs);
}

QByteArray ServiceSimulator::lastRequest() const
{
    std::lock_guard<std::mutex> lock(core->mutex);
    return core->last;
}

void ServiceSimulator::addFault(const Fault &fault)
{
    std::lock_guard<std::mutex> lock(core->mutex);
    core->faults.push_back(fault);
}

void ServiceSimulator::clearFaults()
{
    std::lock_guard<std::mutex> lock(core->mutex);
    core->faults.clear();
}

void ServiceSimulator::closeRequestConnections()
{
    if (!core->running)
        return;
    core->onThread([this] {
        // Closing can emit "disconnected" at once, and its handler erases from the map, so a copy
        // is walked.
        const auto open = core->connections;
        for (const auto &entry : open)
            core->dropConnection(entry.second);
    });
}

void ServiceSimulator::closeBroadcastConnections()
{
    if (!core->running)
        return;
    core->onThread([this] {
        const auto clients = core->broadcastClients;
        for (const QPointer<QTcpSocket> &client : clients) {
            if (client)
                client->disconnectFromHost();
        }
    });
}

// Sends the bytes as they are, past the queue: no spacing, no new timestamp, no split and no check
// for a header. It returns once they have been handed to the sockets.
void ServiceSimulator::sendRawBroadcast(const QByteArray &bytes)
{
    if (!core->running)
        return;
    core->onThread([this, &bytes] {
        for (const QPointer<QTcpSocket> &client : core->broadcastClients)
            core->writePackages(client, {bytes}, 0, [] {});
    });
}

} // namespace kdsim
