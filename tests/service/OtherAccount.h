// Work done as another local account, for tests that run as root: a forked
// child drops to the uid (as `setpriv --reuid=N --regid=N --clear-groups`
// would) and makes only system calls, which are safe after a fork in a
// process with threads.
#pragma once

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kdtest {

inline bool dropTo(uid_t uid)
{
    // An account that is already this process's has nothing to drop (and,
    // not being root, could not clear its groups).
    if (::geteuid() != 0 && ::geteuid() == uid && ::getuid() == uid)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0
           && ::setresuid(uid, uid, uid) == 0;
}

// Writes text into a new file beside path and renames it over path, as uid;
// true when the child did all of it.
inline bool writeAndRenameAs(uid_t uid, const std::string &path, const std::string &text)
{
    const std::string temporary = path + ".new";
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!dropTo(uid))
            ::_exit(2);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()))
            ::_exit(3);
        ::close(fd);
        ::_exit(::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : 4);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)
           && WEXITSTATUS(status) == 0;
}

// A listener on 127.0.0.1 (or on the IPv6 address given) owned by uid, for
// as long as the object lives. It never accepts: the kernel completes
// connections to it all the same.
class ListenerAs
{
public:
    explicit ListenerAs(uid_t uid, uint16_t wantedPort = 0, const char *ipv6Address = nullptr)
    {
        int report[2];
        int hold[2];
        if (::pipe2(report, O_CLOEXEC) != 0)
            return;
        if (::pipe2(hold, O_CLOEXEC) != 0) {
            ::close(report[0]);
            ::close(report[1]);
            return;
        }
        pid = ::fork();
        if (pid == 0) {
            // Only its own two pipe ends: the hold pipes of other listeners
            // must see their end when their owners close them.
            for (int fd = 3; fd < 4096; ++fd) {
                if (fd != report[1] && fd != hold[0])
                    ::close(fd);
            }
            uint16_t bound = 0;
            const int family = ipv6Address ? AF_INET6 : AF_INET;
            const int fd = dropTo(uid) ? ::socket(family, SOCK_STREAM, 0) : -1;
            const int on = 1;
            sockaddr_storage storage{};
            socklen_t size = 0;
            bool named = true;
            if (ipv6Address) {
                auto *address = reinterpret_cast<sockaddr_in6 *>(&storage);
                address->sin6_family = AF_INET6;
                address->sin6_port = htons(wantedPort);
                named = ::inet_pton(AF_INET6, ipv6Address, &address->sin6_addr) == 1;
                size = sizeof *address;
            } else {
                auto *address = reinterpret_cast<sockaddr_in *>(&storage);
                address->sin_family = AF_INET;
                address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address->sin_port = htons(wantedPort);
                size = sizeof *address;
            }
            auto *address = reinterpret_cast<sockaddr *>(&storage);
            if (fd >= 0 && named && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0
                && ::bind(fd, address, size) == 0 && ::listen(fd, 16) == 0
                && ::getsockname(fd, address, &size) == 0)
                bound = ntohs(ipv6Address ? reinterpret_cast<sockaddr_in6 *>(&storage)->sin6_port
                                          : reinterpret_cast<sockaddr_in *>(&storage)->sin_port);
            if (::write(report[1], &bound, sizeof bound) != sizeof bound)
                ::_exit(1);
            char byte;
            while (::read(hold[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(hold[0]);
        holdWrite = hold[1];
        if (pid > 0 && ::read(report[0], &port, sizeof port) != sizeof port)
            port = 0;
        ::close(report[0]);
    }
    ~ListenerAs() { stop(); }
    ListenerAs(const ListenerAs &) = delete;
    ListenerAs &operator=(const ListenerAs &) = delete;

    // Closes the listener and waits for the child to end.
    void stop()
    {
        if (holdWrite >= 0)
            ::close(holdWrite);
        holdWrite = -1;
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

    uint16_t port = 0; // 0 when it could not listen

private:
    pid_t pid = -1;
    int holdWrite = -1;
};

// A plain blocking connect to 127.0.0.1:port; the descriptor, or -1.
inline int connectTo(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace kdtest
