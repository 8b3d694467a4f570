// The floor the service link is compared with: a plain loopback TCP
// connection (blocking sockets, TCP_NODELAY on both ends) whose server, on a
// thread of its own, reads a request of the scripted size and answers with
// the scripted packages, one write each, as the service writes a reply.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace linkbench {

// One request and its reply as they cross the wire.
struct WireExchange
{
    int requestBytes = 0;
    std::vector<int> replyPackages; // byte count of each package, in order

    int64_t replyBytes() const;
};

// The packages the service writes for a whole reply message of that size: one
// when it fits in 1024 bytes, else 1024-byte packages (each with its own
// 152-byte header) and a shorter last one.
std::vector<int> replyPackageSizes(int messageBytes);

class LoopbackEcho
{
public:
    LoopbackEcho() = default;
    ~LoopbackEcho();
    LoopbackEcho(const LoopbackEcho &) = delete;
    LoopbackEcho &operator=(const LoopbackEcho &) = delete;

    // Listens on 127.0.0.1, starts the server thread and connects to it;
    // false with the reason in error() otherwise.
    bool start();
    // The exchanges the server answers, in turn, from the first one on. Set
    // only between two round trips.
    void setScript(const std::vector<WireExchange> &script);
    // Writes the request's bytes and reads the whole reply; false when the
    // connection failed or stalled.
    bool roundTrip(const WireExchange &exchange);
    const std::string &error() const { return lastError; }

private:
    void serve();
    bool fail(const std::string &what);

    int listenFd = -1;
    int clientFd = -1;
    std::thread server;
    std::mutex scriptMutex;
    std::vector<WireExchange> script;
    size_t next = 0;
    std::vector<char> requestBuffer;
    std::vector<char> replyBuffer;
    std::string lastError;
};

} // namespace linkbench
