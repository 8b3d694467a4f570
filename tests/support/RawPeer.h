// Test peers for the service link: a scripted TCP peer on loopback that
// writes exactly the bytes a test gives it, a raw client for checking what the
// simulator writes, hand-built packages (from the wire layout, not from the
// classes under test) and a capture of the text log.
#pragma once

#include "KDLogLine.h"
#include "KdTestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kdtest {

// A 152-byte header written field by field from the layout. The digits
// "12345678" have the check text "1256942499".
inline QByteArray handHeader(int64_t stamp, uint32_t totalPackage, uint32_t sequenceNo,
                             uint32_t size, uint32_t type, const std::u16string &name = {})
{
    QByteArray h(152, '\0');
    const auto put = [&h](int offset, uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            h[offset + i] = char(uint8_t(value >> (8 * i)));
    };
    h.replace(0, 8, "KDSOCKET");
    put(8, uint64_t(stamp), 8);
    put(16, sequenceNo, 4);
    put(20, totalPackage, 4);
    put(24, size, 4);
    put(28, type, 4);
    for (size_t i = 0; i < name.size() && i < 31; ++i)
        put(64 + int(i) * 2, name[i], 2);
    h.replace(128, 8, "12345678");
    h.replace(137, 10, "1256942499");
    return h;
}

inline QByteArray handPackage(int64_t stamp, uint32_t totalPackage, uint32_t sequenceNo,
                              uint32_t type, const QByteArray &payload)
{
    return handHeader(stamp, totalPackage, sequenceNo, uint32_t(152 + payload.size()), type)
           + payload;
}

// A message as the service writes it in several packages: every header
// carries the package count and the whole message's length.
inline std::vector<QByteArray> handPackages(int64_t stamp, uint32_t type,
                                            const std::vector<QByteArray> &payloads)
{
    uint32_t size = 152;
    for (const QByteArray &payload : payloads)
        size += uint32_t(payload.size());
    std::vector<QByteArray> packages;
    for (size_t i = 0; i < payloads.size(); ++i)
        packages.push_back(handHeader(stamp, uint32_t(payloads.size()), uint32_t(i), size, type)
                           + payloads[i]);
    return packages;
}

inline void setNoDelay(int fd)
{
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

inline bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n
            = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Reads exactly n bytes within the time limit; what arrived otherwise.
inline QByteArray readExactly(int fd, int n, int timeoutMs = 3000)
{
    QByteArray out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n) {
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 end - std::chrono::steady_clock::now())
                                 .count());
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, size_t(std::min<int>(n - out.size(), 4096)), 0);
        if (got <= 0)
            break;
        out.append(buffer, int(got));
    }
    return out;
}

// Listens on 127.0.0.1 (any free port, or the one given); run() accepts one
// client on a thread of its own and hands its descriptor to the script.
class RawPeer
{
public:
    explicit RawPeer(uint16_t port = 0)
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener, 4) != 0) {
            ::close(listener);
            listener = -1;
            return;
        }
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        boundPort = ntohs(address.sin_port);
    }
    ~RawPeer()
    {
        stop = true;
        if (worker.joinable())
            worker.join();
        if (listener >= 0)
            ::close(listener);
    }
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;

    bool isListening() const { return listener >= 0; }
    uint16_t port() const { return boundPort; }

    // Waits until the script has run (not the draining after it).
    bool waitForScript(int timeoutMs = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!scriptDone && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return scriptDone;
    }

    void run(std::function<void(int fd)> script)
    {
        worker = std::thread([this, script] {
            int client = -1;
            while (!stop && client < 0) {
                pollfd p{listener, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0)
                    client = ::accept(listener, nullptr, nullptr);
            }
            if (client < 0)
                return;
            setNoDelay(client);
            script(client);
            scriptDone = true;
            // Let the client read what was written before the connection goes.
            while (!stop) {
                pollfd p{client, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    char sink[256];
                    if (::recv(client, sink, sizeof sink, 0) <= 0)
                        break;
                }
            }
            ::close(client);
            accepted = true;
        });
    }

private:
    int listener = -1;
    uint16_t boundPort = 0;
    std::atomic<bool> stop{false};
    std::atomic<bool> accepted{false};
    std::atomic<bool> scriptDone{false};
    std::thread worker;
};

// A plain blocking client of the simulator.
class RawClient
{
public:
    explicit RawClient(uint16_t port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            fd = -1;
        } else {
            setNoDelay(fd);
        }
    }
    ~RawClient()
    {
        if (fd >= 0)
            ::close(fd);
    }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool isConnected() const { return fd >= 0; }
    bool write(const QByteArray &bytes) { return writeAll(fd, bytes); }
    QByteArray read(int n, int timeoutMs = 3000) { return readExactly(fd, n, timeoutMs); }
    // True when nothing arrives within the time.
    bool silentFor(int ms)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) == 0;
    }

    int fd = -1;
};

} // namespace kdtest
