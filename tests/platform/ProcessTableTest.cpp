/*
 * Exercises the listing, opening and ending of processes, their tokens and SIDs, on fake process
 * tables and on real Linux processes. A scoped fake table takes the place of the real one until it
 * goes out of scope and supplies fixed pids, owners and injected errors; the helpers walk a
 * snapshot or read a token's user in the same way over both. Failures are told apart by the last
 * error, which has to be read before another call can change it. Handles belong to the caller, and
 * some tests compare the open-handle count before and after to catch a leak.
 */
#include "KdAccounts.h"
#include "KdChildProcess.h"
#include "KdProcess.h"
#include "KdSid.h"
#include "KdTestSupport.h"
#include "KdToken.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kdwin;

namespace {

// One snapshot entry, copied out so that it outlives the entry buffer, which is reused at each
// step of the walk.
struct Listed
{
    DWORD pid;
    std::u16string name;
};

// Collects the entries in snapshot order. The size field must be set before the first call, and
// the walk's closing failure leaves its reason in the last error for the caller to check. The
// snapshot stays open.
std::vector<Listed> walkSnapshot(HANDLE snapshot)
{
    std::vector<Listed> result;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry))
        result.push_back({entry.th32ProcessID, entry.szExeFile});
    return result;
}

std::vector<Listed> listAll()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
    std::vector<Listed> result = walkSnapshot(snapshot);
    // Checked before CloseHandle, which could replace the last error. It tells a walk that reached
    // the end from one that broke off.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    CloseHandle(snapshot);
    return result;
}

// Returns the SID text of the process's user, or a placeholder that no real SID equals, so a
// comparison in the caller fails visibly when the token cannot be opened.
std::u16string tokenSidOf(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return u"<no token>";
    DWORD size = 0;
    // The first call passes no buffer and is expected to fail; it serves to learn the size for the
    // second.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(size);
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), size, &size));
    TOKEN_USER user;
    // Copied out because a byte buffer is not declared with the alignment of TOKEN_USER. The
    // copied Sid pointer still refers to data held elsewhere, so the buffer has to stay alive
    // until the text is made.
    std::memcpy(&user, buffer.data(), sizeof user);
    WCHAR *text = nullptr;
    EXPECT_TRUE(ConvertSidToStringSidW(user.User.Sid, &text));
    // Copied before LocalFree releases the text.
    const std::u16string sid = text ? text : u"";
    LocalFree(text);
    CloseHandle(token);
    return sid;
}

} // namespace

TEST(ProcessTable, FakeSnapshotListsInOrderAndEnds)
{
    // Taken before the snapshot is opened, so that the last line can show that closing it gave its
    // handle back.
    const std::size_t handlesBefore = kdwin::testing::openHandleCount();
    kdwin::testing::ScopedFakeProcessTable table(
        {{{4, u"System"}, {120, u"tutelio.exe"}, {7, u"a.exe"}}});
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);

    PROCESSENTRY32W entry{};
    // The refused call must not use up an entry: the walk below still finds all three.
    entry.dwSize = 100; // a caller that did not set the size is refused
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);

    const std::vector<Listed> listed = walkSnapshot(snapshot);
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].pid, 4u);
    EXPECT_EQ(listed[1].name, u"tutelio.exe");
    EXPECT_EQ(listed[2].pid, 7u);
    // First starts the walk again.
    EXPECT_EQ(walkSnapshot(snapshot).size(), 3u);

    EXPECT_TRUE(CloseHandle(snapshot));
    EXPECT_FALSE(CloseHandle(snapshot)) << "a closed handle is no handle";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The snapshot handle is also dead to the walking calls once closed.
    EXPECT_FALSE(Process32NextW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(kdwin::testing::openHandleCount(), handlesBefore);
}

TEST(ProcessTable, FakeSnapshotFailureAndLongNames)
{
    {
        // An error given with the table makes the snapshot itself fail, which is reported by
        // INVALID_HANDLE_VALUE and not by a null handle.
        kdwin::testing::ScopedFakeProcessTable table({{}, ERROR_ACCESS_DENIED});
        EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    // The failing table has gone out of scope, so this error comes from the missing snapshot flag.
    EXPECT_EQ(CreateToolhelp32Snapshot(0, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A name longer than the entry's field is cut and still ends with a NUL.
    kdwin::testing::ScopedFakeProcessTable table({{{9, std::u16string(400, u'x')}}});
    const std::vector<Listed> listed = listAll();
    ASSERT_EQ(listed.size(), 1u);
    // One place of the field is kept for the NUL: with MAX_PATH at 260, the 400 characters are cut
    // to 259.
    EXPECT_EQ(listed[0].name.size(), MAX_PATH - 1);
}

TEST(ProcessTable, FakeOpenAndTerminate)
{
    kdwin::testing::FakeProcess plain{10, u"a.exe"};
    kdwin::testing::FakeProcess locked{11, u"b.exe"};
    // An open error stops the caller at OpenProcess, while a terminate error lets the open succeed
    // and shows up one step later.
    locked.openError = ERROR_ACCESS_DENIED;
    kdwin::testing::FakeProcess stubborn{12, u"c.exe"};
    stubborn.terminateError = ERROR_ACCESS_DENIED;
    kdwin::testing::ScopedFakeProcessTable table({{plain, locked, stubborn}});

    struct Case
    {
        DWORD pid;
        // Pid 0 and a pid that is not in the table give the same error, while a process that
        // exists but is barred gives another, so a caller can tell "gone" from "not allowed".
        DWORD openError;
    } refused[]
        = {{0, ERROR_INVALID_PARAMETER}, {99, ERROR_INVALID_PARAMETER}, {11, ERROR_ACCESS_DENIED}};
    for (const Case &c : refused) {
        EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, c.pid), nullptr) << c.pid;
        EXPECT_EQ(GetLastError(), c.openError) << c.pid;
    }

    const HANDLE queryOnly = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 10);
    ASSERT_NE(queryOnly, nullptr);
    // Rights are fixed when the handle is opened and tested when it is used, even for a process
    // that could otherwise be ended.
    EXPECT_FALSE(TerminateProcess(queryOnly, 1)) << "needs the terminate right";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(queryOnly);

    const HANDLE c = OpenProcess(PROCESS_TERMINATE, FALSE, 12);
    EXPECT_FALSE(TerminateProcess(c, 1));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(c);

    const HANDLE a = OpenProcess(PROCESS_TERMINATE, FALSE, 10);
    EXPECT_TRUE(TerminateProcess(a, 1));
    EXPECT_FALSE(TerminateProcess(a, 1)) << "it has ended already";
    CloseHandle(a);
    // Ending a fake process takes it out of the table; the two that refused stay, in their old
    // order.
    const std::vector<kdwin::testing::FakeProcess> left = kdwin::testing::fakeProcesses();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].pid, 11u);
    EXPECT_EQ(left[1].pid, 12u);
}

TEST(ProcessTable, TokensCarryTheUserSid)
{
    // Starts out without a system.json, so uids map to SIDs unchanged until the file is written
    // further down.
    kdtest::ScopedRoot root;
    kdwin::testing::FakeProcess mine{20, u"a.exe", ::geteuid()};
    kdwin::testing::FakeProcess other{21, u"a.exe", 4242};
    kdwin::testing::FakeProcess sealed{22, u"a.exe", ::geteuid()};
    // This process can be opened but its token cannot, which separates the two failures.
    sealed.tokenError = ERROR_ACCESS_DENIED;
    kdwin::testing::ScopedFakeProcessTable table({{mine, other, sealed}});
    const std::size_t handlesBefore = kdwin::testing::openHandleCount();

    // The pseudo handle for the current process is not covered by the fake table and reports the
    // real effective uid.
    EXPECT_EQ(tokenSidOf(GetCurrentProcess()), sidStringForUid(::geteuid()));
    for (const auto &p : {mine, other}) {
        const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, p.pid);
        EXPECT_EQ(tokenSidOf(process), sidStringForUid(p.uid)) << p.pid;
        CloseHandle(process);
    }

    HANDLE token = nullptr;
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 22);
    EXPECT_FALSE(OpenProcessToken(process, TOKEN_QUERY, &token));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(process);

    const HANDLE terminateOnly = OpenProcess(PROCESS_TERMINATE, FALSE, 20);
    EXPECT_FALSE(OpenProcessToken(terminateOnly, TOKEN_QUERY, &token)) << "needs the query right";
    CloseHandle(terminateOnly);

    // A token opened without TOKEN_QUERY does not answer; a short buffer is measured.
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), 0, &token));
    DWORD size = 0;
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(token);
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    // Four bytes more than the structure, but too few for the SID that follows it, so the call has
    // to count both parts.
    alignas(TOKEN_USER) BYTE small[sizeof(TOKEN_USER) + 4];
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, small, sizeof small, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A SID takes 8 bytes plus 4 for each sub-authority: one for root, five for other users. With
    // a 16-byte TOKEN_USER that makes 28 or 44 bytes.
    EXPECT_EQ(size, sizeof(TOKEN_USER) + 8 + 4 * (::geteuid() == 0 ? 1 : 5));
    CloseHandle(token);

    // The system.json user stands for this process's own uid.
    QFile config(root.path() + "/system.json");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"user": {"name": "alice", "uid": 1001}})");
    // Closed so that the text is written out before the next query reads the configuration.
    config.close();
    // The change takes effect within the running process, although SIDs were already looked up
    // under the old mapping.
    EXPECT_EQ(tokenSidOf(GetCurrentProcess()), sidStringForUid(1001));
    // Pid 20 was given our effective uid, so the configured user applies to it as well.
    const HANDLE same = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 20);
    EXPECT_EQ(tokenSidOf(same), sidStringForUid(1001));
    CloseHandle(same);
    EXPECT_EQ(kdwin::testing::openHandleCount(), handlesBefore);
}

TEST(ProcessTable, SidTextFromBinary)
{
    struct Case
    {
        // Byte 0 is the revision, byte 1 the number of sub-authorities, the next six the authority
        // with its highest byte first, then four bytes per sub-authority with the lowest first:
        // 0xE9, 3, 0, 0 is 1001. An authority beyond 32 bits is written in hex. The last case
        // announces 16 sub-authorities but holds none, so it must be refused by its count before
        // they are read.
        std::vector<BYTE> sid;
        std::u16string text; // empty: refused
    } cases[] = {
        {{1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xE9, 3, 0, 0},
         u"S-1-5-21-1-2-3-1001"},
        {{1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}, u"S-1-5-18"},
        {{1, 0, 0, 0, 0, 0, 0, 1}, u"S-1-1"},
        {{1, 1, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0xFF, 0xFF},
         u"S-1-0x123456789ABC-4294967295"},
        {{2, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}, u""}, // revision
        {{1, 16, 0, 0, 0, 0, 0, 5}, u""},             // too many sub-authorities
    };
    for (const Case &c : cases) {
        // The table is const and the call takes a pointer to non-const data, hence the copy.
        std::vector<BYTE> bytes = c.sid;
        WCHAR *text = nullptr;
        const BOOL ok = ConvertSidToStringSidW(bytes.data(), &text);
        if (c.text.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(GetLastError(), ERROR_INVALID_SID);
            // A refused SID has no text to compare or free.
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(std::u16string(text), c.text);
        LocalFree(text);
        EXPECT_EQ(detail::sidFromString(c.text), c.sid) << "the reverse form";
    }
}

// The real table: a child of this test under the installer's name.
TEST(ProcessTable, RealProcessFoundByNameAndEnded)
{
    // The name has 17 characters, more than the 15 that the kernel keeps in comm, so a listing
    // based on comm would cut it.
    kdtest::NamedChild child("ZODiruzavade7.exe");
    ASSERT_TRUE(child.running());
    bool found = false;
    bool foundSelf = false;
    for (const Listed &p : listAll()) {
        if (p.pid == child.pid())
            found = p.name == u"ZODiruzavade7.exe";
        if (p.pid == GetCurrentProcessId())
            foundSelf = p.name == u"test_platform";
    }
    EXPECT_TRUE(found) << "the full name, not comm's 15 characters";
    EXPECT_TRUE(foundSelf);

    const HANDLE query = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, child.pid());
    ASSERT_NE(query, nullptr);
    // The uid goes through windowsUid first, because a configured user may stand for our own
    // account.
    EXPECT_EQ(tokenSidOf(query), sidStringForUid(windowsUid(::geteuid())));
    CloseHandle(query);

    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, child.pid());
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(TerminateProcess(process, 1));
    EXPECT_TRUE(child.waitForEnd());
    // Its pid no longer names the process that was opened.
    EXPECT_FALSE(TerminateProcess(process, 1));
    // The handle is still valid, so the error is about the process and not ERROR_INVALID_HANDLE.
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(process);
}

TEST(ProcessTable, EndedUnreapedChildIsNotListed)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, so it neither runs the remaining tests nor flushes output
    // buffers copied from the parent.
    if (pid == 0)
        ::_exit(0);
    bool zombie = false;
    // Waits for up to about two seconds until the kernel shows the child as a zombie. Waiting with
    // waitpid instead would reap it and remove the very state under test.
    for (int i = 0; i < 2000 && !zombie; ++i) {
        QFile status(QString("/proc/%1/status").arg(pid));
        status.open(QIODevice::ReadOnly);
        zombie = status.readAll().contains("State:\tZ");
        if (!zombie)
            QThread::msleep(1);
    }
    bool listed = false;
    for (const Listed &p : listAll())
        listed = listed || p.pid == DWORD(pid);
    ::waitpid(pid, nullptr, 0);
    // Asserted after waitpid, so the child is reaped even when this fails. Without the zombie
    // state the check on the listing would prove nothing.
    ASSERT_TRUE(zombie);
    EXPECT_FALSE(listed);
}

// Ending is refused for another user's process; only the open is tried.
TEST(ProcessTable, RealTerminateOnlyForOwnUser)
{
    QProcess other;
    DWORD pid = 0;
    // Root may signal any process, so under root a refusal can only come from a comparison of
    // users, and a process of another user has to be started for it.
    if (::geteuid() == 0) {
        if (!QFile::exists("/usr/bin/setpriv"))
            GTEST_SKIP() << "no way to start a process of another user";
        other.start("/usr/bin/setpriv",
                    {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sleep", "60"});
        ASSERT_TRUE(other.waitForStarted(5000));
        pid = static_cast<DWORD>(other.processId());
        // setpriv starts as root and changes the user afterwards; opening it earlier would meet a
        // process of our own user.
        for (int i = 0; i < 500; ++i) { // until setpriv has changed the user
            QFile status(QString("/proc/%1/status").arg(pid));
            status.open(QIODevice::ReadOnly);
            if (status.readAll().contains("Uid:\t65534"))
                break;
            QThread::msleep(2);
        }
    } else {
        pid = 1; // init belongs to root
    }
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, pid), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The query right is granted across users, so a caller can still find out who owns a process
    // that it may not end.
    const HANDLE query = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    EXPECT_NE(query, nullptr) << "looking is allowed";
    CloseHandle(query);
    // Only started in the root branch; it is killed here so that the sleep does not outlive the
    // test.
    if (other.state() != QProcess::NotRunning) {
        other.kill();
        other.waitForFinished(5000);
    }
}

TEST(ProcessTable, SystemVersionAndWow64)
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 10u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    // Too small for the structure, so the call must refuse it instead of writing past the size the
    // caller declared.
    info.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExW(&info));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // Set to TRUE beforehand, so the FALSE below must come from the call.
    BOOL wow64 = TRUE;
    EXPECT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_EQ(wow64, FALSE);
    // A number that was not handed out as a handle has to be refused, not followed as a pointer.
    EXPECT_FALSE(IsWow64Process(reinterpret_cast<HANDLE>(0x1234), &wow64));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// The facts the start-up checks add to the Windows calls: the Linux account
// and the platform root a process runs under.
TEST(ProcessTable, LinuxUidAndPlatformRootOfRealAndFakeProcesses)
{
    kdtest::ScopedRoot root;
    // The trailing slash makes the text differ from the root's own path, so a plain string
    // comparison would miss the match.
    kdtest::NamedChild same("kd-same", std::nullopt, root.path() + "/");
    kdtest::NamedChild elsewhere("kd-elsewhere", std::nullopt, root.path() + "/elsewhere");
    kdtest::NamedChild inherited("kd-inherited"); // the test program's own root, not this one
    ASSERT_TRUE(same.running() && elsewhere.running() && inherited.running());
    EXPECT_TRUE(sharesPlatformRoot(same.pid())) << "the same folder, however written";
    EXPECT_FALSE(sharesPlatformRoot(elsewhere.pid()));
    EXPECT_FALSE(sharesPlatformRoot(inherited.pid()));
    EXPECT_TRUE(sharesPlatformRoot(GetCurrentProcessId())) << "whatever its environment says";
    // Pid 0 names no process and therefore shares no root.
    EXPECT_FALSE(sharesPlatformRoot(0));
    // A start value that the call has to replace with the real uid.
    uid_t uid = 12345;
    EXPECT_TRUE(processLinuxUid(same.pid(), &uid));
    EXPECT_EQ(uid, ::geteuid());
    // Kept while the child runs, because the pid has to be asked for again after it has ended.
    const DWORD ended = same.pid();
    same.process.kill();
    ASSERT_TRUE(same.waitForEnd());
    EXPECT_FALSE(processLinuxUid(ended, &uid)) << "ended";

    kdwin::testing::FakeProcess moved{7, u"a.exe", 4242};
    moved.otherPlatformRoot = true;
    // From here on pids are looked up in the fake table: 6 keeps the default, which shares our
    // root, and 7 is marked as living under another one.
    kdwin::testing::ScopedFakeProcessTable table({{{6, u"b.exe", 0}, moved}});
    EXPECT_TRUE(processLinuxUid(7, &uid));
    EXPECT_EQ(uid, 4242u);
    EXPECT_FALSE(sharesPlatformRoot(7));
    EXPECT_TRUE(sharesPlatformRoot(6));
    EXPECT_FALSE(processLinuxUid(8, &uid)) << "not in the table";
}
