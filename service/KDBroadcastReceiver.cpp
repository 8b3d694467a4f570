/*
 * Keeps the broadcast connection up and fills a queue from a background thread. start tries the
 * first connect on its caller's thread and then launches the loop, which reconnects after a loss,
 * receives, parses and queues, while isEmpty and popBroadcast serve the consumer. The mutex is not
 * held while connecting, receiving or sleeping, so the consumer does not wait for the network.
 * shutdown is final, because finished blocks a later start.
 */
#include "KDBroadcastReceiver.h"

#include "KDBroadcast.h"
#include "KDCodeTables.h"
#include "KDLogLine.h"
#include "KDPortFile.h"
#include "KDTraceScope.h"

#include <chrono>
#include <memory>
#include <strings.h>

namespace {

const char *const kHost = "localhost";
constexpr int kDefaultPort = 5001;

std::mutex g_instanceMutex;
std::unique_ptr<KDBroadcastReceiver> g_instance;

} // namespace

KDBroadcastReceiver *KDBroadcastReceiver::instance()
{
    KDBroadcastReceiver *receiver = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        if (!g_instance)
            g_instance.reset(new KDBroadcastReceiver());
        receiver = g_instance.get();
    }
    // Called outside g_instanceMutex, since the connect may take time and would hold up other
    // callers. After shutdownInstance the object is still returned, but start leaves it stopped.
    receiver->start();
    return receiver;
}

void KDBroadcastReceiver::shutdownInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance)
        g_instance->shutdown();
}

KDBroadcastReceiver::KDBroadcastReceiver() = default;

KDBroadcastReceiver::~KDBroadcastReceiver()
{
    KDTraceScope trace("KDBroadcastReceiver::~KDBroadcastReceiver");
    // Needed before the members go: the loop uses the mutex and the queue, and destroying a
    // joinable std::thread terminates the program.
    shutdown();
}

void KDBroadcastReceiver::start()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (finished || !stopped || thread.joinable())
            return;
    }
    // Written before the thread exists, so the loop can read it without the mutex.
    pauseFirst = !connectToService();
    startThread();
}

void KDBroadcastReceiver::startThread()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Checked again because shutdown may have run while start was connecting without the mutex.
    if (finished || !stopped || thread.joinable())
        return;
    stopped = false;
    thread = std::thread(&KDBroadcastReceiver::waitingForBroadcast, this);
}

void KDBroadcastReceiver::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
        finished = true;
    }
    // The flags are set first, so that a loop woken from its wait finds stopped at its next check.
    stopWaiting();
    // A thread cannot join itself, so a call from the reading thread skips the join.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

bool KDBroadcastReceiver::connectToService()
{
    const int port = KD::servicePort("BRPort.dat", "broadcast", kDefaultPort);
    // 0: an untrusted peer, treated as a service that is not ready.
    const auto peerTrusted
        = [](intptr_t descriptor) { return KD::connectedPeerTrusted(descriptor, "broadcast"); };
    if (port == 0 || !KDSocket::connect(kHost, static_cast<uint16_t>(port), peerTrusted))
        return false;
    ++connects;
    return true;
}

bool KDBroadcastReceiver::isEmpty()
{
    std::lock_guard<std::mutex> lock(mutex);
    return queue.empty();
}

KDBroadcastItem KDBroadcastReceiver::popBroadcast()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (queue.empty()) {
        KDLogLine::warn() << "KDBroadcastReceiver::popBroadcast - the queue is empty";
        return {};
    }
    KDBroadcastItem item = std::move(queue.front());
    queue.pop_front();
    return item;
}

void KDBroadcastReceiver::waitingForBroadcast()
{
    std::vector<char> buffer;
    bool pause = pauseFirst;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopped)
                break;
        }
        // After the pause the loop goes back to the stop check, so a shutdown during the pause
        // prevents another connect.
        if (pause) {
            pauseBeforeNextConnect();
            pause = false;
            continue;
        }
        if (!isConnected() && !isStopping() && !connectToService()) {
            pause = true;
            continue;
        }
        buffer.clear();
        const int64_t received = receive(buffer);
        if (received > 0) {
            // Whatever the parse says, every message received becomes an item:
            // a short one keeps zeros for the payload.
            KDBroadcast broadcast(0);
            broadcast.fromByteArray(buffer.data(), static_cast<uint32_t>(received));
            KDBroadcastItem item = KDBroadcastItem::fromBroadcast(broadcast);
            // Quota resets are queued like other types but leave no log line.
            if (item.type != KDSocketStructure::BROADCAST_NOTIFY_QUOTA_RESET) {
                KDTraceScope trace("KDBroadcastReceiver::waitingForBroadcast");
                KDLogLine::info() << "Got a broadcast. Type = " << KD::messageTypeName(item.type);
            }
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(std::move(item));
        }
        // A separate variable that hides the loop's flag of the same name; the flag is already
        // false here.
        const int pause = getTimeouts().cyclePauseMs;
        if (pause > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    // The name field of a password change was in there.
    if (!buffer.empty())
        explicit_bzero(buffer.data(), buffer.size());
    std::lock_guard<std::mutex> lock(mutex);
    stopped = true;
}
