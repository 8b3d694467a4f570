// Who listens on a local TCP port, and who holds the far end of a connection
// on this machine: the kernel's socket tables ("/proc/net/tcp" and
// "/proc/net/tcp6") name the owning uid of each socket.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kdwin {

// The uids of the listening sockets in one table's text that would take a
// connection to 127.0.0.1 on port, the only address the program connects
// to: bound to 127.0.0.1, the IPv4-mapped 127.0.0.1 or an any address (an
// IPv6 one may be IPv6-only, which the table does not show: it counts).
// Listeners on ::1 or another 127.x address are not among them. Lines that
// do not parse are skipped.
std::vector<uint32_t> loopbackListenerUids(const std::string &table, bool ipv6, uint16_t port);

// The same over both tables read from procNetDir ("tcp" and "tcp6"); a table
// that cannot be read adds nothing.
std::vector<uint32_t> loopbackListenerUids(uint16_t port,
                                           const QString &procNetDir = QStringLiteral("/proc/net"));

// One end of a TCP connection. The address is kept in its IPv6 form, an IPv4
// address as ::ffff:a.b.c.d (the way a dual-stack socket sees it), as four
// 32-bit words in network order.
struct TcpEndpoint
{
    std::array<uint32_t, 4> address{};
    uint16_t port = 0;

    bool operator==(const TcpEndpoint &other) const
    {
        return address == other.address && port == other.port;
    }
};

// The uid of the socket that holds the other end of the connection from local
// to remote, from one table's text: the line whose own end is remote and
// whose far end is local, established or still in its handshake (a socket
// that has closed shows no owner). nullopt when there is none.
std::optional<uint32_t> connectionPeerUid(const std::string &table, bool ipv6,
                                          const TcpEndpoint &local, const TcpEndpoint &remote);

// The same for a connected TCP socket of this process, over both tables of
// procNetDir; nullopt when the descriptor is no connected TCP socket or the
// far end is not in the tables (it is not on this machine, or it is gone).
std::optional<uint32_t> connectionPeerUid(int socketDescriptor,
                                          const QString &procNetDir = QStringLiteral("/proc/net"));

} // namespace kdwin
