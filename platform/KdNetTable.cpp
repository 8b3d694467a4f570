#include "KdNetTable.h"

#include <QFile>

#include <arpa/inet.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>

namespace kdwin {

namespace {

constexpr const char *kListenState = "0A";
constexpr const char *kEstablishedState = "01";
constexpr const char *kSynReceivedState = "03";

bool parseHex32(const std::string &text, uint32_t &value)
{
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (const char c : text) {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else
            return false;
        value = (value << 4) | digit;
    }
    return true;
}

// The kernel prints each 32-bit word of an address as the number the
// address's bytes make in this machine's byte order; ntohl turns it back
// into the word in network order, whatever that order is.
bool parseAddress(const std::string &hex, bool ipv6, std::array<uint32_t, 4> &words)
{
    const size_t count = ipv6 ? 4 : 1;
    if (hex.size() != count * 8)
        return false;
    std::array<uint32_t, 4> read{};
    for (size_t i = 0; i < count; ++i) {
        uint32_t raw = 0;
        if (!parseHex32(hex.substr(i * 8, 8), raw))
            return false;
        read[i] = ntohl(raw);
    }
    words = ipv6 ? read : std::array<uint32_t, 4>{0, 0, 0x0000FFFFu, read[0]};
    return true;
}

// "address:port" as the tables print it.
bool parseEndpoint(const std::string &text, bool ipv6, TcpEndpoint &endpoint)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    uint32_t port = 0;
    if (!parseHex32(text.substr(colon + 1), port) || port > 0xFFFF)
        return false;
    endpoint.port = static_cast<uint16_t>(port);
    return parseAddress(text.substr(0, colon), ipv6, endpoint.address);
}

// A listener bound here takes a connection to 127.0.0.1: the IPv4 loopback
// or any address, or an IPv6 socket on the any address (dual-stack, unless
// it was made IPv6-only, which the tables do not tell) or on the mapped
// 127.0.0.1. A socket on ::1 or on another 127.x address never sees it.
bool takesIpv4Loopback(const std::array<uint32_t, 4> &w, bool ipv6)
{
    if (!ipv6) // kept in its mapped form
        return w[3] == 0 || w[3] == 0x7F000001u;
    const bool prefixZero = w[0] == 0 && w[1] == 0;
    const bool any = prefixZero && w[2] == 0 && w[3] == 0;
    const bool mapped = prefixZero && w[2] == 0x0000FFFFu && w[3] == 0x7F000001u;
    return any || mapped;
}

struct Row
{
    std::string state;
    TcpEndpoint local;
    TcpEndpoint remote;
    bool remoteValid = false;
    uint32_t uid = 0;
};

// One socket line: sl local_address rem_address st tx:rx tr:when retrnsmt uid ...
bool parseRow(const std::string &line, bool ipv6, Row &row)
{
    std::istringstream fields(line);
    std::string slot, local, remote, queues, timer, retransmits, uidText;
    if (!(fields >> slot >> local >> remote >> row.state >> queues >> timer >> retransmits
          >> uidText))
        return false;
    if (!parseEndpoint(local, ipv6, row.local))
        return false;
    // A listener's far end says nothing: only a connection needs it.
    row.remoteValid = parseEndpoint(remote, ipv6, row.remote);
    char *end = nullptr;
    const unsigned long uid = std::strtoul(uidText.c_str(), &end, 10);
    if (uidText.empty() || uidText[0] == '-' || *end != '\0' || uid > UINT32_MAX)
        return false;
    row.uid = static_cast<uint32_t>(uid);
    return true;
}

template<typename Visit>
void forEachRow(const std::string &table, bool ipv6, Visit visit)
{
    std::istringstream lines(table);
    std::string line;
    Row row;
    while (std::getline(lines, line)) {
        if (parseRow(line, ipv6, row) && !visit(row))
            return;
    }
}

// Both tables of a folder, each read to its end: the kernel reports a size
// of 0 for them.
template<typename Read>
void forEachTable(const QString &procNetDir, Read read)
{
    for (const bool ipv6 : {false, true}) {
        QFile file(procNetDir + (ipv6 ? QStringLiteral("/tcp6") : QStringLiteral("/tcp")));
        if (file.open(QIODevice::ReadOnly))
            read(file.readAll().toStdString(), ipv6);
    }
}

bool endpointOf(const sockaddr_storage &address, TcpEndpoint &endpoint)
{
    if (address.ss_family == AF_INET) {
        sockaddr_in v4;
        std::memcpy(&v4, &address, sizeof v4);
        endpoint.address = {0, 0, 0x0000FFFFu, ntohl(v4.sin_addr.s_addr)};
        endpoint.port = ntohs(v4.sin_port);
        return true;
    }
    if (address.ss_family == AF_INET6) {
        sockaddr_in6 v6;
        std::memcpy(&v6, &address, sizeof v6);
        for (size_t i = 0; i < 4; ++i) {
            uint32_t word = 0;
            std::memcpy(&word, v6.sin6_addr.s6_addr + 4 * i, sizeof word);
            endpoint.address[i] = ntohl(word);
        }
        endpoint.port = ntohs(v6.sin6_port);
        return true;
    }
    return false;
}

} // namespace

std::vector<uint32_t> loopbackListenerUids(const std::string &table, bool ipv6, uint16_t port)
{
    std::vector<uint32_t> uids;
    forEachRow(table, ipv6, [&](const Row &row) {
        if (row.state == kListenState && row.local.port == port
            && takesIpv4Loopback(row.local.address, ipv6))
            uids.push_back(row.uid);
        return true;
    });
    return uids;
}

std::vector<uint32_t> loopbackListenerUids(uint16_t port, const QString &procNetDir)
{
    std::vector<uint32_t> uids;
    forEachTable(procNetDir, [&](const std::string &table, bool ipv6) {
        const std::vector<uint32_t> found = loopbackListenerUids(table, ipv6, port);
        uids.insert(uids.end(), found.begin(), found.end());
    });
    return uids;
}

std::optional<uint32_t> connectionPeerUid(const std::string &table, bool ipv6,
                                          const TcpEndpoint &local, const TcpEndpoint &remote)
{
    std::optional<uint32_t> uid;
    forEachRow(table, ipv6, [&](const Row &row) {
        // A closed socket waiting out its time is listed as root's: never take it.
        const bool live = row.state == kEstablishedState || row.state == kSynReceivedState;
        if (live && row.remoteValid && row.local == remote && row.remote == local) {
            uid = row.uid;
            return false;
        }
        return true;
    });
    return uid;
}

std::optional<uint32_t> connectionPeerUid(int socketDescriptor, const QString &procNetDir)
{
    sockaddr_storage localAddress{};
    sockaddr_storage remoteAddress{};
    socklen_t localSize = sizeof localAddress;
    socklen_t remoteSize = sizeof remoteAddress;
    int type = 0;
    socklen_t typeSize = sizeof type;
    if (socketDescriptor < 0
        || ::getsockopt(socketDescriptor, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0
        || type != SOCK_STREAM
        || ::getsockname(socketDescriptor, reinterpret_cast<sockaddr *>(&localAddress), &localSize)
               != 0
        || ::getpeername(socketDescriptor, reinterpret_cast<sockaddr *>(&remoteAddress),
                         &remoteSize)
               != 0)
        return std::nullopt;
    TcpEndpoint local;
    TcpEndpoint remote;
    if (!endpointOf(localAddress, local) || !endpointOf(remoteAddress, remote))
        return std::nullopt;
    std::optional<uint32_t> uid;
    forEachTable(procNetDir, [&](const std::string &table, bool ipv6) {
        if (!uid)
            uid = connectionPeerUid(table, ipv6, local, remote);
    });
    return uid;
}

} // namespace kdwin
