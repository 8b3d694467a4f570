// The process-wide request/reply connection to the filtering service. One
// exchange at a time: a second caller is turned away at once ("Socket is being
// used...") instead of queueing; the data manager polls isBusy before trying.
#pragma once

#include "KDSocket.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <mutex>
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
    int sendDataThenReceive(const char *bytes, uint64_t count, std::vector<char> &reply);
    // Writes without reading a reply; waits for a running exchange to end.
    int sendData(const char *bytes, int count);
    bool isBusy() const { return busy.load(); }

    // The check-and-connect that getInstance runs, under the socket's mutex.
    void ensureConnected();
    // Reads "DFPort.dat" (5000 when it is missing or holds no port) and connects.
    bool connectToService();

private:
    std::mutex mutex;
    std::atomic<bool> busy{false};
};
