// The road every request of the data manager takes to the filtering service
// and back: the wait for the shared socket client, the exchange with its
// retries, a request sent once, a command answered by true or false, a
// request that needs no reply, and the record of each message in the
// traffic recorder. It holds no state of its own beyond the recorder it
// writes to; the connection is the process-wide KDSocketClient's.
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
    // How a request ended before its reply was looked at.
    enum class Sent { Busy, NoReply, Replied };

    explicit KDServiceTransport(KD::Monitoring &recorder);
    KDServiceTransport(const KDServiceTransport &) = delete;
    KDServiceTransport &operator=(const KDServiceTransport &) = delete;

    // True when the socket client is free, false when it stayed busy for the
    // whole wait of about one second.
    bool waitForSocket();
    // The wait; on a busy socket writes "Socket is busy!!!" and the method's
    // OUT line.
    bool waitOrGiveUp(const char *method);
    // Whether this very thread is inside an exchange or a connect (a timer
    // that fired during its wait): the socket cannot come free for it.
    static bool isBusyOnThisThread();
    // The socket client's wait for a reply, in milliseconds.
    static int receiveTimeoutMs();
    // TRACE "KDDataManager::" + method + " OUT".
    static void traceOut(const char *method);

    // Records a message with its two values and saves the recorder.
    void recordMessage(const KDSocketStructure &message, int userId, uint8_t value);

    // Up to `tries` exchanges 10 ms apart, until one returns bytes; the count
    // (0 when none did). `logCount` writes " Client received bytes: " after
    // every try.
    int exchange(KDSocketStructure &request, std::vector<char> &reply, int tries,
                 bool logCount = false);
    // Wait and one exchange; "Socket is busy!!!" or "Send data failed" with
    // the OUT line when it gives no reply.
    Sent sendOnce(const char *method, KDSocketStructure &request, std::vector<char> &reply);
    // A command answered by true or false: the request is recorded before the
    // wait, the reply once decoded; a reply that does not decode is false.
    // True only for a true reply; `sent` tells a refusal from a lost request.
    bool sendCommand(const char *method, KDSocketStructure &request, int userId, uint8_t value,
                     Sent *sent = nullptr);
    // Writes the request and waits for no reply; the count of bytes written
    // (0 or less when it could not be sent). The caller has waited.
    int sendWithoutReply(KDSocketStructure &request);

private:
    KD::Monitoring &recorder;
};
