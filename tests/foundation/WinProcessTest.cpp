/*
 * Exercises the helpers for processes, sessions, SIDs, services and the uninstaller launch, mostly
 * against a fake process table, a system.json in the test's root and a launch recorder. The last
 * test runs real child processes. The fakes are scoped objects and must stay alive while the calls
 * under test run. Around each fixture test the number of open handles is compared, which also
 * covers the error paths. Log lines are taken and cleared between steps so that exact output can
 * be compared.
 */
#include "KDLogLine.h"
#include "KDWinError.h"
#include "KDWinProcess.h"
#include "KdAccounts.h"
#include "KdChildProcess.h"
#include "KdProcess.h"
#include "KdServiceControl.h"
#include "KdSid.h"
#include "KdTestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace KD::WinHelper;
using kdwin::DWORD;
namespace fake = kdwin::testing;

namespace {

// Each test logs into a fresh root, so its lines can be read back.
class WinProcessTest : public ::testing::Test
{
protected:
    // Taken after the fixture's members are built and compared before they are destroyed, so they
    // do not disturb the difference. The test body's locals are already gone by then, so handles
    // they release do not count as left open.
    void SetUp() override { handlesBefore = fake::openHandleCount(); }
    void TearDown() override
    {
        EXPECT_EQ(fake::openHandleCount(), handlesBefore) << "a handle was left open";
    }
    // The lines written so far without their date and time; the log starts again.
    QStringList takeLines()
    {
        QStringList lines = log.lines();
        lines.removeAll(QString());
        // The date and time take up the first 24 characters. What remains starts at the level, as
        // in "[ INFO] ...", so a change to the width of the log prefix breaks the exact
        // comparisons in this fixture.
        for (QString &line : lines)
            line = line.mid(24);
        // Deleting the file is what empties the log. It relies on the logger creating the file
        // again for the next line.
        QFile::remove(log.path());
        return lines;
    }
    void writeSystemJson(const QByteArray &json)
    {
        // WriteOnly truncates, so each call replaces the whole description and leaves nothing from
        // the one before. The file is closed when the function returns, before the helpers read
        // it.
        QFile file(root.path() + "/system.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    kdtest::ScopedRoot root;
    kdtest::LogCapture log;
    std::size_t handlesBefore = 0;
};

// Without a uid the entry belongs to the account running the test, which makes it count as the
// same user.
fake::FakeProcess process(DWORD pid, const char16_t *name, uid_t uid = ::geteuid())
{
    fake::FakeProcess p;
    p.pid = pid;
    p.exeFile = name;
    p.uid = uid;
    return p;
}

// The error that a call throws, as "message - code"; empty when nothing is thrown.
template<typename F>
std::string thrown(F call)
{
    // Other exception types are not caught and fail the test. For PID 99 below, the message
    // "OpenProcess 99 failed" with code 87 comes back as "OpenProcess 99 failed - 87".
    try {
        call();
    } catch (const KD::WinError &error) {
        return std::string(error.what()) + " - " + std::to_string(error.code().value());
    }
    return {};
}

} // namespace

TEST_F(WinProcessTest, NameMatchingCaseRules)
{
    // PIDs 30 and 31 have names that differ in case alone. That separates the two rules:
    // "zodiruzavade7.exe" is reported as running, yet no entry matches it exactly. A name without
    // its extension matches neither way.
    fake::ScopedFakeProcessTable table(
        {{process(4, u"System"), process(30, u"zodiruzavade7.EXE"),
          process(31, u"ZODiruzavade7.exe"), process(32, u"KDUninstallerv7.exe")}});
    struct Case
    {
        std::u16string name;
        bool running;               // without regard to case
        std::vector<DWORD> counted; // exact
    } cases[] = {
        {u"ZODiruzavade7.exe", true, {31}},
        {u"zodiruzavade7.exe", true, {}},
        {u"ZODIRUZAVADE7.EXE", true, {}},
        {u"kduninstallerv7.exe", true, {}},
        {u"KDUninstallerv7.exe", true, {32}},
        {u"ZODiruzavade7", false, {}},
        {u"other.exe", false, {}},
    };
    for (const Case &c : cases) {
        const std::string label = QString::fromStdU16String(c.name).toStdString();
        EXPECT_EQ(isProcessRunning(c.name), c.running) << label;
        EXPECT_EQ(countRunningProcess(c.name, false), c.counted) << label;
    }
    // The names are given in the opposite order to the table. The result follows the table, so 31
    // still comes before 32.
    EXPECT_EQ(countRunningProcess(
                  std::vector<std::u16string>{u"KDUninstallerv7.exe", u"ZODiruzavade7.exe"}, false),
              (std::vector<DWORD>{31, 32}))
        << "in list order";

    // Drops the lines written by the loop above, so that the exact comparison covers just the next
    // two calls.
    takeLines();
    isProcessRunning(u"ZODiruzavade7.exe");
    countRunningProcess(u"ZODiruzavade7.exe", false);
    EXPECT_EQ(takeLines(),
              QStringList({"[ INFO] KD::WinHelper::isProcessRunning: ZODiruzavade7.exe",
                           "[TRACE] KD::WinHelper::countRunningProcess IN - sameUser = false",
                           "[DEBUG] Found process ZODiruzavade7.exe with PID 31",
                           "[TRACE] KD::WinHelper::countRunningProcess OUT"}));
}

TEST_F(WinProcessTest, SingleInstanceCountsTheSameUserOnly)
{
    fake::FakeProcess unreadable = process(43, u"tutelio");
    unreadable.tokenError = kdwin::ERROR_ACCESS_DENIED;
    fake::FakeProcess closed = process(44, u"tutelio");
    closed.openError = kdwin::ERROR_ACCESS_DENIED;
    fake::ScopedFakeProcessTable table(
        {{process(40, u"tutelio"), process(41, u"tutelio", 4242), process(42, u"tutelio"),
          unreadable, closed, process(45, u"other")}});
    takeLines();
    // PID 41 has another owner, 43 logs a warning because its token cannot be read, and 44 cannot
    // be opened and leaves no line. They are left out without an exception, so one unreadable
    // process does not spoil the count of the others.
    EXPECT_EQ(countRunningProcess(u"tutelio", true), (std::vector<DWORD>{40, 42}));
    EXPECT_EQ(takeLines(),
              QStringList({"[TRACE] KD::WinHelper::countRunningProcess IN - sameUser = true",
                           "[DEBUG] Found process tutelio with PID 40",
                           "[DEBUG] Found process tutelio with PID 42",
                           "[ WARN] OpenProcessToken failed - 5",
                           "[TRACE] KD::WinHelper::countRunningProcess OUT"}));
    // Without the owner check every process of that name counts, including the two that refuse
    // access.
    EXPECT_EQ(countRunningProcess(u"tutelio", false), (std::vector<DWORD>{40, 41, 42, 43, 44}));

    // Under the system.json user the same processes still belong to this user.
    writeSystemJson(R"({"user": {"name": "alice", "uid": 1001}})");
    EXPECT_EQ(countRunningProcess(u"tutelio", true), (std::vector<DWORD>{40, 42}));
}

// Any account can name its process like the installer: only this account's
// processes and root's are seen by name. A copy counts for the single
// instance only when it runs as this Linux account (whatever Windows user
// system.json shows) on this platform root.
TEST_F(WinProcessTest, OtherAccountsAndOtherRootsAreNotTheProducts)
{
    // One above the current uid, so it differs from this account whichever one runs the test.
    const uid_t other = ::geteuid() + 1;
    fake::FakeProcess elsewhere = process(42, u"tutelio");
    elsewhere.otherPlatformRoot = true;
    fake::ScopedFakeProcessTable table(
        {{process(30, u"ZODiruzavade7.exe", other), process(31, u"KDUninstallerv7.exe", 0),
          process(40, u"tutelio"), process(41, u"tutelio", other), elsewhere}});
    EXPECT_FALSE(isProcessRunning(u"ZODiruzavade7.exe"));
    EXPECT_TRUE(isProcessRunning(u"kduninstallerv7.exe")) << "root's";
    // Here system.json names the owner of PID 41 as the Windows user. If the count compared
    // against that user, it would return 41 and not 40.
    writeSystemJson(R"({"user": {"name": "alice", "uid": )" + QByteArray::number(other) + "}}");
    EXPECT_EQ(countRunningProcess(u"tutelio", true), (std::vector<DWORD>{40}));
    // With sameUser off, neither the owner nor the platform root is looked at, so this count is
    // wider than isProcessRunning, which passes over other accounts' processes.
    EXPECT_EQ(countRunningProcess(u"tutelio", false), (std::vector<DWORD>{40, 41, 42}));
}

TEST_F(WinProcessTest, ListFailuresThrow)
{
    {
        // The second member makes the snapshot itself fail. isProcessRunning answers false in that
        // case, while counting and ending by name throw.
        fake::ScopedFakeProcessTable table({{}, kdwin::ERROR_NOT_ENOUGH_MEMORY});
        EXPECT_FALSE(isProcessRunning(u"ZODiruzavade7.exe"));
        EXPECT_EQ(thrown([] { countRunningProcess(u"a", false); }),
                  "CreateToolhelp32Snapshot failed - 8");
        EXPECT_EQ(thrown([] { terminateProcess(std::vector<std::u16string>{u"a"}); }),
                  "CreateToolhelp32Snapshot failed - 8");
    }
    fake::ScopedFakeProcessTable empty({});
    EXPECT_FALSE(isProcessRunning(u"a"));
    // The snapshot succeeds here, but there is no first entry to read. Code 18 is
    // ERROR_NO_MORE_FILES, and it is passed on as an exception and not turned into an empty
    // result.
    EXPECT_EQ(thrown([] { countRunningProcess(u"a", true); }), "Process32First failed - 18");
}

TEST_F(WinProcessTest, TerminateByNamePasses)
{
    // One recorder serves all three parts, so its list has to be cleared before each new part.
    kdtest::SleepRecorder sleeps;
    fake::FakeProcess locked = process(51, u"b.exe");
    locked.openError = kdwin::ERROR_ACCESS_DENIED;
    fake::FakeProcess stubborn = process(52, u"b.exe");
    stubborn.terminateError = kdwin::ERROR_ACCESS_DENIED;

    // Processes that can be ended go in the first pass.
    {
        fake::ScopedFakeProcessTable table(
            {{process(50, u"a.exe"), process(53, u"c.exe"), process(54, u"a.exe")}});
        // Both processes named a.exe, 50 and 54, go in the same pass, so a single pause of 10 ms
        // is recorded and 53 is left alone.
        terminateProcess(std::vector<std::u16string>{u"a.exe"});
        ASSERT_EQ(fake::fakeProcesses().size(), 1u);
        EXPECT_EQ(fake::fakeProcesses()[0].pid, 53u);
        EXPECT_EQ(sleeps.sleeps, std::vector<DWORD>({10}));
    }
    // Ones that cannot be opened or ended: six passes, 60 ms of pauses, no throw;
    // the killable one listed after them still ends.
    sleeps.sleeps.clear();
    {
        fake::ScopedFakeProcessTable table({{locked, stubborn, process(55, u"b.exe")}});
        takeLines();
        terminateProcess(std::vector<std::u16string>{u"b.exe"});
        // The parentheses build six elements of value 10. Braces would build the two elements 6
        // and 10.
        EXPECT_EQ(sleeps.sleeps, std::vector<DWORD>(6, 10));
        const std::vector<fake::FakeProcess> left = fake::fakeProcesses();
        ASSERT_EQ(left.size(), 2u);
        // The survivors keep their table order: 51, which could not be opened, stands at index 0
        // and 52 at index 1.
        EXPECT_EQ(left[1].pid, 52u);
        const QStringList lines = takeLines();
        EXPECT_EQ(lines.first(), "[TRACE] KD::WinHelper::terminateProcess IN");
        EXPECT_EQ(lines.last(), "[TRACE] KD::WinHelper::terminateProcess OUT");
        // Each pass tries both processes again and logs both failures, so six passes leave six
        // lines for each of them.
        EXPECT_EQ(lines.filter("Terminate process exception: OpenProcess 51 failed").size(), 6);
        EXPECT_EQ(lines.filter("Terminate process exception: TerminateProcess 52 failed").size(),
                  6);
        EXPECT_TRUE(lines.contains("[TRACE] KD::WinHelper::terminateProcess OUT - 55"));
    }
    // Nothing to end: one pass, one pause.
    sleeps.sleeps.clear();
    fake::ScopedFakeProcessTable table({{process(4, u"System")}});
    terminateProcess(std::vector<std::u16string>{u"a.exe"});
    EXPECT_EQ(sleeps.sleeps, std::vector<DWORD>({10}));
}

// Ending by PID reports a failure to the caller, whereas ending by name logs it and carries on. A
// PID that is not in the table fails at the opening step, and one that refuses to end fails at the
// next.
TEST_F(WinProcessTest, TerminateOneProcessThrows)
{
    fake::FakeProcess stubborn = process(61, u"b.exe");
    stubborn.terminateError = kdwin::ERROR_ACCESS_DENIED;
    fake::ScopedFakeProcessTable table({{process(60, u"a.exe"), stubborn}});
    // The DWORD cast picks the overload for a single process.
    EXPECT_EQ(thrown([] { terminateProcess(DWORD(99)); }), "OpenProcess 99 failed - 87");
    EXPECT_EQ(thrown([] { terminateProcess(DWORD(61)); }), "TerminateProcess 61 failed - 5");
    takeLines();
    EXPECT_EQ(thrown([] { terminateProcess(DWORD(60)); }), "");
    EXPECT_EQ(takeLines(), QStringList({"[TRACE] KD::WinHelper::terminateProcess IN - 60",
                                        "[TRACE] KD::WinHelper::terminateProcess OUT - 60"}));
    // PID 60 is gone and the stubborn 61 remains.
    EXPECT_EQ(fake::fakeProcesses().size(), 1u);
}

TEST_F(WinProcessTest, WaitForCountsCallsAndSleeps)
{
    struct Case
    {
        // The predicate is true on exactly this call. The counter is already 1 at the first
        // comparison, so 0 never matches.
        int trueOnCall; // 0: never
        int timeout;
        int step;
        bool result;
        // With a timeout of zero or less the predicate is not called at all, so the result is
        // false even where the first call would have been true.
        int calls;
        std::vector<DWORD> sleeps;
    } cases[] = {
        {1, 30000, 500, true, 1, {}},
        {0, 30000, 500, false, 60, std::vector<DWORD>(60, 500)},
        {3, 30000, 500, true, 3, {500, 500}},
        {1, 0, 500, false, 0, {}},
        {1, -5, 500, false, 0, {}},
        {0, 1000, 400, false, 3, {400, 400, 400}}, // the last step overshoots
        {0, 3, 0, false, 3, {1, 1, 1}},            // a step of 0 would never end
        {0, 2, -7, false, 2, {1, 1}},
    };
    for (const Case &c : cases) {
        kdtest::SleepRecorder sleeps;
        int calls = 0;
        // Each round checks first and then sleeps one step. For 1000 and 400 the checks fall at 0,
        // 400 and 800, and the third sleep runs on to 1200 with no check after it. Steps of 0 and
        // -7 are raised to 1, so a timeout of 3 gives three rounds.
        const bool result = waitFor([&] { return ++calls == c.trueOnCall; }, c.timeout, c.step);
        EXPECT_EQ(result, c.result) << c.timeout << "/" << c.step;
        EXPECT_EQ(calls, c.calls) << c.timeout << "/" << c.step;
        EXPECT_EQ(sleeps.sleeps, c.sleeps) << c.timeout << "/" << c.step;
    }
}

TEST_F(WinProcessTest, ActiveSessionAndItsUser)
{
    // Default: one active console session of this process's user.
    EXPECT_EQ(getActiveSessionId(), 1u);
    EXPECT_EQ(getSessionUserName(1), kdwin::currentUserName());
    // Guards the comparison above, which would also hold if both names were empty.
    EXPECT_FALSE(getSessionUserName(1).empty());

    writeSystemJson(R"({"sessions": [{"id": 0, "state": "disconnected"},
        {"id": 2, "state": "connected", "user": "ann"}, {"id": 3, "state": "active", "user": "bob"},
        {"id": 4, "state": "active", "user": "cid"}]})");
    // Sessions 3 and 4 are both active, and the first in the list wins. Session 2 is merely
    // connected and is passed over.
    EXPECT_EQ(getActiveSessionId(), 3u);
    EXPECT_EQ(getSessionUserName(3), u"bob");
    EXPECT_EQ(getSessionUserName(2), u"ann");
    // Session 7 is not listed, and the lookup throws where it could have returned an empty name.
    EXPECT_EQ(thrown([] { getSessionUserName(7); }), "WTSQuerySessionInformationW failed - 7022");

    writeSystemJson(
        R"({"sessions": [{"id": 0, "state": "disconnected"}, {"id": 5, "state": "idle"}]})");
    // When no session is active the answer is 0, without an exception.
    EXPECT_EQ(getActiveSessionId(), 0u);
    writeSystemJson(R"({"sessions": {}})");
    // The sessions value is an object where a list is expected, so the enumeration fails with 13,
    // ERROR_INVALID_DATA.
    EXPECT_EQ(thrown([] { getActiveSessionId(); }), "WTSEnumerateSessionsW failed - 13");
}

TEST_F(WinProcessTest, UserSidAndRid)
{
    const uid_t uid = ::geteuid();
    EXPECT_EQ(getCurrentUserSid(), kdwin::sidStringForUid(uid));
    // Root is shown as the local system account, whose SID S-1-5-18 ends in 18. Other accounts use
    // their uid as the last part.
    EXPECT_EQ(getCurrentUserRid(), uid == 0 ? u"18" : QString::number(uid).toStdU16String());

    // From here on the uid in system.json takes the place of the real one, so the results no
    // longer depend on who runs the test.
    writeSystemJson(R"({"user": {"uid": 1001}})");
    const std::u16string sid = getCurrentUserSid();
    EXPECT_EQ(sid.substr(0, 9), u"S-1-5-21-");
    EXPECT_EQ(sid.substr(sid.size() - 5), u"-1001");
    EXPECT_EQ(getCurrentUserRid(), u"1001");

    // sidToString on hand-made SIDs.
    kdwin::BYTE good[]
        = {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xE9, 3, 0, 0};
    EXPECT_EQ(sidToString(good), u"S-1-5-21-1-2-3-1001");
    kdwin::BYTE bad[] = {3, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
    // A malformed SID has to end in an exception, here with 1337, ERROR_INVALID_SID, and not in a
    // partial string.
    EXPECT_EQ(thrown([&] { sidToString(bad); }), "ConvertSidToStringSid failed - 1337");

    // A process whose token cannot be read, or that was opened without the query right.
    fake::FakeProcess sealed = process(70, u"a.exe");
    sealed.tokenError = kdwin::ERROR_ACCESS_DENIED;
    fake::ScopedFakeProcessTable table({{sealed, process(71, u"b.exe")}});
    // Opening the process succeeds, because the fake refuses access at its token. The handle stays
    // the test's own and has to be closed here, or TearDown reports it as left open.
    kdwin::HANDLE h = kdwin::OpenProcess(kdwin::PROCESS_QUERY_INFORMATION, kdwin::FALSE, 70);
    EXPECT_EQ(thrown([&] { getProcessUserSid(h); }), "OpenProcessToken failed - 5");
    kdwin::CloseHandle(h);
    // PID 71 has no failure set. The token is refused because the handle carries the right to
    // terminate but not the right to query.
    h = kdwin::OpenProcess(kdwin::PROCESS_TERMINATE, kdwin::FALSE, 71);
    EXPECT_EQ(thrown([&] { getProcessUserSid(h); }), "OpenProcessToken failed - 5");
    kdwin::CloseHandle(h);
    // The handle is used after closing on purpose: a dead handle must give 6,
    // ERROR_INVALID_HANDLE, and not someone's SID.
    EXPECT_EQ(thrown([&] { getProcessUserSid(h); }), "OpenProcessToken failed - 6");
}

TEST_F(WinProcessTest, CallUninstallerResults)
{
    // The link /proc/self/exe points to the running program, so the folder does not depend on the
    // working directory.
    const QString ownFolder = QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).path();
    struct Case
    {
        DWORD answer;
        // Results follow the ShellExecute convention: values above 32 mean the launch succeeded,
        // and smaller ones are error codes. Access denied has no message of its own and gets the
        // one for unknown errors.
        kdwin::INT_PTR result; // 0: above 32
        const char *line;      // null: none
    } cases[] = {
        {kdwin::ERROR_FILE_NOT_FOUND, 2, "[ INFO] [CALL UNINSTALLER] Could not find executable."},
        {kdwin::ERROR_BAD_FORMAT, 11,
         "[ INFO] [CALL UNINSTALLER] Provided file isn't an executable and/or an invalid "
         "executable."},
        {kdwin::ERROR_ACCESS_DENIED, 5,
         "[ INFO] [CALL UNINSTALLER] An unknown critical error has occurred. Unable to launch "
         "executable."},
        {0, 0, nullptr},
    };
    for (const Case &c : cases) {
        // A new recorder for each row keeps the request count at one. It is gone after the loop,
        // which is why the last call of this test reaches the real launcher.
        fake::LaunchRecorder recorder;
        recorder.answer = c.answer;
        takeLines();
        const kdwin::INT_PTR result = CallUninstaller();
        if (c.result)
            EXPECT_EQ(result, c.result);
        else
            EXPECT_GT(result, 32);
        QStringList expected{"[ INFO] KD::WinHelper::CallUninstaller - IN"};
        if (c.line)
            expected << c.line;
        expected << "[ INFO] KD::WinHelper::CallUninstaller - OUT";
        EXPECT_EQ(takeLines(), expected);

        ASSERT_EQ(recorder.requests.size(), 1u);
        const fake::LaunchRequest &request = recorder.requests[0];
        EXPECT_EQ(request.verb, u"RUNAS");
        // The file name is asked for with a backslash, as on Windows, and the program resolved
        // from it is an ordinary path with a slash.
        EXPECT_EQ(QString::fromStdU16String(request.file), ownFolder + "\\KDUninstallerv7.exe");
        EXPECT_EQ(request.program, ownFolder + "/KDUninstallerv7.exe") << "beside the executable";
        EXPECT_TRUE(request.arguments.isEmpty());
    }
    // The real launcher: there is no uninstaller beside the test program.
    ASSERT_FALSE(QFile::exists(ownFolder + "/KDUninstallerv7.exe"));
    EXPECT_EQ(CallUninstaller(), 2);
}

TEST_F(WinProcessTest, ServiceRunningState)
{
    EXPECT_FALSE(isServiceRunning()) << "no state published";
    QProcess ended;
    ended.start("/bin/true", QStringList());
    ended.waitForFinished(5000);
    struct Case
    {
        // The PID alone is not enough: with this live test process as the owner, the pending and
        // stopped states still count as not running.
        DWORD state;
        qint64 pid;
        bool running;
    } cases[] = {
        {kdwin::SERVICE_RUNNING, ::getpid(), true},
        {kdwin::SERVICE_START_PENDING, ::getpid(), false},
        {kdwin::SERVICE_STOPPED, ::getpid(), false},
        {kdwin::SERVICE_RUNNING, ended.processId(), false}, // stale pid
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(kdwin::publishServiceState("rador", c.state, c.pid));
        EXPECT_EQ(isServiceRunning(), c.running) << c.state << " " << c.pid;
    }
    // This service is published as running with a live PID, so once rador is removed, a lookup
    // that ignored the name would still answer true.
    ASSERT_TRUE(kdwin::publishServiceState("other", kdwin::SERVICE_RUNNING, ::getpid()));
    ASSERT_TRUE(kdwin::removeServiceState("rador"));
    EXPECT_FALSE(isServiceRunning()) << "only rador counts";
}

TEST_F(WinProcessTest, ExecutableAndSystem)
{
    const QString exe = QFileInfo("/proc/self/exe").symLinkTarget();
    EXPECT_EQ(QString::fromStdU16String(getExecutablePath()), exe);
    // This is the file name of the test binary, so renaming the build target means changing this
    // line too.
    EXPECT_EQ(getExecutableName(), u"test_foundation");
    EXPECT_FALSE(isWow64());
    // Starts as false, so the true expected below can come from nothing but the call.
    bool vista = false;
    EXPECT_EQ(isVistaOrLater(vista), kdwin::S_OK);
    EXPECT_TRUE(vista);
}

// The real process table: this test's own child under the installer's name
// (on this test's platform root, as a copy must be to count), and this test
// program itself for the single-instance count.
TEST_F(WinProcessTest, RealProcessesFoundCountedAndEnded)
{
    kdtest::NamedChild child("ZODiruzavade7.exe", std::nullopt, root.path());
    ASSERT_TRUE(child.running());
    EXPECT_TRUE(isProcessRunning(u"zodiruzavade7.EXE"));
    const std::vector<DWORD> exact = countRunningProcess(u"ZODiruzavade7.exe", true);
    // Looks for the child's PID in the list and does not compare the whole list, because other
    // processes of that name may be running on the machine.
    EXPECT_NE(std::find(exact.begin(), exact.end(), child.pid()), exact.end());
    const std::vector<DWORD> otherCase = countRunningProcess(u"zodiruzavade7.exe", false);
    EXPECT_EQ(std::find(otherCase.begin(), otherCase.end(), child.pid()), otherCase.end());

    // The calling process is part of its own count, so a caller that looks for a second instance
    // has to allow for itself.
    const std::vector<DWORD> self = countRunningProcess(getExecutableName(), true);
    EXPECT_NE(std::find(self.begin(), self.end(), DWORD(::getpid())), self.end());

    terminateProcess(child.pid());
    EXPECT_TRUE(child.waitForEnd());

    // By name, under a name no other process carries.
    kdtest::SleepRecorder sleeps;
    // Ending by name hits each match, so the test's own PID goes into the name to keep test runs
    // at the same time from ending each other's children.
    const QString unique = QString("kdtest-%1.exe").arg(::getpid());
    kdtest::NamedChild named(unique);
    ASSERT_TRUE(named.running());
    terminateProcess(std::vector<std::u16string>{unique.toStdU16String()});
    EXPECT_TRUE(named.waitForEnd());
}
