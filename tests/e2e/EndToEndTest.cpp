// The program as a parent meets it, against the simulator: welcome notice,
// log-in, home screen rows that follow the service's profiles; start-up's
// refusals with real processes; a second copy handing over to the first.
#include "E2eSupport.h"
#include "KDHome.h"
#include "KDLineEdit.h"
#include "KDListWidgetItem.h"
#include "KDLoginAdmin.h"
#include "KDMainParent.h"
#include "KDMessageBox.h"
#include "KDNotificationPopUp.h"
#include "KDStartup.h"
#include "KDWinProcess.h"
#include "KdChildProcess.h"
#include "KdProcess.h"
#include "KdServiceControl.h"
#include "KdTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct ShownRow
{
    QString name;
    QString status;
    bool operator==(const ShownRow &other) const
    {
        return name == other.name && status == other.status;
    }
};

std::vector<ShownRow> shownRows(KDHome *home)
{
    std::vector<ShownRow> rows;
    auto *list = kdtest::child<QListWidget>(home, "listWidgetUsers");
    for (int i = 0; i < list->count(); ++i) {
        auto *row = qobject_cast<KDListWidgetItem *>(list->itemWidget(list->item(i)));
        rows.push_back(
            {row->getUserName(), kdtest::child<QLabel>(row, "labelProfileStatus")->text()});
    }
    return rows;
}

// What the home screen should list for the simulator's profiles.
std::vector<ShownRow> expectedRows()
{
    const kdsim::SimState state = e2e::model().state();
    int normal = 0;
    for (const auto &entry : state.users)
        normal += (entry.second.flags & 0x3f) == 0;
    std::vector<ShownRow> rows;
    for (const auto &entry : state.users) {
        const kdsim::SimUser &user = entry.second;
        if ((user.flags & 0x26) || ((user.flags & 0x01) && normal > 0))
            continue;
        const bool current = (user.flags & 0x40) && !(user.flags & 0x30);
        rows.push_back({QString::fromStdU16String(user.name),
                        current ? QStringLiteral("Protection actuelle") : QString()});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ShownRow &a, const ShownRow &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

class EndToEnd : public e2e::FamilyTest
{
};

TEST_F(EndToEnd, ParentLogsInAndSeesTheFamily)
{
    // Lucas is the child logged in on this computer.
    kdsim::SimUser lucas = *e2e::model().user(4);
    lucas.flags |= 0x40;
    e2e::model().setUser(lucas);
    kdsim::SimUser offline = *e2e::model().user(2);
    offline.flags &= ~0x40;
    e2e::model().setUser(offline);

    KDMainParent controller;
    KDNotificationPopUp *notice = controller.notificationWindow();
    ASSERT_TRUE(notice->isVisible());
    QTest::mouseClick(kdtest::child<QPushButton>(notice, "pushButtonLink"), Qt::LeftButton);
    KDLoginAdmin *login = controller.loginAdminWindow();
    ASSERT_TRUE(login->isVisible());

    auto *field = kdtest::child<KDLineEdit>(login, "lineEditPassword");
    QTest::keyClicks(field, "parent1");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(kdtest::child<QLabel>(login, "labelError")->text(),
              "Le mot de passe n'est pas correct.");

    field->clear();
    QTest::keyClicks(field, "Parent1");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(login->isVisible());
    KDHome *home = controller.homeWindow();
    ASSERT_TRUE(home->isVisible());

    const std::vector<ShownRow> expected = expectedRows();
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_TRUE(e2e::waitUntil([&] { return shownRows(home) == expected; }));
    const std::vector<ShownRow> rows = shownRows(home);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Camille");
    EXPECT_EQ(rows[1].name, "Inès");
    EXPECT_EQ(rows[2].name, "Lucas");
    EXPECT_EQ(rows[2].status, "Protection actuelle");

    // A profile renamed in the service shows its new name once imported.
    kdsim::SimUser camille = *e2e::model().user(3);
    camille.name = u"Zoé";
    e2e::model().setUser(camille);
    ASSERT_TRUE(KDDataManager::instance()->importData());
    EXPECT_TRUE(e2e::waitUntil([&] {
        const std::vector<ShownRow> now = shownRows(home);
        return now.size() == 3 && now[2].name == "Zoé" && now[0].name == "Inès";
    }));
}

// The worker's log-in attempts, counted by their log lines.
int logInAttempts()
{
    return e2e::logText().count("Do logIntoSuitableUser() with the time(s): ");
}

TEST_F(EndToEnd, WorkerLogsInAgainOnlyWhenAComparedFieldChanges)
{
    KDMainParent controller;
    KDHome *home = controller.homeWindow();
    ASSERT_TRUE(e2e::waitUntil([&] { return shownRows(home).size() == 3; }));
    KDDataManager *data = KDDataManager::instance();

    // Only a password hash changes: the worker logs a profile in again.
    int before = logInAttempts();
    kdsim::SimUser lucas = *e2e::model().user(4);
    lucas.passwordHash = u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    e2e::model().setUser(lucas);
    ASSERT_TRUE(data->importData());
    EXPECT_TRUE(e2e::waitUntil([&] { return logInAttempts() > before; }));

    // The same data again: nothing to do.
    QTest::qWait(200);
    before = logInAttempts();
    ASSERT_TRUE(data->importData());
    QTest::qWait(200);
    EXPECT_EQ(logInAttempts(), before);
}

TEST_F(EndToEnd, CopyOfAnotherSessionsUserKeepsTheListEmpty)
{
    // The active session belongs to someone else: this copy leaves the
    // profiles and the logged-in profile to the copy of that user.
    const QString config = kdwin::platformRoot() + "/system.json";
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"sessions": [{"id": 1, "state": "active", "user": "someone-else"}]})");
    }
    {
        KDMainParent controller;
        const int logIns = e2e::model().count(118);
        controller.showHomeScreen();
        // Many worker steps pass in this time.
        QTest::qWait(400);
        EXPECT_TRUE(shownRows(controller.homeWindow()).empty());
        EXPECT_EQ(e2e::model().count(118), logIns);
    }
    QFile::remove(config);
}

TEST_F(EndToEnd, RunningInstallerEndsStartUpBeforeConnecting)
{
    kdtest::NamedChild installer("zoDIRUZAVADE7.exe");
    ASSERT_TRUE(installer.running());
    const int requests = e2e::simulator().requestCount();
    const int clients = e2e::simulator().requestClientCount();
    EXPECT_FALSE(KD::checkStartup());
    EXPECT_EQ(e2e::simulator().requestCount(), requests);
    EXPECT_EQ(e2e::simulator().requestClientCount(), clients);
    EXPECT_TRUE(e2e::logText().contains("KDInstaller process is running. Exit."));
}

TEST_F(EndToEnd, ServiceThatNeverRunsGivesTheNotReadyBox)
{
    // Only this copy of the test program runs, whatever else runs beside it.
    kdwin::testing::FakeProcess self;
    self.pid = static_cast<uint32_t>(::getpid());
    self.exeFile = KD::WinHelper::getExecutableName();
    self.uid = ::geteuid();
    kdwin::testing::ScopedFakeProcessTable table({{self}, 0});
    kdwin::publishServiceState(QStringLiteral("rador"), kdwin::SERVICE_STOPPED, 0);
    KD::StartupOptions options;
    options.serviceWaitMs = 300;
    options.serviceWaitStepMs = 50;
    QString message;
    options.runMessageBox
        = [&](KDMessageBox &box) { message = kdtest::child<QLabel>(&box, "labelMain")->text(); };
    const bool goesOn = KD::checkStartup(options);
    kdwin::publishServiceState(QStringLiteral("rador"), kdwin::SERVICE_RUNNING, ::getpid());
    EXPECT_FALSE(goesOn);
    EXPECT_TRUE(message.startsWith("Le service n'est pas prêt"));
}

using e2e::programsIn;
using e2e::ProgramStand;

TEST_F(EndToEnd, SecondCopyHandsOverToTheFirstAndEnds)
{
    ProgramStand stand;
    ASSERT_NO_FATAL_FAILURE(stand.start());

    QProcess second;
    second.setProcessEnvironment(stand.env);
    second.start(QStringLiteral(KD_TUTELIO_PATH), QStringList());
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(kdtest::readFile(stand.log).contains("Another process already running. Exit."));
    // The service relayed the hand-over to the first copy's broadcast channel.
    EXPECT_TRUE(stand.waitUntil(
        [&] { return kdtest::readFile(stand.log).contains("Got an broadcast item, number: 416"); },
        10000));
    // ... which acts on it as on a double click on its tray icon.
    EXPECT_TRUE(stand.waitUntil(
        [&] { return kdtest::readFile(stand.log).contains("emit systemtray doubleclick"); },
        10000));
    EXPECT_EQ(stand.first.state(), QProcess::Running);
}

TEST_F(EndToEnd, NewCategoryListEndsTheProgramAndASuccessorConnects)
{
    ProgramStand stand;
    ASSERT_NO_FATAL_FAILURE(stand.start());

    stand.service.write("broadcast 513\n");
    ASSERT_TRUE(stand.service.waitForBytesWritten(5000));
    // Sent as soon as the channel is up: the restart must end the program
    // even when asked for while it still builds its windows.
    ASSERT_TRUE(stand.first.waitForFinished(10000));
    EXPECT_EQ(stand.first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(stand.first.exitCode(), 0);
    EXPECT_TRUE(stand.waitUntil([&] { return stand.connections() == 2; }, 20000));

    const std::vector<pid_t> successors = programsIn(stand.root.path());
    EXPECT_EQ(successors.size(), 1u);
    for (const pid_t pid : successors)
        ::kill(pid, SIGTERM);
    EXPECT_TRUE(stand.waitUntil([&] { return programsIn(stand.root.path()).empty(); }, 5000));
}

} // namespace
