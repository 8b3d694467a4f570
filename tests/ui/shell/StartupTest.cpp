// Start-up's refusals and its wait for the service, against a fake process
// table, recorded sleeps and the service simulator on loopback.
#include "KDLogLine.h"
#include "KDMessageBox.h"
#include "KDStartup.h"
#include "KDWinProcess.h"
#include "KdChildProcess.h"
#include "KdProcess.h"
#include "KdServiceControl.h"
#include "KdTestSupport.h"
#include "ServiceSimulator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using kdwin::testing::FakeProcess;
using kdwin::testing::FakeProcessTable;

QByteArray logText()
{
    return kdtest::readFile(kdwin::nativePath(QStringLiteral("C:\\bloat\\UI.txt")));
}

class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(simulator.start());
        // start() publishes the service as running; each case says otherwise.
        kdwin::removeServiceState(QStringLiteral("rador"));
        // A start that goes on removes leftover setup copies: only below the
        // test's root, never in the machine's folder for temporary files.
        savedTmp = qgetenv("TMPDIR");
        ASSERT_TRUE(QDir().mkpath(tempDir()));
        QFile::setPermissions(tempDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("TMPDIR", QFile::encodeName(tempDir()));
    }
    void TearDown() override
    {
        simulator.stop();
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
    }

    QString tempDir() const { return root.path() + "/tmp"; }

    static FakeProcess process(uint32_t pid, const std::u16string &name, uid_t uid = ::geteuid())
    {
        FakeProcess p;
        p.pid = pid;
        p.exeFile = name;
        p.uid = uid;
        return p;
    }
    static std::u16string ownName() { return KD::WinHelper::getExecutableName(); }

    kdtest::ScopedRoot root;
    kdtest::LogCapture logFile;
    kdsim::ServiceSimulator simulator;
    QByteArray savedTmp;
};

TEST_F(Startup, RefusalsEndTheStartBeforeAnyRequest)
{
    struct Case
    {
        const char *what;
        std::vector<FakeProcess> processes;
        const char *logLine;
        int requests; // 128 with 416 when 1
    };
    const Case cases[] = {
        {"installer, any case",
         {process(10, u"zodiruzavade7.EXE"), process(11, ownName())},
         "KDInstaller process is running. Exit.",
         0},
        {"uninstaller",
         {process(10, u"KDUninstallerv7.exe"), process(11, ownName())},
         "KDUninstaller process is running. Exit.",
         0},
        {"installer while a second copy runs",
         {process(10, u"ZODiruzavade7.exe"), process(11, ownName()), process(12, ownName())},
         "KDInstaller process is running. Exit.",
         0},
        {"second copy of the same user",
         {process(11, ownName()), process(12, ownName())},
         "Another process already running. Exit.",
         1},
    };
    for (const Case &c : cases) {
        QFile::remove(kdwin::nativePath(QStringLiteral("C:\\bloat\\UI.txt")));
        const int before = simulator.requestCount();
        kdtest::SleepRecorder sleeps;
        kdwin::testing::ScopedFakeProcessTable table({c.processes, 0});
        EXPECT_FALSE(KD::checkStartup()) << c.what;
        EXPECT_TRUE(logText().contains(c.logLine)) << c.what;
        EXPECT_TRUE(sleeps.sleeps.empty()) << c.what;
        if (c.requests) {
            ASSERT_TRUE(simulator.waitForRequests(before + 1, 5000)) << c.what;
            const QByteArray request = simulator.lastRequest();
            ASSERT_EQ(request.size(), 156) << c.what;
            // Message type 128 in the header, broadcast type 416 as payload.
            EXPECT_EQ(request.mid(152, 4), QByteArray::fromHex("a0010000")) << c.what;
        } else {
            EXPECT_EQ(simulator.requestCount(), before) << c.what;
        }
    }
}

TEST_F(Startup, CopiesOfOtherUsersOrOtherCaseDoNotCount)
{
    kdwin::publishServiceState(QStringLiteral("rador"), kdwin::SERVICE_RUNNING, ::getpid());
    std::u16string upper = ownName();
    for (char16_t &c : upper)
        c = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    kdwin::testing::ScopedFakeProcessTable table(
        {{process(11, ownName()), process(12, ownName(), ::geteuid() + 1), process(13, upper)}, 0});
    EXPECT_TRUE(KD::checkStartup());
    EXPECT_EQ(simulator.requestCount(), 0);
}

// Processes that another account named like the installer or like the
// program, and copies on another platform root, are no reason to quit; a
// copy of this account on this root still is. Real processes: the other
// account is a uid that the test, run as root, starts them under.
TEST_F(Startup, OnlyThisAccountsCopiesOnThisRootAndItsOrRootsInstallersCount)
{
    kdwin::publishServiceState(QStringLiteral("rador"), kdwin::SERVICE_RUNNING, ::getpid());
    const QString ownName = QString::fromStdU16String(KD::WinHelper::getExecutableName());
    const uid_t other = 4200;
    struct Case
    {
        const char *what;
        QString name;
        std::optional<uid_t> uid;
        QString platformRoot;
        bool starts;
        const char *logLine;
        // The system.json user shows this process as the other account: to
        // the Windows calls both have one SID.
        bool shownAsOther = false;
    };
    const Case cases[] = {
        {"installer of another account",
         "ZODiruzavade7.exe",
         other,
         {},
         true,
         "KDInstaller process is running. Exit."},
        {"uninstaller of another account",
         "kduninstallerv7.exe",
         other,
         {},
         true,
         "KDUninstaller process is running. Exit."},
        {"copy of another account", ownName, other, root.path(), true,
         "Another process already running. Exit.", true},
        {"copy on another platform root",
         ownName,
         {},
         root.path() + "/elsewhere",
         true,
         "Another process already running. Exit."},
        {"installer of this account",
         "ZODiruzavade7.exe",
         {},
         {},
         false,
         "KDInstaller process is running. Exit."},
        {"copy of this account on this root",
         ownName,
         {},
         root.path(),
         false,
         "Another process already running. Exit."},
    };
    kdtest::RootOnlyCases rootOnly;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.uid && !rootOnly.runs(c.what))
            continue;
        QFile::remove(kdwin::nativePath(QStringLiteral("C:\\bloat\\UI.txt")));
        QFile::remove(root.path() + "/system.json");
        if (c.shownAsOther) {
            QFile json(root.path() + "/system.json");
            ASSERT_TRUE(json.open(QIODevice::WriteOnly));
            json.write(R"({"user": {"name": "alice", "uid": 4200}})");
        }
        kdtest::NamedChild child(c.name, c.uid, c.platformRoot);
        ASSERT_TRUE(child.running());
        EXPECT_EQ(KD::checkStartup(), c.starts);
        EXPECT_EQ(logText().contains(c.logLine), !c.starts);
    }
    QFile::remove(root.path() + "/system.json");
    KDTEST_SKIP_LEFT_OUT(rootOnly);
}

// The installer, the uninstaller and the copies of the program are all
// looked for in one walk of the process table.
TEST_F(Startup, OneProcessListServesEveryCheck)
{
    kdwin::publishServiceState(QStringLiteral("rador"), kdwin::SERVICE_RUNNING, ::getpid());
    kdwin::testing::ScopedFakeProcessTable table({{process(11, ownName())}, 0});
    const int before = kdwin::testing::snapshotCount();
    EXPECT_TRUE(KD::checkStartup());
    EXPECT_EQ(kdwin::testing::snapshotCount() - before, 1);
}

// A setup copy left by an earlier run goes when the program goes on, not
// while another copy of the program runs (its setup program may use it).
TEST_F(Startup, LeftoverSetupCopiesGoOnlyWhenTheProgramGoesOn)
{
    kdwin::publishServiceState(QStringLiteral("rador"), kdwin::SERVICE_RUNNING, ::getpid());
    const QString leftover = tempDir() + "/tutelio-setup-k3q9";
    ASSERT_TRUE(QDir().mkpath(leftover));
    QFile setup(leftover + "/TutelioSetup.exe");
    ASSERT_TRUE(setup.open(QIODevice::WriteOnly));
    setup.close();
    {
        kdwin::testing::ScopedFakeProcessTable table(
            {{process(11, ownName()), process(12, ownName())}, 0});
        EXPECT_FALSE(KD::checkStartup());
    }
    EXPECT_TRUE(QFileInfo::exists(leftover));
    kdwin::testing::ScopedFakeProcessTable table({{process(11, ownName())}, 0});
    EXPECT_TRUE(KD::checkStartup());
    EXPECT_FALSE(QFileInfo::exists(leftover));
}

TEST_F(Startup, AFailingProcessListStartsTheInterfaceWithoutWaiting)
{
    kdtest::SleepRecorder sleeps;
    kdwin::testing::ScopedFakeProcessTable table({{}, 5});
    EXPECT_TRUE(KD::checkStartup());
    EXPECT_TRUE(sleeps.sleeps.empty());
    const QByteArray log = logText();
    EXPECT_TRUE(log.contains("[FATAL] Check duplicated failed"));
}

TEST_F(Startup, ServiceReadyAtTheLastProbeIsAccepted)
{
    kdwin::testing::ScopedFakeProcessTable table({{process(11, ownName())}, 0});
    std::vector<kdwin::DWORD> sleeps;
    auto previous = kdwin::testing::setSleepHook([&](kdwin::DWORD ms) {
        sleeps.push_back(ms);
        if (sleeps.size() == 59) // the 60th probe comes after 29500 ms
            kdwin::publishServiceState(QStringLiteral("rador"), kdwin::SERVICE_RUNNING, ::getpid());
    });
    EXPECT_TRUE(KD::checkStartup());
    kdwin::testing::setSleepHook(previous);
    EXPECT_EQ(sleeps.size(), 59u);
    EXPECT_EQ(sleeps.front(), 500u);
}

TEST_F(Startup, ServiceNeverReadyShowsTheBoxThenLogs)
{
    kdwin::testing::ScopedFakeProcessTable table({{process(11, ownName())}, 0});
    kdtest::SleepRecorder sleeps;
    QString shown;
    bool loggedBeforeClose = true;
    KD::StartupOptions options;
    options.runMessageBox = [&](KDMessageBox &box) {
        shown = kdtest::child<QLabel>(&box, "labelMain")->text();
        loggedBeforeClose = logText().contains("Service is not running!!!");
    };
    EXPECT_FALSE(KD::checkStartup(options));
    EXPECT_EQ(sleeps.sleeps.size(), 60u);
    EXPECT_EQ(shown, "Le service n'est pas prêt. Veuillez redémarrer l'application ou "
                     "l'ordinateur !");
    EXPECT_FALSE(loggedBeforeClose);
    EXPECT_TRUE(logText().contains("[ INFO] Service is not running!!!"));
}

} // namespace
