// The broadcast channel: one connection that only reads, and one thread that
// reads, parses and queues every broadcast. The controller window takes one
// item per tick of its timer on the GUI thread.
#pragma once

#include "KDBroadcastItem.h"
#include "KDSocket.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

class KDBroadcastReceiver : public KDSocket
{
public:
    // The receiver, created on first use; the first call connects (reading
    // "BRPort.dat") and starts the thread, connected or not.
    static KDBroadcastReceiver *instance();
    // Shuts the instance down if it exists; call before the application
    // object goes away.
    static void shutdownInstance();

    // Tests build their own receivers; the program uses instance.
    KDBroadcastReceiver();
    ~KDBroadcastReceiver() override;

    // Connects and starts the thread unless it was started before.
    void start();
    // Stops the thread (ending its current wait at once), joins it and closes
    // the connection. The receiver does not start again afterwards.
    void shutdown();

    bool isEmpty();
    // The oldest item; a default item (type 0) with a WARN line when the
    // queue is empty.
    KDBroadcastItem popBroadcast();

    // Reads "BRPort.dat" (5001 when it holds no port) and connects when the
    // listener there belongs to the file's owner (see KD::servicePort). A
    // refused or untrusted connect returns at once; the reading thread pauses
    // the connect time-out before it tries again.
    bool connectToService();

    // How many times the channel has connected so far. The channel stays
    // connected while the service runs, so a count that grows after start-up
    // says the service went away and came back, with broadcasts missed.
    uint64_t connections() const { return connects.load(); }

private:
    void waitingForBroadcast();
    void startThread();

    std::atomic<uint64_t> connects{0};
    bool pauseFirst = false; // the first connect, on start's caller, failed

    std::thread thread;
    std::mutex mutex; // guards stopped, finished and the queue
    bool stopped = true;
    bool finished = false; // shut down for good
    std::deque<KDBroadcastItem> queue;
};
