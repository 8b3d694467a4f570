// The road every request of the data manager takes to the filtering service
// and back: the wait for the shared socket client, the exchange with its
// retries, a request that needs no reply, and the record of each message in
// the traffic recorder. It writes no method's IN or OUT line: those belong
// to the data manager's method that sends. It holds no state of its own
// beyond the recorder it writes to; the connection is the process-wide
// KDSocketClient's.
#pragma once

#include <cstdint>
#include <vector>

class KDSocketStructure;

namespace KD {
class Monitoring;
}

class KDServiceTransport
{
public:
    explicit KDServiceTransport(KD::Monitoring &recorder);
    KDServiceTransport(const KDServiceTransport &) = delete;
    KDServiceTransport &operator=(const KDServiceTransport &) = delete;

    // True when the socket client is free, false when it stayed busy for the
    // whole wait of about one second.
    bool waitForSocket();
    // Whether this very thread is inside an exchange or a connect (a timer
    // that fired during its wait): the socket cannot come free for it.
    static bool isBusyOnThisThread();
    // The socket client's wait for a reply, in milliseconds.
    static int receiveTimeoutMs();

    // Records a message with its two values and saves the recorder.
    void recordMessage(const KDSocketStructure &message, int userId, uint8_t value);

    // Up to `tries` exchanges 10 ms apart, until one returns bytes; the count
    // (0 when none did). `logCount` writes " Client received bytes: " after
    // every try.
    int exchange(KDSocketStructure &request, std::vector<char> &reply, int tries,
                 bool logCount = false);
    // Writes the request and waits for no reply; the count of bytes written
    // (0 or less when it could not be sent). The caller has waited.
    int sendWithoutReply(KDSocketStructure &request);

private:
    KD::Monitoring &recorder;
};
