// The listeners' owners from the kernel's socket tables, on hand-written
// lines of "/proc/net/tcp" and "/proc/net/tcp6" (this machine's byte order is
// little-endian, as the lines are).
#include "KdNetTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Uids = std::vector<uint32_t>;

// Stands in front of the test lines as in the kernel's file, so the reader also has to cope with a
// line that describes no socket.
const char *const kTcpHeader = "  sl  local_address rem_address   st tx_queue rx_queue tr "
                               "tm->when retrnsmt   uid  timeout inode\n";

// One table line: local address:port, remote, state, uid.
std::string line(const char *local, const char *state, const char *uid,
                 const char *remote = "00000000:0000")
{
    return std::string("   0: ") + local + " " + remote + " " + state
           + " 00000000:00000000 00:00000000 00000000 " + uid + "        0 12345 1 "
           + "0000000000000000 100 0 0 10 0\n";
}

TEST(NetTable, Ipv4ListenersOnLoopbackOrAnyOfThePort)
{
    // State 0A marks a listening socket. The uids differ from line to line, so an unexpected one
    // in the result points to the check on address, port or state that let it through.
    const std::string table = kTcpHeader + line("0100007F:1388", "0A", "1000")     // 127.0.0.1:5000
                              + line("00000000:1388", "0A", "0")                   // any:5000
                              + line("0101A8C0:1388", "0A", "7")                   // 192.168.1.1
                              + line("0200007F:1388", "0A", "8")                   // 127.0.0.2
                              + line("0100007F:1389", "0A", "9")                   // other port
                              + line("0100007F:1388", "01", "10", "0100007F:C350") // established
                              + line("0100007F:1388", "06", "11")                  // time-wait
                              + "   1: garbage\n" + line("0100007F:1388", "0A", "-1") // bad uid
                              + line("0100007F:XYZ", "0A", "12");
    // Uids come back in the order of the lines, and uid 0 is an ordinary result, not a sign of
    // failure.
    EXPECT_EQ(kdwin::loopbackListenerUids(table, false, 5000), (Uids{1000, 0}));
    EXPECT_EQ(kdwin::loopbackListenerUids(table, false, 5001), (Uids{9}));
    EXPECT_EQ(kdwin::loopbackListenerUids(table, false, 80), Uids{});
    // IPv4 addresses have 8 hex digits and IPv6 ones 32, so the flag has to match the table; a
    // mismatch gives an empty list.
    EXPECT_EQ(kdwin::loopbackListenerUids(table, true, 5000), Uids{}) << "v4 lines in a v6 table";
}

// Only sockets that a connection to 127.0.0.1 can reach: ::1 is another
// address.
TEST(NetTable, Ipv6ListenersOnAnyOrMappedLoopback)
{
    // An IPv6 address is printed as four 32-bit words, each with its bytes swapped on its own. The
    // last word of ::1 is therefore 01000000, and the FFFF of a mapped address shows as FFFF0000
    // in the third word.
    const std::string table
        = kTcpHeader + line("00000000000000000000000001000000:1389", "0A", "1000") // ::1
          + line("00000000000000000000000000000000:1389", "0A", "1001")            // ::
          + line("0000000000000000FFFF00000100007F:1389", "0A", "1002") // ::ffff:127.0.0.1
          + line("0000000000000000FFFF00000101A8C0:1389", "0A", "1003") // ::ffff:192.168.1.1
          + line("000080FE00000000000000000100000A:1389", "0A", "1004") // fe80::
          + line("00000000000000000000000001000000:1389", "01", "1005")
          + line("00000000000000000000000001000000:138A", "0A", "1006");
    // The listener on :: counts because a dual-stack socket there also takes IPv4 connections.
    EXPECT_EQ(kdwin::loopbackListenerUids(table, true, 5001), (Uids{1001, 1002}));
    EXPECT_EQ(kdwin::loopbackListenerUids(table, false, 5001), Uids{}) << "v6 lines in a v4 table";
}

kdwin::TcpEndpoint v4(uint32_t address, uint16_t port)
{
    // An IPv4 endpoint is held in its mapped IPv6 form, as four words in numeric order with the
    // address last, so one value can be matched against lines of either table.
    return {{0, 0, 0x0000FFFFu, address}, port};
}

// The far end of a connection from 127.0.0.1:50000 to 127.0.0.1:5000: the
// line whose own end is the service's port and whose far end is ours.
TEST(NetTable, ConnectionPeerIsTheLineOfTheOtherEnd)
{
    // Both endpoints are given from the client's side; 50000 is C350 in the table and 5000 is
    // 1388.
    const kdwin::TcpEndpoint local = v4(0x7F000001u, 50000);
    const kdwin::TcpEndpoint remote = v4(0x7F000001u, 5000);
    // The same connection seen from our end. Returning its uid 7 would name the caller instead of
    // the service.
    const std::string ours = line("0100007F:C350", "01", "7", "0100007F:1388");
    const std::string listener = line("0100007F:1388", "0A", "8");
    // The far end has the two addresses of our line swapped.
    const auto peer = [&](const char *state, const char *uid) {
        return line("0100007F:1388", state, uid, "0100007F:C350");
    };
    using Uid = std::optional<uint32_t>;
    // States 01 and 03 count as a live far end; 04 and 06 do not, although both ports match. The
    // 06 case carries uid 0, so accepting it would report root as the owner.
    struct Case
    {
        const char *what;
        std::string table;
        bool ipv6;
        // Empty means that no owner was found, which has to stay distinct from uid 0.
        Uid uid;
    } cases[] = {
        {"established", kTcpHeader + ours + listener + peer("01", "1000"), false, 1000},
        {"still in its handshake", kTcpHeader + ours + peer("03", "1001"), false, 1001},
        {"closed, waiting out its time", kTcpHeader + ours + peer("06", "0"), false, {}},
        {"closing", kTcpHeader + ours + peer("04", "1002"), false, {}},
        {"only our own end and the listener", kTcpHeader + ours + listener, false, {}},
        {"another client's connection",
         kTcpHeader + line("0100007F:1388", "01", "9", "0100007F:C351"),
         false,
         {}},
        {"a dual-stack socket, mapped addresses",
         kTcpHeader
             + line("0000000000000000FFFF00000100007F:1388", "01", "1003",
                    "0000000000000000FFFF00000100007F:C350"),
         true, 1003},
        {"::1 is not 127.0.0.1",
         kTcpHeader
             + line("00000000000000000000000001000000:1388", "01", "1004",
                    "00000000000000000000000001000000:C350"),
         true,
         {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kdwin::connectionPeerUid(c.table, c.ipv6, local, remote), c.uid) << c.what;
}

TEST(NetTable, ReadsBothTablesOfAFolderAndSkipsAMissingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&dir](const char *name, const std::string &text) {
        // The file object closes when the lambda returns, so the text is on disk before the lookup
        // opens the table.
        QFile file(dir.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.c_str());
    };
    write("tcp", kTcpHeader + line("0100007F:1388", "0A", "5"));
    // There is no tcp6 file yet; its absence adds nothing and does not spoil the result from tcp.
    EXPECT_EQ(kdwin::loopbackListenerUids(5000, dir.path()), (Uids{5}));
    write("tcp6", kTcpHeader + line("00000000000000000000000000000000:1388", "0A", "6"));
    // Owners from tcp come before those from tcp6.
    EXPECT_EQ(kdwin::loopbackListenerUids(5000, dir.path()), (Uids{5, 6}));
    // With neither table present the list is empty, the same answer as for a port without
    // listeners.
    EXPECT_EQ(kdwin::loopbackListenerUids(5000, dir.path() + "/none"), Uids{});
}

} // namespace
