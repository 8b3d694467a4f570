#include "KdNetTable.h"

#include <QFile>

#include <arpa/inet.h>
#include <array>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace kdwin {

namespace {

constexpr const char *kListenState = "0A";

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
    words = {};
    for (size_t i = 0; i < count; ++i) {
        uint32_t raw = 0;
        if (!parseHex32(hex.substr(i * 8, 8), raw))
            return false;
        words[i] = ntohl(raw);
    }
    return true;
}

bool reachesLoopback(const std::array<uint32_t, 4> &w, bool ipv6)
{
    if (!ipv6)
        return w[0] == 0 || w[0] == 0x7F000001u;
    const bool prefixZero = w[0] == 0 && w[1] == 0;
    const bool any = prefixZero && w[2] == 0 && w[3] == 0;
    const bool loopback = prefixZero && w[2] == 0 && w[3] == 1;
    const bool mapped = prefixZero && w[2] == 0x0000FFFFu && w[3] == 0x7F000001u;
    return any || loopback || mapped;
}

} // namespace

std::vector<uint32_t> loopbackListenerUids(const std::string &table, bool ipv6, uint16_t port)
{
    std::vector<uint32_t> uids;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid ...
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uidText;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits
              >> uidText))
            continue;
        if (state != kListenState)
            continue;
        const size_t colon = local.find(':');
        if (colon == std::string::npos)
            continue;
        uint32_t localPort = 0;
        std::array<uint32_t, 4> address{};
        if (!parseHex32(local.substr(colon + 1), localPort) || localPort != port
            || !parseAddress(local.substr(0, colon), ipv6, address)
            || !reachesLoopback(address, ipv6))
            continue;
        char *end = nullptr;
        const unsigned long uid = std::strtoul(uidText.c_str(), &end, 10);
        if (uidText.empty() || *end != '\0' || uid > UINT32_MAX)
            continue;
        uids.push_back(static_cast<uint32_t>(uid));
    }
    return uids;
}

std::vector<uint32_t> loopbackListenerUids(uint16_t port, const QString &procNetDir)
{
    std::vector<uint32_t> uids;
    for (const bool ipv6 : {false, true}) {
        QFile file(procNetDir + (ipv6 ? QStringLiteral("/tcp6") : QStringLiteral("/tcp")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A size of 0 is what the kernel reports for these files: read to the end.
        const std::vector<uint32_t> found
            = loopbackListenerUids(file.readAll().toStdString(), ipv6, port);
        uids.insert(uids.end(), found.begin(), found.end());
    }
    return uids;
}

} // namespace kdwin
