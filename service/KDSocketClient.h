// The process-wide request/reply connection to the filtering service. One
// exchange at a time: a second caller is turned away at once ("Socket is being
// used...") instead of queueing; the data manager polls isBusy before trying.
#pragma once

#include "KDSocket.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class KDSocketClient : public QObject, public KDSocket
{
    Q_OBJECT

public:
    // The instance, created on first use; connects when the connection is not
    // up, reading the port file again each time.
    static KDSocketClient *getInstance();

    // Tests build their own clients; the program uses getInstance.
    KDSocketClient();
    ~KDSocketClient() override;

    // Writes the request and reads the reply into `reply`; the reply's length
    // or 0 on any failure (busy, not connected, short write, no or bad reply).
    // A connection that the service closed just before connects again within
    // the exchange; one that was down already is getInstance's to connect.
    int sendDataThenReceive(const char *bytes, uint64_t count, std::vector<char> &reply);
    // Writes without reading a reply; waits for a running exchange to end.
    int sendData(const char *bytes, int count);
    // True from the start of an exchange or of a connect until its end.
    bool isBusy() const { return busy.load(); }
    // True while the calling thread is itself inside an exchange or a connect
    // of a client: a GUI thread that waits runs its timers, and a call they
    // make must fail at once, since waiting for its own thread never ends.
    static bool isBusyOnThisThread();

    // The check-and-connect that getInstance runs: the connection state
    // without a trip to the socket's thread, the connect under the mutex.
    void ensureConnected();
    // Reads "DFPort.dat" (5000 when it holds no port) and connects when the
    // listener there belongs to the file's owner (see KD::servicePort).
    bool connectToService();

    // True from a connect that failed (refused, untrusted, timed out) until
    // one succeeds, and while the service does not answer (see
    // isServiceHung). Meanwhile every call fails at once and a connect is
    // tried at most once per retry interval, so a click while the service is
    // down costs no wait at all.
    bool isServiceDown() const { return down.load() || hung.load(); }
    // True from an exchange that ran out of time with the connection up (a
    // service that is stopped still accepts connections, but answers
    // nothing) until a probe of the link's own gets a whole reply. Meanwhile
    // no request is written: every call fails at once instead of waiting its
    // time-out again. The probe runs on a thread of its own, at most once per
    // retry interval, with a short time-out; its success counts as the
    // service's return (serviceReturns), so the program re-syncs as after a
    // restart.
    bool isServiceHung() const { return hung.load(); }
    // The service was seen again elsewhere (the broadcast channel connected):
    // the next call connects at once.
    void serviceSeen();
    // How many times a connect succeeded after the service had been down.
    uint64_t serviceReturns() const { return returns.load(); }
    // The same for the program's instance, without creating or connecting it:
    // false and 0 before it exists.
    static bool instanceServiceDown();
    static void instanceServiceSeen();
    static uint64_t instanceServiceReturns();

    // The shortest time between two connect tries while the service is down.
    static constexpr int RetryIntervalMs = 1000;
    // The longest wait of a probe for a hung service's reply, and for its
    // connect.
    static constexpr int ProbeTimeoutMs = 1000;

private:
    // The connect of ensureConnected, with its log lines and the outage state.
    void reconnect();
    // Counts the service as not answering and starts the probe.
    void markHung();
    // The probe's thread: tries the service once per retry interval until it
    // answers or the client ends.
    void probeUntilAnswered();
    // One try: connect (the same checks as the link's), a read-only request,
    // a whole reply within ProbeTimeoutMs.
    bool probeOnce();
    void stopProbe();

    std::atomic<bool> hung{false};
    std::mutex probeMutex;
    std::condition_variable probeWake;
    bool probeStop = false;    // guarded by probeMutex
    bool probeRunning = false; // guarded too: a probe thread runs and has not decided to end
    class ProbeSocket;
    ProbeSocket *probeSocket = nullptr; // the probe's connection while it tries; guarded too
    std::thread probeThread;            // joined by stopProbe and before a new probe starts

    std::mutex mutex;
    std::atomic<bool> busy{false};
    std::atomic<bool> down{false};
    std::atomic<uint64_t> returns{0};
    // When the last connect failed (steady clock, ms); guarded by the mutex.
    int64_t lastFailedConnectMs = 0;
    int failedPort = 0; // what the port file named then
};
