// The whole program against the service simulator: one simulator with the
// demo family for the test binary, on its own thread, reached over loopback
// through the port files of the binary's platform root.
#pragma once

#include "KDDataManager.h"
#include "KDUserInfo.h"
#include "KdTestSupport.h"
#include "ServiceSimulator.h"
#include "SimServiceModel.h"

#include <QApplication>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/types.h>
#include <vector>

class KDCommonScreen;
class KDHome;
class QListWidget;

namespace e2e {

// Stands in for the browser: install with QDesktopServices::setUrlHandler
// (method "open") and read what the program asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// The simulator and its model, running for the whole binary.
kdsim::ServiceSimulator &simulator();
kdsim::SimServiceModel &model();
// Back to the demo family, with an empty request log.
void resetFamily();
// The program's images and French texts.
void loadShippedTexts();
// Fills the home screen with the data manager's family, as its worker would,
// shows it and returns its list of rows.
QListWidget *showFamily(KDHome *home);
// Shows the family and opens the first row's settings as its click does; null
// when no row shows or the settings do not open.
KDCommonScreen *openChildSettings(KDHome *home);
// Types the password into a log-in window's field and presses Return.
void typePassword(QWidget *login, const QString &password);
// The text log of the binary's platform root.
QByteArray logText();
QString logPath();

// Runs the event loop until the condition holds or the time is up; a
// condition that never holds fails with the last lines of the log.
template<typename Condition>
::testing::AssertionResult waitUntil(Condition condition, int timeoutMs = 10000)
{
    return kdtest::waitLogged(condition, timeoutMs, logPath());
}

// A test of the whole program that starts from the demo family and the
// shipped texts.
class FamilyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetFamily();
        loadShippedTexts();
    }
};

// The standalone simulator and the real program as processes of their own,
// in a platform root of their own. When the test fails, the root (with the
// program's log) is kept and named.
struct ProgramStand
{
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString log;
    QProcess service;
    QProcess first;

    // The service runs and the first copy's broadcast channel is connected.
    void start();
    ~ProgramStand();
    // The program's copies that connected their broadcast channel, by their log.
    int connections() const;
    // Asks the running simulator how many broadcast connections it holds.
    int broadcastListeners();
    // As e2e::waitUntil, with the stand's log.
    template<typename Condition>
    ::testing::AssertionResult waitUntil(Condition condition, int timeoutMs = 10000) const
    {
        return kdtest::waitLogged(condition, timeoutMs, log);
    }
};

// The program's copies that run in that platform root, by process id.
std::vector<pid_t> programsIn(const QString &root);

} // namespace e2e
