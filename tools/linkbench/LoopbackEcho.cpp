/*
 * Moves scripted byte counts between two ends of one loopback connection. start() connects the
 * client and runs serve() on a thread; setScript() then hands over the exchanges, and each
 * roundTrip() sends one request and waits for the whole reply. The client must pass its exchanges
 * in script order, because the server picks sizes by its own counter. The script and that counter
 * are shared under a mutex.
 */
#include "LoopbackEcho.h"

#include "KDSocket.h"
#include "KDSocketHeader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace linkbench {

namespace {

// A stalled exchange ends the run instead of hanging it.
constexpr int kStallSeconds = 10;

// Sends small writes at once instead of holding them back to be merged.
void setNoDelay(int fd)
{
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool sendAll(int fd, const char *bytes, size_t count)
{
    while (count > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; the default
        // SIGPIPE would end the process.
        const ssize_t sent = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        count -= size_t(sent);
    }
    return true;
}

// Reads exactly `count` bytes, of which `already` have been read.
bool receiveAll(int fd, std::vector<char> &buffer, int64_t count, int64_t already = 0)
{
    while (already < count) {
        // Bytes are only counted, so each read overwrites the buffer from its start and a reply
        // may be larger than the buffer.
        const size_t want = size_t(std::min<int64_t>(count - already, int64_t(buffer.size())));
        const ssize_t got = ::recv(fd, buffer.data(), want, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        already += got;
    }
    return true;
}

} // namespace

int64_t WireExchange::replyBytes() const
{
    int64_t total = 0;
    for (int size : replyPackages)
        total += size;
    return total;
}

// With 1024-byte packages and 152-byte headers, a 2000-byte message has 1848 payload bytes, sent
// as 872, 872 and 104: packages of 1024, 1024 and 256.
std::vector<int> replyPackageSizes(int messageBytes)
{
    const int header = int(KDSocketHeader::Size);
    const int package = KDSocket::PackageSize;
    if (messageBytes <= package)
        return {messageBytes};
    const int chunk = package - header;
    std::vector<int> sizes;
    for (int payload = messageBytes - header; payload > 0; payload -= chunk)
        sizes.push_back(header + std::min(chunk, payload));
    return sizes;
}

// Shutting down wakes the blocked thread, so join() can return. The descriptors are closed only
// afterwards, as the thread may still be using listenFd. This also works after a partly failed
// start().
LoopbackEcho::~LoopbackEcho()
{
    if (listenFd >= 0)
        ::shutdown(listenFd, SHUT_RDWR); // ends an accept still waiting
    if (clientFd >= 0)
        ::shutdown(clientFd, SHUT_RDWR); // ends the server's read
    if (server.joinable())
        server.join();
    if (clientFd >= 0)
        ::close(clientFd);
    if (listenFd >= 0)
        ::close(listenFd);
}

// Call it right after the failing call, before errno can change.
bool LoopbackEcho::fail(const std::string &what)
{
    lastError = what + ": " + std::strerror(errno);
    return false;
}

bool LoopbackEcho::start()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return fail("echo socket");
    socklen_t length = sizeof address;
    // Port 0 lets the system choose a free port; getsockname() writes it into `address` for the
    // connect below.
    if (::bind(listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listenFd, 1) != 0
        || ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return fail("echo listen");
    server = std::thread([this] { serve(); });

    clientFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (clientFd < 0)
        return fail("echo client socket");
    // Only the client has time limits; the server may wait between round trips as long as needed.
    const timeval stall{kStallSeconds, 0};
    setsockopt(clientFd, SOL_SOCKET, SO_RCVTIMEO, &stall, sizeof stall);
    setsockopt(clientFd, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall);
    if (::connect(clientFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return fail("echo connect");
    setNoDelay(clientFd);
    replyBuffer.resize(64 * 1024);
    return true;
}

void LoopbackEcho::setScript(const std::vector<WireExchange> &exchanges)
{
    std::lock_guard<std::mutex> lock(scriptMutex);
    script = exchanges;
    next = 0;
}

bool LoopbackEcho::roundTrip(const WireExchange &exchange)
{
    requestBuffer.resize(size_t(exchange.requestBytes));
    if (!sendAll(clientFd, requestBuffer.data(), requestBuffer.size()))
        return fail("echo write");
    if (!receiveAll(clientFd, replyBuffer, exchange.replyBytes()))
        return fail("echo read");
    return true;
}

void LoopbackEcho::serve()
{
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    setNoDelay(fd);
    std::vector<char> in(64 * 1024);
    std::vector<char> out;
    for (;;) {
        // The script is looked up once a request has begun to arrive, so a
        // script set between two round trips applies to the next one.
        const ssize_t first = ::recv(fd, in.data(), in.size(), 0);
        if (first < 0 && errno == EINTR)
            continue;
        if (first <= 0)
            break;
        WireExchange exchange;
        {
            // The lock covers just the lookup, so setScript() never waits for socket traffic.
            std::lock_guard<std::mutex> lock(scriptMutex);
            if (script.empty())
                break;
            exchange = script[next];
            // Wraps to the first exchange after the last, so one script serves every iteration.
            next = (next + 1) % script.size();
        }
        if (!receiveAll(fd, in, exchange.requestBytes, first))
            break;
        bool written = true;
        for (int size : exchange.replyPackages) {
            out.resize(std::max(out.size(), size_t(size)));
            written = written && sendAll(fd, out.data(), size_t(size));
        }
        if (!written)
            break;
    }
    ::close(fd);
}

} // namespace linkbench
