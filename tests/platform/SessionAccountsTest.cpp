/*
 * Tests the session, user name and account calls, which take their answers from system.json in the
 * test root or, where that says nothing, from the real system. The helpers sessions, sessionUser
 * and allAccounts copy what the calls return into plain rows and free the returned buffers, so
 * that tests can compare whole lists. The last tests combine these calls in watchStep and count
 * how often the underlying files are read, to show that unchanged files are not read again and
 * that a change is seen at the next call.
 */
#include "KdAccounts.h"
#include "KdFileWatch.h"
#include "KdSession.h"
#include "KdSystemConfig.h"
#include "KdTestSupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace kdwin;

namespace {

// Opening for writing alone discards the previous text, and the file is closed on return, so the
// next call sees only the new description.
void writeSystemJson(const QString &root, const QByteArray &json)
{
    QFile file(root + "/system.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
}

struct SessionRow
{
    DWORD id;
    WTS_CONNECTSTATE_CLASS state;
    std::u16string station;
    bool operator==(const SessionRow &o) const
    {
        return id == o.id && state == o.state && station == o.station;
    }
};

// The names are copied into strings before WTSFreeMemory, because the pointers in the list must
// not be used after it has been freed.
std::vector<SessionRow> sessions()
{
    WTS_SESSION_INFOW *list = nullptr;
    DWORD count = 0;
    EXPECT_TRUE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &list, &count));
    std::vector<SessionRow> rows;
    for (DWORD i = 0; i < count; ++i)
        rows.push_back({list[i].SessionId, list[i].State, list[i].pWinStationName});
    WTSFreeMemory(list);
    return rows;
}

// Empty with the error in *error when the query fails.
std::u16string sessionUser(DWORD id, DWORD *error = nullptr)
{
    WCHAR *name = nullptr;
    DWORD bytes = 0;
    if (!WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, id, WTSUserName, &name, &bytes)) {
        if (error)
            *error = GetLastError();
        return {};
    }
    // The length is given in bytes and includes the terminator: "bob" gives (3 + 1) * 2 = 8.
    EXPECT_EQ(bytes, (std::char_traits<char16_t>::length(name) + 1) * 2);
    const std::u16string result = name;
    WTSFreeMemory(name);
    return result;
}

// Asks the C library directly, which gives the tests an expected name that does not come from the
// calls under test. An unknown uid gives an empty name.
std::u16string passwdNameOf(uid_t uid)
{
    const struct passwd *entry = getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name).toStdU16String() : std::u16string();
}

struct AccountRow
{
    std::u16string name;
    std::u16string fullName;
    DWORD rid;
    bool disabled;
    bool operator==(const AccountRow &o) const
    {
        return name == o.name && fullName == o.fullName && rid == o.rid && disabled == o.disabled;
    }
};

// Lets a failed comparison print names and numbers in place of raw bytes.
std::ostream &operator<<(std::ostream &out, const AccountRow &row)
{
    return out << QString::fromStdU16String(row.name).toStdString() << "/" << row.rid
               << (row.disabled ? " disabled" : "");
}

// Walks the accounts the way the data manager does, perCall entries at a time.
std::vector<AccountRow> allAccounts(DWORD perCall, std::vector<NET_API_STATUS> *statuses = nullptr)
{
    std::vector<AccountRow> rows;
    // Each entry carries the index to continue from, so the one from the last entry of a page
    // becomes the start of the next call.
    DWORD index = 0;
    NET_API_STATUS status;
    do {
        DWORD count = 0;
        void *buffer = nullptr;
        status = NetQueryDisplayInformation(nullptr, 1, index, perCall, MAX_PREFERRED_LENGTH,
                                            &count, &buffer);
        if (statuses)
            statuses->push_back(status);
        // Both accepted statuses come with a page of entries; any other ends the walk and returns
        // the rows gathered so far.
        if (status != NERR_Success && status != ERROR_MORE_DATA)
            break;
        const auto *entries = static_cast<const NET_DISPLAY_USER *>(buffer);
        for (DWORD i = 0; i < count; ++i) {
            rows.push_back({entries[i].usri1_name, entries[i].usri1_full_name,
                            entries[i].usri1_user_id,
                            (entries[i].usri1_flags & UF_ACCOUNTDISABLE) != 0});
            index = entries[i].usri1_next_index;
        }
        // Each page has its own buffer. The rows hold copies of its strings, so it can be released
        // before the next call.
        NetApiBufferFree(buffer);
    } while (status == ERROR_MORE_DATA);
    return rows;
}

} // namespace

TEST(Sessions, DefaultIsOneActiveConsoleOfTheProcessUser)
{
    kdtest::ScopedRoot root;
    EXPECT_EQ(sessions(), (std::vector<SessionRow>{{1, WTSActive, u"Console"}}));
    // There is no system.json yet, so the owner comes from the effective uid. Writing a user name
    // into the file below changes the owner without a new session.
    EXPECT_EQ(sessionUser(1), passwdNameOf(::geteuid()));

    // The system.json user owns it then.
    writeSystemJson(root.path(), R"({"user": {"name": "alice"}})");
    EXPECT_EQ(sessionUser(1), u"alice");
}

TEST(Sessions, ListedInSystemJson)
{
    kdtest::ScopedRoot root;
    // A state may be a short word, the Windows constant's name or its number, where 4 means
    // disconnected. Session 3 names no station and must be listed as "Console"; session 0 has no
    // user.
    writeSystemJson(root.path(), R"({"sessions": [
        {"id": 0, "state": "disconnected", "station": "Services"},
        {"id": 3, "state": "WTSActive", "user": "bob"},
        {"id": 5, "state": 4, "user": "carol", "station": "RDP-Tcp#1"}]})");
    EXPECT_EQ(sessions(), (std::vector<SessionRow>{{0, WTSDisconnected, u"Services"},
                                                   {3, WTSActive, u"Console"},
                                                   {5, WTSDisconnected, u"RDP-Tcp#1"}}));
    EXPECT_EQ(sessionUser(3), u"bob");
    EXPECT_EQ(sessionUser(0), u"") << "a session without a user";

    // An empty name is also the valid answer for a session without a user, so the error is needed
    // to recognise a session that does not exist.
    DWORD error = 0;
    EXPECT_EQ(sessionUser(9, &error), u"");
    EXPECT_EQ(error, ERROR_CTX_WINSTATION_NOT_FOUND);
    WCHAR *text = nullptr;
    DWORD bytes = 0;
    EXPECT_FALSE(
        WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, 3, WTSDomainName, &text, &bytes));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(Sessions, RefusedCallsAndBadDescriptions)
{
    kdtest::ScopedRoot root;
    WTS_SESSION_INFOW *list = nullptr;
    DWORD count = 0;
    // The same call succeeds elsewhere with version 1; here the version 2 alone makes it invalid,
    // and in the next call the server handle does.
    EXPECT_FALSE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 2, &list, &count));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(WTSEnumerateSessionsW(reinterpret_cast<HANDLE>(0x10), 0, 1, &list, &count));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // One fault per text: sessions that are not a list, an entry without an id, an unknown state
    // name and a negative id. Each must fail the whole call and not just drop the entry.
    for (const QByteArray &json :
         {QByteArray(R"({"sessions": 3})"), QByteArray(R"({"sessions": [{"state": "active"}]})"),
          QByteArray(R"({"sessions": [{"id": 1, "state": "asleep"}]})"),
          QByteArray(R"({"sessions": [{"id": -1}]})")}) {
        writeSystemJson(root.path(), json);
        EXPECT_FALSE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &list, &count))
            << json.constData();
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }
}

TEST(Accounts, UserName)
{
    kdtest::ScopedRoot root;
    const std::u16string expected = passwdNameOf(::geteuid());
    WCHAR buffer[257];
    DWORD size = 257;
    ASSERT_TRUE(GetUserNameW(buffer, &size));
    EXPECT_EQ(std::u16string(buffer), expected);
    // The returned size counts characters with the terminator, so it is one more than the length
    // of the name.
    EXPECT_EQ(size, expected.size() + 1);

    writeSystemJson(root.path(), R"({"user": {"name": "alexandra", "uid": 1001}})");
    // "alexandra" needs nine characters and a terminator. With room for five the call fails and
    // sets size to 10, and the second call succeeds with exactly that value as its capacity.
    size = 5;
    EXPECT_FALSE(GetUserNameW(buffer, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 10u);
    ASSERT_TRUE(GetUserNameW(buffer, &size));
    EXPECT_EQ(std::u16string(buffer), u"alexandra");
    // Only the uid of the running process is replaced by the configured one.
    EXPECT_EQ(windowsUid(::geteuid()), 1001u);
    EXPECT_EQ(windowsUid(::geteuid() + 1), ::geteuid() + 1) << "other uids stay themselves";
}

TEST(Accounts, PagedListFromSystemJson)
{
    kdtest::ScopedRoot root;
    writeSystemJson(root.path(), R"({"accounts": [
        {"name": "anna", "fullName": "Anna B", "uid": 1001},
        {"name": "ben", "uid": 1002, "disabled": true},
        {"name": "chloe", "uid": 1003},
        {"name": "dan", "uid": 1004, "disabled": false},
        {"name": "eve", "uid": 1005, "disabled": true}]})");
    const std::vector<AccountRow> expected = {{u"anna", u"Anna B", 1001, false},
                                              {u"ben", u"", 1002, true},
                                              {u"chloe", u"", 1003, false},
                                              {u"dan", u"", 1004, false},
                                              {u"eve", u"", 1005, true}};
    std::vector<NET_API_STATUS> statuses;
    // Five accounts, two at a time, arrive as 2, 2 and 1. The first two calls therefore report
    // more data and the third reports success, whereas a single large request needs one call.
    EXPECT_EQ(allAccounts(2, &statuses), expected);
    EXPECT_EQ(statuses, (std::vector<NET_API_STATUS>{ERROR_MORE_DATA, ERROR_MORE_DATA, 0}));
    statuses.clear();
    EXPECT_EQ(allAccounts(1000, &statuses), expected);
    EXPECT_EQ(statuses, (std::vector<NET_API_STATUS>{0}));

    // Beyond the end: nothing, and no buffer to free.
    DWORD count = 7;
    void *buffer = &count;
    EXPECT_EQ(NetQueryDisplayInformation(nullptr, 1, 5, 10, MAX_PREFERRED_LENGTH, &count, &buffer),
              NERR_Success);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(buffer, nullptr);
}

TEST(Accounts, AtMostOneHundredPerCall)
{
    kdtest::ScopedRoot root;
    QByteArray json = R"({"accounts": [)";
    // The comma goes in front of every entry but the first, and account i gets the uid 2000 + i,
    // so the last one is 2149.
    for (int i = 0; i < 150; ++i)
        json += (i ? "," : "") + QByteArray(R"({"name": "u)") + QByteArray::number(i)
                + R"(", "uid": )" + QByteArray::number(2000 + i) + "}";
    writeSystemJson(root.path(), json + "]}");
    std::vector<NET_API_STATUS> statuses;
    const std::vector<AccountRow> rows = allAccounts(1000, &statuses);
    ASSERT_EQ(rows.size(), 150u);
    EXPECT_EQ(rows[149].rid, 2149u);
    // Although 1000 were requested, the first call stops early and reports more data; the second
    // delivers the rest.
    EXPECT_EQ(statuses, (std::vector<NET_API_STATUS>{ERROR_MORE_DATA, 0}));
}

TEST(Accounts, RefusedQueries)
{
    kdtest::ScopedRoot root;
    DWORD count = 0;
    void *buffer = nullptr;
    // Each row breaks one argument and leaves the others usable: a foreign server, a level other
    // than 1, and a request for zero entries.
    struct Case
    {
        const char16_t *server;
        DWORD level;
        DWORD requested;
        NET_API_STATUS status;
    } cases[] = {
        {u"\\\\other", 1, 10, ERROR_BAD_NETPATH},
        {nullptr, 2, 10, ERROR_INVALID_LEVEL},
        {nullptr, 1, 0, ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NetQueryDisplayInformation(c.server, c.level, 0, c.requested,
                                             MAX_PREFERRED_LENGTH, &count, &buffer),
                  c.status);
    // An account without a name makes the whole description invalid.
    writeSystemJson(root.path(), R"({"accounts": [{"uid": 1001}]})");
    EXPECT_EQ(NetQueryDisplayInformation(nullptr, 1, 0, 10, MAX_PREFERRED_LENGTH, &count, &buffer),
              ERROR_INVALID_DATA);
}

// The real backend against the passwd database as getent reports it.
TEST(Accounts, PasswdAccounts)
{
    kdtest::ScopedRoot root;
    QProcess getent;
    getent.start("getent", {"passwd"});
    ASSERT_TRUE(getent.waitForFinished(10000));
    std::vector<AccountRow> expected;
    for (const QString &line : QString::fromLocal8Bit(getent.readAllStandardOutput()).split('\n')) {
        // A passwd line has seven fields split by colons. Field 2 is the uid, field 4 the comment
        // with the full name and field 6 the shell; shorter lines, such as the empty one at the
        // end, are skipped.
        const QStringList f = line.split(':');
        if (f.size() < 7)
            continue;
        const uint uid = f[2].toUInt();
        // Only uids from 1000 to 59999 are expected in the list, which leaves out system accounts.
        if (uid < 1000 || uid > 59999)
            continue;
        // Keeps the part after the last slash, so "/usr/sbin/nologin" becomes "nologin" and marks
        // the account as disabled.
        const QString shell = f[6].section('/', -1);
        // The full name ends at the first comma: "Anna B,Room 1" gives "Anna B". Rows are compared
        // in order, so the accounts must come in the order getent prints them.
        expected.push_back({f[0].toStdU16String(), f[4].section(',', 0, 0).toStdU16String(), uid,
                            shell == "nologin" || shell == "false"});
    }
    EXPECT_EQ(allAccounts(1000), expected);
}

namespace {

// One step of the home screen's watch: the active session's user and the
// program's own user.
std::u16string watchStep()
{
    const std::vector<SessionRow> rows = sessions();
    const std::u16string user = rows.empty() ? std::u16string() : sessionUser(rows[0].id);
    WCHAR own[257] = {};
    DWORD size = 257;
    EXPECT_TRUE(GetUserNameW(own, &size));
    // The session's owner and the program's own user come from different calls but must agree at
    // every step, including just after system.json has changed.
    EXPECT_EQ(own, user);
    return user;
}

// Trusts a file's times as soon as it has changed, for the duration of a test.
class SettledAtOnce
{
public:
    // Keeps the earlier settle time so that the destructor can put it back, even when a failed
    // ASSERT leaves the test early. Otherwise later tests would run with the shortened time.
    SettledAtOnce() : saved(kdwin::testing::setFileSettleTime(0)) {}
    ~SettledAtOnce() { kdwin::testing::setFileSettleTime(saved); }

private:
    int saved;
};

} // namespace

// system.json and the passwd database are read once while they stay as they
// are, however often the watch asks; a change shows at the next call.
TEST(SystemFiles, ReadAgainOnlyWhenChanged)
{
    kdtest::ScopedRoot root;
    SettledAtOnce settled;
    const std::u16string own = passwdNameOf(::geteuid());
    // This step does the initial reading. The counters are taken only after it, so they measure
    // just what later calls add.
    ASSERT_EQ(watchStep(), own);
    const int parses = kdwin::testing::systemConfigParses();
    const int passwdReads = kdwin::testing::passwdReads();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(watchStep(), own);
    // The list is fetched twice for its effect on the counters; equal sizes are only a side check.
    EXPECT_EQ(allAccounts(1000).size(), allAccounts(1000).size());
    EXPECT_EQ(kdwin::testing::systemConfigParses(), parses)
        << "a missing file is not looked for again";
    EXPECT_EQ(kdwin::testing::passwdReads(), passwdReads);

    writeSystemJson(root.path(), R"({"user": {"name": "alice"}})");
    EXPECT_EQ(watchStep(), u"alice");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(watchStep(), u"alice");
    // One parse covers all six steps since the file was written.
    EXPECT_EQ(kdwin::testing::systemConfigParses(), parses + 1);

    writeSystemJson(root.path(), R"({"user": {"name": "robert"}})");
    EXPECT_EQ(watchStep(), u"robert");
    ASSERT_TRUE(QFile::remove(root.path() + "/system.json"));
    EXPECT_EQ(watchStep(), own);
    // Three changes in all, each parsed once: the file with "alice", the one with "robert" and its
    // removal. The passwd database was not touched, so its count has not moved.
    EXPECT_EQ(kdwin::testing::systemConfigParses(), parses + 3);
    EXPECT_EQ(kdwin::testing::passwdReads(), passwdReads);
}

// A file rewritten within the same tick of the file system's clock keeps its
// times and size; it is read again until its last change is old enough.
TEST(SystemFiles, RecentRewriteOfTheSameSizeIsSeen)
{
    kdtest::ScopedRoot root;
    // All names have five letters, so each rewrite leaves the file size the same and size alone
    // cannot reveal the change. The settle time keeps its normal value here, unlike in the test
    // above.
    const char *names[] = {"alice", "carol", "david", "erika"};
    for (const char *name : names) {
        writeSystemJson(root.path(), QByteArray(R"({"user": {"name": ")") + name + "\"}}");
        EXPECT_EQ(watchStep(), QString(name).toStdU16String());
    }
}
