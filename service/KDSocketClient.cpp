#include "KDSocketClient.h"

#include "KDLogLine.h"
#include "KDPortFile.h"
#include "KDRequestSafeSearch.h"
#include "KDTraceScope.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <strings.h>

namespace {

const char *const kHost = "localhost";
const char *const kPortFile = "DFPort.dat";
constexpr int kDefaultPort = 5000;

// How deep the calling thread is inside exchanges and connects of a client.
thread_local int t_inside = 0;

struct Inside
{
    Inside() { ++t_inside; }
    ~Inside() { --t_inside; }
    Inside(const Inside &) = delete;
    Inside &operator=(const Inside &) = delete;
};

// The request may carry a password: leave no copy behind.
void wipe(std::vector<char> &bytes)
{
    if (!bytes.empty())
        explicit_bzero(bytes.data(), bytes.size());
}

std::atomic<KDSocketClient *> g_instance{nullptr};

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The probe's connection: the link's exchange, and a stop that ends its wait
// at once when the client ends.
class KDSocketClient::ProbeSocket : public KDSocket
{
public:
    using KDSocket::exchange;
    using KDSocket::stopWaiting;
};

KDSocketClient::KDSocketClient() = default;

KDSocketClient::~KDSocketClient()
{
    stopProbe();
}

KDSocketClient *KDSocketClient::getInstance()
{
    static std::unique_ptr<KDSocketClient> instance;
    static std::once_flag once;
    KDLogLine::debug() << "----Get instance socketClient---";
    std::call_once(once, [] {
        instance.reset(new KDSocketClient());
        g_instance = instance.get();
    });
    instance->ensureConnected();
    KDLogLine::debug() << "----Get instance socketClient--- DONE";
    return instance.get();
}

bool KDSocketClient::instanceServiceDown()
{
    const KDSocketClient *client = g_instance.load();
    return client && client->isServiceDown();
}

void KDSocketClient::instanceServiceSeen()
{
    if (KDSocketClient *client = g_instance.load())
        client->serviceSeen();
}

uint64_t KDSocketClient::instanceServiceReturns()
{
    const KDSocketClient *client = g_instance.load();
    return client ? client->serviceReturns() : 0;
}

void KDSocketClient::serviceSeen()
{
    // Read under the mutex by the next connect; an atomic flag is enough here:
    // the next ensureConnected tries at once when the flag is clear. Not a
    // silent service: a stopped process still takes connections, so only an
    // answer to the probe shows it answering again.
    down = false;
}

bool KDSocketClient::isBusyOnThisThread()
{
    return t_inside > 0;
}

void KDSocketClient::ensureConnected()
{
    KDLogLine::debug() << "Check connection to the server";
    // The socket's thread keeps the state current (a close by the service
    // included), so a connection that is up costs no trip there.
    if (isConnected())
        return;
    // A hung service accepts a connect and answers nothing: only the probe
    // may find it answering again.
    if (hung)
        return;
    // The mutex is held further up this thread's own stack.
    if (isBusyOnThisThread())
        return;
    std::lock_guard<std::mutex> lock(mutex);
    Inside inside;
    // Busy covers the connect too. When the flag is already set, the exchange
    // that set it waits for this mutex and clears the flag itself.
    const bool owned = !busy.exchange(true);
    if (!isConnected())
        reconnect();
    if (owned)
        busy = false;
}

void KDSocketClient::reconnect()
{
    // While the service is down a try costs little (a refused connect ends at
    // once) but writes its failure lines: one per interval is enough to see
    // the service come back.
    // A service that started again with another port is tried at once.
    const int filePort = KD::readPortFile(kPortFile).port;
    if (down && steadyMs() - lastFailedConnectMs < RetryIntervalMs && filePort == failedPort)
        return;
    KDLogLine::debug() << "The connection is not exist => connect to the server";
    if (connectToService()) {
        KDLogLine::debug() << "Connect to the sever OK";
        if (down.exchange(false))
            ++returns;
    } else {
        KDLogLine::debug() << "Connect to the server FAILED";
        lastFailedConnectMs = steadyMs();
        failedPort = filePort;
        down = true;
    }
}

bool KDSocketClient::connectToService()
{
    const int port = KD::servicePort(kPortFile, "default", kDefaultPort);
    // 0: an untrusted peer, treated as a service that is not ready.
    return port != 0
           && KDSocket::connect(kHost, static_cast<uint16_t>(port), [](intptr_t descriptor) {
                  return KD::connectedPeerTrusted(descriptor, "default");
              });
}

int KDSocketClient::sendDataThenReceive(const char *bytes, uint64_t count, std::vector<char> &reply)
{
    KDTraceScope trace("KDSocketClient::sendDataThenReceive");
    if (busy.exchange(true)) {
        KDLogLine::info() << "Socket is being used...";
        return 0;
    }
    if (hung) {
        KDLogLine::debug() << "Request not sent: the service does not answer";
        busy = false;
        return 0;
    }
    std::vector<char> request;
    try {
        std::lock_guard<std::mutex> lock(mutex);
        Inside inside;
        if (!bytes && count > 0) {
            busy = false;
            return 0;
        }
        request.assign(bytes, bytes + count);
        int64_t sent = 0;
        // The connection check runs in the exchange's own task: one trip to
        // the socket's thread per exchange. A connection that was up a moment
        // ago and is found closed there was closed by the service in between:
        // connect again. One that was already down was just tried by
        // getInstance, and trying again would double the wait.
        const bool wasConnected = isConnected();
        bool timedOut = false;
        const int64_t received = exchange(
            request, reply, sent,
            [this, wasConnected] {
                if (wasConnected && !isConnected())
                    reconnect();
            },
            &timedOut);
        wipe(request);
        if (timedOut)
            markHung();
        busy = false;
        if (sent < 0 || static_cast<uint64_t>(sent) < count)
            return 0;
        return static_cast<int>(received);
    } catch (const std::exception &e) {
        wipe(request);
        KDLogLine::fatal() << "Exception: " << e.what();
        busy = false;
        return 0;
    }
}

int KDSocketClient::sendData(const char *bytes, int count)
{
    std::vector<char> request;
    try {
        if (count < 0 || (!bytes && count > 0))
            return 0;
        if (isBusyOnThisThread()) {
            KDLogLine::info() << "Socket is being used...";
            return 0;
        }
        if (hung) {
            KDLogLine::debug() << "Request not sent: the service does not answer";
            return 0;
        }
        std::lock_guard<std::mutex> lock(mutex);
        Inside inside;
        request.assign(bytes, bytes + count);
        const int64_t sent = send(request);
        wipe(request);
        return static_cast<int>(sent);
    } catch (const std::exception &e) {
        wipe(request);
        KDLogLine::fatal() << "Exception: " << e.what();
        return 0;
    }
}

void KDSocketClient::markHung()
{
    if (!hung.exchange(true))
        KDLogLine::warn() << "The service did not answer within " << getTimeouts().receiveMs
                          << " ms: requests fail at once until it answers again";
    std::lock_guard<std::mutex> lock(probeMutex);
    if (probeStop || probeRunning)
        return;
    // A probe that ended before has released everything: its join is at once.
    if (probeThread.joinable())
        probeThread.join();
    probeRunning = true;
    probeThread = std::thread([this] { probeUntilAnswered(); });
}

void KDSocketClient::probeUntilAnswered()
{
    std::unique_lock<std::mutex> lock(probeMutex);
    for (;;) {
        probeWake.wait_for(lock, std::chrono::milliseconds(RetryIntervalMs),
                           [this] { return probeStop; });
        // Decided under the lock that markHung takes: a hang marked anew
        // either finds this probe running or starts the next one.
        if (probeStop || !hung)
            break;
        lock.unlock();
        const bool answered = probeOnce();
        lock.lock();
        if (probeStop)
            break;
        if (answered && hung) {
            KDLogLine::info() << "The service answers again";
            // Counted before the flag clears: whoever sees the service up
            // again also sees that it came back, and re-syncs.
            ++returns;
            hung = false;
            break;
        }
    }
    probeRunning = false;
}

bool KDSocketClient::probeOnce()
{
    // A connection of its own for each try: the request connection stays
    // closed until the service has answered.
    ProbeSocket probe;
    KDSocket::Timeouts timeouts = getTimeouts();
    timeouts.connectMs = std::min(timeouts.connectMs, ProbeTimeoutMs);
    timeouts.receiveMs = std::min(timeouts.receiveMs, ProbeTimeoutMs);
    probe.setTimeouts(timeouts);
    {
        std::lock_guard<std::mutex> lock(probeMutex);
        if (probeStop)
            return false;
        probeSocket = &probe;
    }
    bool answered = false;
    const int port = KD::servicePort(kPortFile, "default", kDefaultPort);
    if (port != 0 && probe.connect(kHost, static_cast<uint16_t>(port), [](intptr_t descriptor) {
            return KD::connectedPeerTrusted(descriptor, "default");
        })) {
        // Reads one profile's SafeSearch state: it changes nothing and its
        // reply carries no secret.
        KDRequestSafeSearch request;
        request.setUserId(0);
        if (const char *bytes = request.toByteArray()) {
            const std::vector<char> message(bytes, bytes + request.getSize());
            std::vector<char> reply;
            int64_t sent = 0;
            answered = probe.exchange(message, reply, sent) > 0;
        }
    }
    std::lock_guard<std::mutex> lock(probeMutex);
    probeSocket = nullptr;
    return answered;
}

void KDSocketClient::stopProbe()
{
    {
        std::lock_guard<std::mutex> lock(probeMutex);
        probeStop = true;
        if (probeSocket)
            probeSocket->stopWaiting();
    }
    probeWake.notify_all();
    if (probeThread.joinable())
        probeThread.join();
}
