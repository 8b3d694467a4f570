// Who listens on a local TCP port: the kernel's socket tables
// ("/proc/net/tcp" and "/proc/net/tcp6") name the owning uid of each socket.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace kdwin {

// The uids of the listening sockets in one table's text that would take a
// connection to the loopback address on port: bound to 127.0.0.1, ::1, the
// IPv4-mapped 127.0.0.1 or the any address. Lines that do not parse are
// skipped.
std::vector<uint32_t> loopbackListenerUids(const std::string &table, bool ipv6, uint16_t port);

// The same over both tables read from procNetDir ("tcp" and "tcp6"); a table
// that cannot be read adds nothing.
std::vector<uint32_t> loopbackListenerUids(uint16_t port,
                                           const QString &procNetDir = QStringLiteral("/proc/net"));

} // namespace kdwin
