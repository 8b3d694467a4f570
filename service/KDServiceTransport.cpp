#include "KDServiceTransport.h"

#include "KDLogLine.h"
#include "KDMonitoring.h"
#include "KDSocketClient.h"
#include "KDSocketStructure.h"
#include "KdPlatform.h"

#include <atomic>

namespace {

constexpr int kSocketPolls = 100;
constexpr int kPauseMs = 10;

} // namespace

KDServiceTransport::KDServiceTransport(KD::Monitoring &recorder) : recorder(recorder) {}

bool KDServiceTransport::isBusyOnThisThread()
{
    return KDSocketClient::isBusyOnThisThread();
}

int KDServiceTransport::receiveTimeoutMs()
{
    return KDSocketClient::getInstance()->getTimeouts().receiveMs;
}

bool KDServiceTransport::waitForSocket()
{
    // A call made by a timer while this very thread waits for an exchange or a
    // connect: the socket cannot come free before the call returns.
    if (KDSocketClient::isBusyOnThisThread())
        return false;
    // Asking for the instance may connect, so the wait keeps the pointer and
    // reads only the busy flag once the client exists.
    static std::atomic<KDSocketClient *> known{nullptr};
    KDSocketClient *client = known.load();
    if (!client) {
        client = KDSocketClient::getInstance();
        known.store(client);
    }
    if (!client->isBusy())
        return true;
    for (int poll = 0; poll < kSocketPolls; ++poll) {
        KDLogLine::info() << "Waiting for socket available....";
        kdwin::Sleep(kPauseMs);
        if (!client->isBusy())
            return true;
    }
    KDLogLine::fatal() << "Time out";
    return false;
}

void KDServiceTransport::recordMessage(const KDSocketStructure &message, int userId, uint8_t value)
{
    recorder.record(message, userId, value);
    recorder.save();
}

int KDServiceTransport::exchange(KDSocketStructure &request, std::vector<char> &reply, int tries,
                                 bool logCount)
{
    const char *bytes = request.toByteArray();
    const uint64_t size = bytes ? uint64_t(request.getSize()) : 0;
    int received = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (attempt > 0)
            kdwin::Sleep(kPauseMs);
        reply.clear();
        received
            = bytes ? KDSocketClient::getInstance()->sendDataThenReceive(bytes, size, reply) : 0;
        if (logCount)
            KDLogLine::trace() << " Client received bytes: " << received;
        if (received > 0) {
            if (reply.size() > size_t(received))
                reply.resize(size_t(received));
            break;
        }
        // A service that does not answer fails every try at once until it
        // is seen answering: the pauses between tries would only add up.
        if (KDSocketClient::getInstance()->isServiceHung())
            break;
    }
    return received > 0 ? received : 0;
}

int KDServiceTransport::sendWithoutReply(KDSocketStructure &request)
{
    const char *bytes = request.toByteArray();
    return bytes ? KDSocketClient::getInstance()->sendData(bytes, request.getSize()) : 0;
}
