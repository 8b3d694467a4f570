/*
 * Runs a simulated service inside the test binary for its whole run, and separate service and
 * program processes for tests that need real ones. A GoogleTest environment builds the model and
 * the simulator before the first test and takes them down after the last, so the accessors and
 * resetFamily() work only in between. The window helpers drive widgets directly in this process.
 * ProgramStand instead learns what its processes do from the log in its own root, the simulator's
 * output and /proc.
 */
#include "E2eSupport.h"

#include "KDBroadcastReceiver.h"
#include "KDCommonScreen.h"
#include "KDHome.h"
#include "KDLanguage.h"
#include "KDLineEdit.h"
#include "KDLogLine.h"
#include "KDSocket.h"
#include "KdPlatform.h"
#include "KdTestSupport.h"
#include "ScreenTestSupport.h"
#include "ServiceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

// The program's images from the start: the windows show them before any test
// loads the texts.
static const int resourcesRegistered = registerProgramResources();

namespace {

std::unique_ptr<kdsim::SimServiceModel> g_model;
std::unique_ptr<kdsim::ServiceSimulator> g_simulator;

class SimulatorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        KDLogLine::setMaxLevel(5);
        KDLogLine::setFilePath("C:\\bloat\\UI.txt");
        QDir().mkpath(kdwin::nativePath(QStringLiteral("C:\\bloat")));
        kdtest::shortServiceWaits();
        KD::testing::setHomeWorkerTimings(50, 20);
        // No web service here: its checks (the changelog of an announced
        // version) fail at once on a closed loopback port.
        QFile settings(qEnvironmentVariable("KD_PLATFORM_ROOT") + "/settings.ini");
        // A failed assertion returns from SetUp() here, leaving both global pointers null.
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[WebService]\nBaseUrl=http://127.0.0.1:9\n"
                       "[Update]\nChangelogTimeoutMs=500\nChangelogAttempts=1\n");
        settings.close();

        g_model = std::make_unique<kdsim::SimServiceModel>();
        // Needs the model from the line above, and loads the family before the simulator can take
        // its first request.
        e2e::resetFamily();
        g_simulator = std::make_unique<kdsim::ServiceSimulator>();
        // Set before start(), so that the first request already meets the model.
        g_simulator->setRequestHandler(g_model->handler());
        ASSERT_TRUE(g_simulator->start());
    }
    void TearDown() override
    {
        // The receiver's thread must end while the application object lives.
        KDBroadcastReceiver::shutdownInstance();
        // Stopped first and the model released last, because the simulator's handler came from
        // that model.
        g_simulator->stop();
        g_simulator.reset();
        g_model.reset();
        // The process-wide receiver and data manager end with the program's
        // static objects, after the log's path may already be gone: nothing
        // is logged from here on, so no line lands in a file of no name.
        KDLogLine::setMaxLevel(0);
    }
};

// GoogleTest takes ownership of the environment, so nothing here deletes it. Registering during
// static initialisation puts it in place before the tests run.
const auto *g_environment = ::testing::AddGlobalTestEnvironment(new SimulatorEnvironment);

} // namespace

namespace e2e {

kdsim::ServiceSimulator &simulator()
{
    return *g_simulator;
}

kdsim::SimServiceModel &model()
{
    return *g_model;
}

void resetFamily()
{
    QString error;
    const bool loaded
        = g_model->loadFixture(QStringLiteral(KD_FIXTURES_DIR "/demo-family.json"), &error);
    // A non-fatal check: if the fixture does not load, the faults and the request log of the
    // previous test are still cleared.
    EXPECT_TRUE(loaded) << error.toStdString();
    g_model->clearFaults();
    g_model->clearLog();
}

void loadShippedTexts()
{
    (void)resourcesRegistered;
    (void)g_environment;
    kdtest::loadShippedTexts();
}

void typePassword(QWidget *login, const QString &password)
{
    auto *field = kdtest::child<KDLineEdit>(login, "lineEditPassword");
    // Text left from a refused attempt would otherwise come before the new password.
    field->clear();
    QTest::keyClicks(field, password);
    QTest::keyClick(field, Qt::Key_Return);
}

QString logPath()
{
    return kdwin::nativePath(QStringLiteral("C:\\bloat\\UI.txt"));
}

QByteArray logText()
{
    return kdtest::readFile(logPath());
}

QListWidget *showFamily(KDHome *home)
{
    home->takeUserList(KDDataManager::instance()->getUserInfoList(), 1);
    home->updateHomeScreen();
    home->show();
    return kdtest::child<QListWidget>(home, "listWidgetUsers");
}

KDCommonScreen *openChildSettings(KDHome *home)
{
    QListWidget *list = showFamily(home);
    if (!list || list->count() == 0)
        return nullptr;
    home->itemUserClick(list->item(0));
    KDCommonScreen *host = home->childSettingsHost();
    // Null also when the settings count as open but their host window is missing or hidden.
    return home->isSettingsOpen() && host && host->isVisible() ? host : nullptr;
}

// A failed assertion ends only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
// stop the test too.
void ProgramStand::start()
{
    ASSERT_TRUE(root.isValid());
    env.insert("KD_PLATFORM_ROOT", root.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    log = root.path() + "/drive_c/bloat/UI.txt";
    QDir().mkpath(root.path() + "/drive_c/bloat");

    service.setProcessEnvironment(env);
    service.start(KD_KDSIM_PATH, {"--root", root.path(), "--fixture",
                                  QStringLiteral(KD_FIXTURES_DIR "/demo-family.json")});
    ASSERT_TRUE(service.waitForStarted(5000));
    // The program starts only once this port file exists in the root.
    ASSERT_TRUE(waitUntil([&] {
        return QFile::exists(root.path() + "/drive_c/ProgramData/Tutelio Sarvolt/BRPort.dat");
    }));

    first.setProcessEnvironment(env);
    first.start(QStringLiteral(KD_TUTELIO_PATH), QStringList());
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return connections() == 1; }, 20000));
    // The program logs its connection before the service has taken it in; a
    // broadcast sent in between would reach nobody.
    ASSERT_TRUE(waitUntil([&] { return broadcastListeners() == 1; }, 10000));
}

ProgramStand::~ProgramStand()
{
    // The program ends before its service. This body runs before the members are destroyed, so
    // root can still be told to keep its directory.
    first.terminate();
    first.waitForFinished(5000);
    service.terminate();
    service.waitForFinished(5000);
    if (::testing::Test::HasFailure()) {
        root.setAutoRemove(false);
        std::fprintf(stderr, "The stand's platform root is kept: %s\n", qPrintable(root.path()));
    }
}

int ProgramStand::connections() const
{
    // Counts log lines, not live processes: a copy that has ended still counts, so a first copy
    // and its successor give 2.
    return kdtest::readFile(log).count("Broadcast channel connected.");
}

int ProgramStand::broadcastListeners()
{
    // Drops older output, so that an earlier reply is not taken for this one.
    service.readAllStandardOutput();
    service.write("clients\n");
    static const QRegularExpression count(QStringLiteral("clients: broadcast (\\d+)"));
    QByteArray said;
    while (service.waitForReadyRead(2000)) {
        // A reply may arrive in pieces, so they are gathered and searched again after each read.
        said += service.readAllStandardOutput();
        const QRegularExpressionMatch match = count.match(QString::fromUtf8(said));
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    // Reached after two seconds without output; -1 equals no real count, so a polling caller
    // simply asks again.
    return -1;
}

// Also finds copies the test did not start itself, such as a successor, since a child process
// normally inherits the root's variable.
std::vector<pid_t> programsIn(const QString &root)
{
    std::vector<pid_t> found;
    const QString program = QFileInfo(QStringLiteral(KD_TUTELIO_PATH)).canonicalFilePath();
    const QByteArray marker = "KD_PLATFORM_ROOT=" + root.toUtf8();
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        // Skips entries such as "self", which are not numbers, and processes running another
        // executable.
        if (!number || QFileInfo("/proc/" + entry + "/exe").canonicalFilePath() != program)
            continue;
        QFile environ("/proc/" + entry + "/environ");
        // Entries are separated by NUL and compared whole, so a root of /tmp/a does not match a
        // process in /tmp/ab.
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker))
            found.push_back(pid);
    }
    return found;
}

} // namespace e2e
