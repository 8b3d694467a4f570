// The socket's reassembly of a message from packages. The input is the byte
// stream a peer writes on the connection, after which the peer closes it;
// the socket then reads one message with its public receive. Every run uses
// a fresh connection to a loopback listener of this process, so nothing of
// one input reaches the next.
#include "FuzzSupport.h"

#include "KDSocket.h"
#include "KDSocketHeader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Listener
{
    int fd = -1;
    uint16_t port = 0;
};

const Listener &listener()
{
    static const Listener l = [] {
        Listener made;
        made.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (made.fd < 0 || ::bind(made.fd, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(made.fd, 4) != 0
            || ::getsockname(made.fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            std::perror("fuzz listener");
            std::abort();
        }
        made.port = ntohs(address.sin_port);
        return made;
    }();
    return l;
}

// Writes what the connection takes without waiting, then closes: the reader
// sees the data and then the end of the connection, never a pause. Loopback
// buffers hold a few hundred kilobytes; an input longer than that is cut.
void writeAndClose(int peer, const uint8_t *data, size_t size)
{
    const int one = 1;
    ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(peer, data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    ::close(peer);
}

// The pause before each read, where the socket still has one, only slows the
// runs down; the field may go away, so it is set only when it is there.
template<typename T>
auto withoutReadPause(T &timeouts, int) -> decltype(timeouts.readPauseMs = 0, void())
{
    timeouts.readPauseMs = 0;
}
template<typename T>
void withoutReadPause(T &, long)
{
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kdfuzz::init();
    const Listener &l = listener();

    // One socket for the whole run: its connect drops the previous input's
    // connection, and a socket (with its thread) per input only churns
    // threads, which the address sanitizer pays for in memory.
    static KDSocket &socket = *[] {
        auto *made = new KDSocket;
        KDSocket::Timeouts timeouts = made->getTimeouts();
        timeouts.connectMs = 2000;
        // Only a stall of the reader itself could wait this long: the peer
        // has closed before the read starts.
        timeouts.receiveMs = 100;
        withoutReadPause(timeouts, 0);
        made->setTimeouts(timeouts);
        return made;
    }();
    if (!socket.connect("localhost", l.port)) {
        std::fprintf(stderr, "fuzz: no connection to the loopback listener\n");
        std::abort();
    }
    const int peer = ::accept4(l.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
        std::perror("fuzz accept");
        std::abort();
    }
    writeAndClose(peer, data, size);

    std::vector<char> out;
    const int64_t received = socket.receive(out);
    if (received > 0
        && (uint64_t(received) != out.size() || out.size() < KDSocketHeader::Size
            || std::memcmp(out.data(), "KDSOCKET", 8) != 0)) {
        std::fprintf(stderr, "receive answered %lld for %zu bytes that are no message\n",
                     static_cast<long long>(received), out.size());
        std::abort();
    }
    return 0;
}
