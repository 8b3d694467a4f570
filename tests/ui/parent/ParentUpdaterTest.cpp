// The updater page against the simulated service and the web-service
// stand-in: its states, the progress it follows, the watchdog, the stored
// check time and installation mode, the changelog check, and the checks a
// downloaded setup program passes before it is started with administrator
// rights.
#include "ChildTestSupport.h"
#include "DataManagerFixture.h"
#include "KDHome.h"
#include "KDNotificationPopUp.h"
#include "KDParentUpdater.h"
#include "KDPortFile.h"
#include "KDPushButton.h"
#include "KDStyle.h"
#include "KDWinRegistry.h"
#include "KdLaunch.h"
#include "SimUpdateSigning.h"
#include "WebServiceStandIn.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <unistd.h>

namespace {

using Check = KDParentUpdater::SetupCheck;

// Windows form of the file that signedSetup() writes under its default name. downloadDir() gives
// the native form of the same folder, so tests can report this path to the page and inspect the
// file on disk.
const char16_t *const kSetupPath = u"C:\\ProgramData\\Tutelio Sarvolt\\Download\\TutelioSetup.exe";
// Key that holds InstallMode. SetUp() stores "1" there; an accepted start of the setup program
// turns it into "0", and a refused one must leave it alone.
const char16_t *const kUninstallKey
    = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rador";

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Returns "<missing>" when the key cannot be opened, so a failed read cannot pass for a stored
// value in a comparison.
std::u16string regRead(kdwin::HKEY root, const std::u16string &path, const char16_t *name)
{
    kdwin::HKEY key = nullptr;
    std::u16string value = u"<missing>";
    if (KD::WinHelper::createRegistryKey(root, path, key)) {
        KD::WinHelper::readRegistryString(key, name, value);
        kdwin::RegCloseKey(key);
    }
    return value;
}

// A null value deletes the entry, while a pointer to an empty string stores an empty entry.
// LastCheckTimeIsStoredAndShown needs both, because the page treats them differently. The
// assertion returns from this helper alone; the calling test goes on.
void regWrite(kdwin::HKEY root, const std::u16string &path, const char16_t *name,
              const std::u16string *value)
{
    kdwin::HKEY key = nullptr;
    ASSERT_TRUE(KD::WinHelper::createRegistryKey(root, path, key));
    if (value)
        KD::WinHelper::writeRegistryString(key, name, *value);
    else
        kdwin::RegDeleteValueW(key, name);
    kdwin::RegCloseKey(key);
}

// Replaces the whole content but keeps the permissions of an existing file. The QFile closes at
// the end of the scope, so the bytes are on disk when the caller signs or launches the file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Pictures of the page for a look at it, when KD_SHOTS_DIR names a folder.
void shot(QWidget &page, const char *name)
{
    const QString dir = qEnvironmentVariable("KD_SHOTS_DIR");
    if (!dir.isEmpty())
        page.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Stands in for the desktop's browser.
class Browser : public QObject
{
    Q_OBJECT
public:
    // Holds fully encoded addresses, so percent escapes such as %22 can be compared literally with
    // changeLogLink().
    QStringList opened;
public slots:
    // QDesktopServices finds this method by its name, given as the string "open", so it has to
    // stay a slot with that name and a single QUrl parameter.
    void open(const QUrl &url) { opened << url.toString(QUrl::FullyEncoded); }
};

class ParentUpdater : public kdtest::DataManagerTest
{
protected:
    void SetUp() override
    {
        childtest::prepare();
        ASSERT_TRUE(web.start());
        // The change-log time-out of 400 ms with a single attempt keeps failing checks short. A
        // reply delayed by 1500 ms therefore counts as no answer, which
        // ChangelogCheckEncodesTheOfferedVersion uses.
        writeRootFile("settings.ini",
                      "[WebService]\nBaseUrl=" + QByteArray::fromStdString(web.baseUrl())
                          + "\n[Update]\nPublicKey=" + kdsim::updateSigningPublicKey().toLatin1()
                          + "\nChangelogTimeoutMs=400\nChangelogAttempts=1\n");
        // Names the helper that elevated launches go through;
        // ConfirmedInstallStartsTheVerifiedSetupElevated expects this very path as the started
        // program.
        writeRootFile("system.json",
                      "{\"elevated\": true, \"elevationHelper\": \"/usr/bin/pkexec\"}");
        kdwin::testing::resetForTest(kdwin::platformRoot()); // settings are read once per root
        DataManagerTest::SetUp();
        // Clears what an earlier test left in the static state. Afterwards lastStatus() reads -1,
        // the "none given" value in ProgressCodes.
        KD::testing::resetUpdaterState();
        // Three minutes, far longer than these tests run, so the watchdog cannot fire by accident.
        // The watchdog test shortens it for itself.
        KD::testing::setUpdaterWatchdogTimeout(180000);
        // A fixed, well-formed time despite the variable's name. LastCheckTimeIsStoredAndShown
        // expects the page to show exactly this text.
        const std::u16string never = u"2026-01-02 03:04:05";
        regWrite(HKEY_CURRENT_USER, u"Software\\rador", u"LastTimeCheckUpdate", &never);
        // Starting from "1" makes the change to "0" visible when a setup program is started.
        const std::u16string one = u"1";
        regWrite(HKEY_LOCAL_MACHINE, kUninstallKey, u"InstallMode", &one);
        // Removing the folder first drops setup programs, signatures and links that an earlier
        // test may have put there.
        QDir(downloadDir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(downloadDir()));
        // Whatever the umask, no folder above the download folder is shared.
        for (QDir up(downloadDir()); up.cdUp() && up.absolutePath() != kdwin::platformRoot();)
            QFile::setPermissions(up.absolutePath(), QFile::ReadOwner | QFile::WriteOwner
                                                         | QFile::ExeOwner | QFile::ReadGroup
                                                         | QFile::ExeGroup | QFile::ReadOther
                                                         | QFile::ExeOther);
        // The private copies of started setup programs stay below the root.
        savedTmp = qgetenv("TMPDIR");
        const QString tmp = kdwin::platformRoot() + QStringLiteral("/tmp");
        ASSERT_TRUE(QDir().mkpath(tmp));
        // Owner-only access (0700) for the folder that receives the private copies.
        QFile::setPermissions(tmp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        // The loop above begins with the parent folder, so the download folder gets its own mode
        // here: 0750, with nothing for others. A wider mode could make the file checks fail for a
        // reason the test did not intend.
        QFile::setPermissions(downloadDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 | QFile::ReadGroup | QFile::ExeGroup);
    }

    // Runs even when a test stops at a failed assertion, so a pretended file owner or a changed
    // TMPDIR does not reach the next test.
    void TearDown() override
    {
        KD::testing::setPortFileOwner(std::nullopt);
        DataManagerTest::TearDown();
        web.stop();
        // qgetenv() gives a null array for an unset variable and an empty one for a variable set
        // to nothing. Testing for null restores each case as it was.
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
    }

    // Settings are read once per root, so a test that rewrites settings.ini after SetUp() must
    // also call resetForTest() before the new values count.
    static void writeRootFile(const char *name, const QByteArray &text)
    {
        writeFile(kdwin::platformRoot() + QLatin1Char('/') + QLatin1String(name), text);
    }

    static QString downloadDir()
    {
        return kdwin::nativePath(QStringLiteral("C:\\ProgramData\\Tutelio Sarvolt\\Download"));
    }

    // A setup program in the download folder, signed by the simulator's key.
    static QString signedSetup(const QString &name = QStringLiteral("TutelioSetup.exe"))
    {
        const QString path = downloadDir() + QLatin1Char('/') + name;
        writeFile(path, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                        | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther);
        EXPECT_TRUE(kdsim::signSetupFile(path));
        return path;
    }

    static KDPushButton *button(KDParentUpdater &page, const char *name)
    {
        return kdtest::child<KDPushButton>(&page, QLatin1String(name));
    }
    // Reads the "text" property through QObject, so the same helper serves labels and buttons.
    static QString text(KDParentUpdater &page, const char *name)
    {
        QObject *object = kdtest::child<QObject>(&page, QLatin1String(name));
        return object->property("text").toString();
    }

    // The page as the service's offer of a new version leaves it.
    static void offer(KDParentUpdater &page, const std::u16string &version = u"8.0.1.0")
    {
        QSignalSpy answered(&page, &KDParentUpdater::changeLogChecked);
        page.showCheckUpdateStatus(0, version);
        ASSERT_TRUE(answered.wait(10000)) << "no answer about the change log";
    }

    kdsim::WebServiceStandIn web;
    // Null when TMPDIR was not set before the test.
    QByteArray savedTmp;
};

// Brings a fresh page into a known, deliberately altered state for each status, then checks that
// the status alone restores the buttons, the mode and the link.
TEST_F(ParentUpdater, StatusTable)
{
    const QString check = utf8("Vérifier la mise à jour");
    const QString none = utf8("Pas de mise à jour disponible");
    // The mode tells what the check button stands for: 0 is ready to check and 2 has an update to
    // install. Mode 1, a check under way, is covered by LastCheckTimeIsStoredAndShown.
    struct Case
    {
        int status;
        int mode;
        QString button;
        bool linkHidden;
        QString link; // after a 420 set the link's text
        bool linkEnabled;
    };
    // Status 4 hides the link without touching its text: the row expects the download error that
    // code 420 put there beforehand. Statuses 6 and 7 set that same text with the link visible.
    const Case cases[] = {
        {0, 2, utf8("Installer la mise à jour"), false, utf8("Mise à jour disponible"), true},
        {2, 0, check, false, none, false},
        {3, 0, check, false, none, false},
        {4, 0, check, true, childtest::common("ids_download_error"), false},
        {5, 0, check, false, childtest::common("ids_silent_install_stop"), false},
        {6, 0, check, false, childtest::common("ids_download_error"), false},
        {7, 0, check, false, childtest::common("ids_download_error"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        KDParentUpdater page;
        EXPECT_EQ(text(page, "labelVersion"), QStringLiteral("8.0.0"));
        EXPECT_TRUE(button(page, "btChangeLogLink")->isHidden()); // idle after construction
        // Gives the link a known error text, so a status that writes its own text can be told from
        // one that leaves the old one.
        page.showUpdateProgress(420, u"");
        // Both buttons are switched off so that the later isEnabled() checks prove the status call
        // switched them on again.
        button(page, "btCheckUpdate")->setEnabled(false);
        button(page, "btUninstall")->setEnabled(false);
        // An offer needs the helper because its link is enabled when the change-log answer
        // arrives, not by the status call itself. The other statuses take effect at once.
        if (c.status == 0)
            offer(page);
        else
            page.showCheckUpdateStatus(c.status, u"");
        EXPECT_EQ(KDParentUpdater::lastStatus(), c.status);
        EXPECT_EQ(page.checkUpdateMode(), c.mode);
        EXPECT_EQ(text(page, "btCheckUpdate"), c.button);
        EXPECT_TRUE(button(page, "btCheckUpdate")->isEnabled());
        EXPECT_TRUE(button(page, "btUninstall")->isEnabled());
        KDPushButton *link = button(page, "btChangeLogLink");
        EXPECT_EQ(link->isHidden(), c.linkHidden);
        EXPECT_EQ(link->text(), c.link);
        EXPECT_EQ(link->isEnabled(), c.linkEnabled);
        EXPECT_EQ(link->styleSheet().contains("underline"), c.linkEnabled);
        if (c.linkEnabled) {
            EXPECT_TRUE(link->styleSheet().contains("color:" + KD::paletteText(14)))
                << "the program's link colour, not the browser's blue";
        }
        EXPECT_EQ(kdtest::maybeChild<KDNotificationPopUp>(&page) != nullptr, c.status == 0);
        shot(page, QByteArray("updater-status-" + QByteArray::number(c.status)).constData());
        if (c.status == 0) {
            // A running download changes nothing that the offer showed.
            page.showCheckUpdateStatus(1, u"");
            EXPECT_EQ(page.checkUpdateMode(), 2);
            EXPECT_EQ(link->text(), c.link);
            // A second offer replaces the pop-up.
            offer(page);
            // Counting the children shows that the first pop-up is gone and not merely covered by
            // the second.
            EXPECT_EQ(page.findChildren<KDNotificationPopUp *>().size(), 1);
        }
    }
}

// Reports progress to a page that shows an offer but has not asked for a download itself. A
// finished download (419) is then announced, yet the page starts nothing.
TEST_F(ParentUpdater, ProgressCodes)
{
    // Puts a valid, signed program in place, so the finished row cannot stay idle merely because
    // the file is missing or fails its checks.
    const QString setup = signedSetup();
    kdwin::testing::LaunchRecorder launches;
    struct Case
    {
        int code;
        std::u16string text;
        const char *link; // language key; null: unchanged
        int status;       // -1: none given
    };
    // Code 419 has two outcomes: an existing file gives status 1 and the finish text, a missing
    // one gives status 6 and the download error. Code 421 with an empty version gives no status
    // and keeps the offer's text.
    const Case cases[] = {
        {418, u"", "ids_download_start", 1},
        {419, kSetupPath, "ids_download_finish", 1}, // left to the service: nothing starts
        {419, u"C:\\ProgramData\\Tutelio Sarvolt\\Download\\missing.exe", "ids_download_error", 6},
        {420, u"", "ids_download_error", 6},
        {422, u"", "ids_silent_install_stop", 7},
        {421, u"", nullptr, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        KDParentUpdater page;
        offer(page);
        // The offer left status 0 behind. Clearing it to -1 lets the 421 row show that no status
        // was given.
        KD::testing::resetUpdaterState();
        page.showUpdateProgress(c.code, c.text);
        EXPECT_EQ(KDParentUpdater::lastStatus(), c.status);
        EXPECT_EQ(text(page, "btChangeLogLink"),
                  c.link ? childtest::common(c.link) : utf8("Mise à jour disponible"));
        // The offer's underline goes in all rows, also for 421, where the text itself stays.
        EXPECT_FALSE(button(page, "btChangeLogLink")->styleSheet().contains("underline"));
        // A failure takes the offer back, anything else keeps it: code 420 gives status 6 and so
        // mode 0, while 418 gives status 1 and leaves mode 2.
        EXPECT_EQ(page.checkUpdateMode(), c.status >= 6 ? 0 : 2);
    }
    EXPECT_TRUE(launches.requests.empty());
}

TEST_F(ParentUpdater, WatchdogResetsThePageOnceWhenNoNewsCome)
{
    // Short enough to wait for, yet long enough for the checks between the click and the time-out.
    KD::testing::setUpdaterWatchdogTimeout(400);
    kdsim::SimUpdate refused = model->update();
    // With the download refused by the simulated service, no progress report is expected to stop
    // the watchdog before it runs out.
    refused.downloadAccept = false;
    model->setUpdate(refused);
    // Pages are held by pointer so that the test decides when each is destroyed. One exists before
    // the watchdog starts and another is built while it runs; neither owns it.
    auto page = std::make_unique<KDParentUpdater>();
    auto idle = std::make_unique<KDParentUpdater>();
    offer(*page);
    {
        childtest::BoxAnswers answers({childtest::Answer::Yes});
        QTest::mouseClick(button(*page, "btCheckUpdate"), Qt::LeftButton);
        EXPECT_EQ(answers.messages, QStringList{childtest::common("ids_confirm_install")});
    }
    EXPECT_TRUE(KDParentUpdater::watchdogRunning());
    EXPECT_FALSE(button(*page, "btCheckUpdate")->isEnabled());
    // Another page going away, or a new one (every settings host builds
    // one), leaves the running watchdog alone.
    idle.reset();
    EXPECT_TRUE(KDParentUpdater::watchdogRunning());
    auto another = std::make_unique<KDParentUpdater>();
    EXPECT_TRUE(KDParentUpdater::watchdogRunning());
    EXPECT_EQ(KDParentUpdater::lastStatus(), 1);
    another.reset();

    // Status 2 is what the expired watchdog gives the page, the same as "no update available". The
    // wait allows 3000 ms for a time-out of 400 ms.
    EXPECT_TRUE(QTest::qWaitFor([] { return KDParentUpdater::lastStatus() == 2; }, 3000));
    EXPECT_EQ(page->checkUpdateMode(), 0);
    EXPECT_TRUE(button(*page, "btCheckUpdate")->isEnabled());
    EXPECT_EQ(text(*page, "btChangeLogLink"), utf8("Pas de mise à jour disponible"));
    QTest::qWait(300);
    // The log tells one reset from several, which the page's final state cannot show.
    EXPECT_EQ(logCount("showCheckUpdateStatus IN: new: 2"), 1);

    // News before the time-out end the watchdog: no reset follows.
    offer(*page);
    {
        childtest::BoxAnswers answers({childtest::Answer::Yes});
        QTest::mouseClick(button(*page, "btCheckUpdate"), Qt::LeftButton);
    }
    page->showUpdateProgress(418, u"");
    EXPECT_FALSE(KDParentUpdater::watchdogRunning());
    // Waits longer than the 400 ms time-out. A watchdog still running would have changed status 1
    // to 2 by then.
    QTest::qWait(600);
    EXPECT_EQ(KDParentUpdater::lastStatus(), 1);
    // The page's own destructor ends its watchdog at once.
    offer(*page);
    {
        childtest::BoxAnswers answers({childtest::Answer::Yes});
        QTest::mouseClick(button(*page, "btCheckUpdate"), Qt::LeftButton);
    }
    // Unlike the two pages destroyed earlier, this one started the watchdog, so it has to stop
    // with the page and not fire on a destroyed object.
    page.reset();
    EXPECT_FALSE(KDParentUpdater::watchdogRunning());
}

TEST_F(ParentUpdater, LastCheckTimeIsStoredAndShown)
{
    const QString prefix = utf8("Dernière mise à jour/vérification : ");
    {
        KDParentUpdater page;
        EXPECT_EQ(text(page, "labelDateTimeUpdate"), prefix + "2026-01-02 03:04:05");
        // One second of slack below the click time; the comparison further down also removes the
        // milliseconds.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QTest::mouseClick(button(page, "btCheckUpdate"), Qt::LeftButton);
        const QString stored = QString::fromStdU16String(
            regRead(HKEY_CURRENT_USER, u"Software\\rador", u"LastTimeCheckUpdate"));
        const QDateTime time = QDateTime::fromString(stored, "yyyy-MM-dd hh:mm:ss");
        ASSERT_TRUE(time.isValid()) << stored.toStdString();
        // The stored text has whole seconds, so the lower bound is cut to whole seconds too. With
        // a click at 10:00:05.700, the bound 10:00:04.700 becomes 10:00:04.000 and the stored
        // 10:00:05 passes.
        EXPECT_GE(time, before.addMSecs(-before.time().msec()));
        // The check's state shows beside the button: no separator dangles
        // after the time.
        EXPECT_EQ(text(page, "labelDateTimeUpdate"), prefix + stored);
        EXPECT_EQ(text(page, "btChangeLogLink"), utf8("Vérification en cours..."));
        shot(page, "updater-checking");
        EXPECT_FALSE(button(page, "btChangeLogLink")->isHidden());
        EXPECT_EQ(page.checkUpdateMode(), 1);
        EXPECT_FALSE(button(page, "btCheckUpdate")->isEnabled());
        // 139 is the request that the check button sends; it reaches the simulated service with a
        // delay, hence the wait.
        EXPECT_TRUE(waitUntil([this] { return model->count(139) == 1; }));
        // A second click while the check runs sends nothing more.
        QTest::mouseClick(button(page, "btCheckUpdate"), Qt::LeftButton);
        // Leaves time for a wrongly sent second request to arrive before the count is read again.
        QTest::qWait(50);
        EXPECT_EQ(model->count(139), 1);

        // A page built later reads the time from the registry, so it shows the same value without
        // having checked itself.
        KDParentUpdater next;
        EXPECT_EQ(text(next, "labelDateTimeUpdate"), prefix + stored);
    }
    // An empty value: the program file's date; no value at all: no date.
    const std::u16string empty;
    regWrite(HKEY_CURRENT_USER, u"Software\\rador", u"LastTimeCheckUpdate", &empty);
    // The temporary page lives until the end of this statement, and text() returns its own string,
    // so the page may go before the text is examined.
    const QString shown = text(*std::make_unique<KDParentUpdater>(), "labelDateTimeUpdate");
    EXPECT_TRUE(QDateTime::fromString(shown.mid(prefix.size()), "yyyy-MM-dd hh:mm:ss").isValid())
        << shown.toStdString();
    // The null pointer deletes the value, in contrast to the empty one stored above.
    regWrite(HKEY_CURRENT_USER, u"Software\\rador", u"LastTimeCheckUpdate", nullptr);
    EXPECT_EQ(text(*std::make_unique<KDParentUpdater>(), "labelDateTimeUpdate"),
              prefix + utf8("aucune"));
    EXPECT_TRUE(logged("Could not get value of last check update!"));

    // The check button holds either of its texts with room on both sides,
    // and the state beside it starts after it.
    KDParentUpdater page;
    QPushButton *check = button(page, "btCheckUpdate");
    // Both captions are measured because the same button switches between them. The margin of 20
    // is the total for both sides: a caption 150 wide needs a button of at least 170.
    for (const char *caption : {"Vérifier la mise à jour", "Installer la mise à jour"})
        EXPECT_GE(check->width(), check->fontMetrics().horizontalAdvance(utf8(caption)) + 20);
    EXPECT_GT(button(page, "btChangeLogLink")->x(), check->geometry().right());
}

// The parent's road: the offer (421), the confirmation, the download the
// service reports through the home screen, and the verified, elevated start.
TEST_F(ParentUpdater, ConfirmedInstallStartsTheVerifiedSetupElevated)
{
    KD::testing::setHomeWorkerTimings(-1, 100);
    KDParentUpdater page;
    KDHome home;
    // From here on the home screen passes the statuses and progress codes it receives on to this
    // page, as the checks on the page's mode and link text show.
    home.setUpdaterPage(&page);
    kdwin::testing::LaunchRecorder launches;

    home.showCheckUpdateStatus(0, u"8.0.1.0");
    EXPECT_EQ(page.checkUpdateMode(), 2);
    {
        // No: nothing is asked of the service.
        childtest::BoxAnswers answers({childtest::Answer::No});
        QTest::mouseClick(button(page, "btCheckUpdate"), Qt::LeftButton);
    }
    EXPECT_TRUE(button(page, "btCheckUpdate")->isEnabled());
    // 140 is the request for a download. It has to stay at zero until the question is answered
    // with Yes.
    EXPECT_EQ(model->count(140), 0);
    {
        childtest::BoxAnswers answers({childtest::Answer::Yes});
        QTest::mouseClick(button(page, "btCheckUpdate"), Qt::LeftButton);
    }
    EXPECT_EQ(model->count(140), 1);
    // This mark separates the test from ProgressCodes: because the parent asked for the download,
    // the page itself starts the setup program when code 419 arrives.
    EXPECT_TRUE(KDParentUpdater::manualInstall());
    EXPECT_TRUE(QFile::exists(downloadDir() + "/TutelioSetup.exe.sig")); // left by the service

    home.showUpdateProgress(418, u"");
    EXPECT_EQ(text(page, "btChangeLogLink"), childtest::common("ids_download_start"));
    shot(page, "updater-downloading");
    home.showUpdateProgress(419, kSetupPath);
    ASSERT_EQ(launches.requests.size(), 1u);
    const kdwin::testing::LaunchRequest &start = launches.requests.front();
    EXPECT_EQ(start.api, u"ShellExecuteExW");
    EXPECT_TRUE(start.elevated);
    // The helper is the program that runs; the setup program's path is its first argument and "-s"
    // its second.
    EXPECT_EQ(start.program, QStringLiteral("/usr/bin/pkexec"));
    // The verified private copy starts, not the download folder's file.
    ASSERT_EQ(start.arguments.size(), 2);
    EXPECT_EQ(start.arguments.at(1), QStringLiteral("-s"));
    EXPECT_TRUE(start.arguments.at(0).startsWith(kdwin::platformRoot() + "/tmp/"))
        << start.arguments.at(0).toStdString();
    EXPECT_EQ(QFileInfo(start.arguments.at(0)).fileName(), QStringLiteral("TutelioSetup.exe"));
    QFile copy(start.arguments.at(0));
    QFile original(downloadDir() + "/TutelioSetup.exe");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    // The path differs from the download folder's file, so the content is compared to show that
    // the copy is the same program.
    EXPECT_EQ(copy.readAll(), original.readAll());
    EXPECT_EQ(regRead(HKEY_LOCAL_MACHINE, kUninstallKey, u"InstallMode"), u"0");
    EXPECT_EQ(text(page, "btChangeLogLink"), childtest::common("ids_install_start"));
    shot(page, "updater-installing");
    EXPECT_EQ(KDParentUpdater::lastStatus(), 1);
    EXPECT_TRUE(logged("[KDW-5570] Start install manual update..."));

    // A refused elevation prompt: status 5, the mode left as it was.
    const std::u16string one = u"1";
    // The successful start above set the mode to "0". Without putting "1" back, an unwanted change
    // by the refused start would not show.
    regWrite(HKEY_LOCAL_MACHINE, kUninstallKey, u"InstallMode", &one);
    launches.answer = 1223; // the user cancelled
    // The same report can be repeated because the first start used a copy and left the download
    // folder's file in place.
    home.showUpdateProgress(419, kSetupPath);
    EXPECT_EQ(KDParentUpdater::lastStatus(), 5);
    EXPECT_EQ(text(page, "btChangeLogLink"), utf8("L'installation a été interrompue"));
    EXPECT_EQ(regRead(HKEY_LOCAL_MACHINE, kUninstallKey, u"InstallMode"), u"1");
    EXPECT_TRUE(logged("Cancel the install update, error code:  1223"));
}

// The home screen's "update" road asks for the download through the page, so
// that the page installs what arrives.
TEST_F(ParentUpdater, HomeScreenDownloadGoesThroughThePage)
{
    KD::testing::setHomeWorkerTimings(-1, 100);
    KDParentUpdater page;
    KDHome home;
    home.setUpdaterPage(&page);
    // No confirmation is answered here: this road asks for the download directly, and the page is
    // marked as the one that installs it.
    home.showUpdater();
    EXPECT_EQ(model->count(140), 1);
    EXPECT_TRUE(KDParentUpdater::manualInstall());
    EXPECT_EQ(KDParentUpdater::lastStatus(), 1);
}

// Builds one file per reason for refusal, otherwise valid, so that each result points to a single
// check. Every path is tested twice: through verifySetupFile() and through the page's reaction to
// code 419.
TEST_F(ParentUpdater, OnlyAVerifiedSetupIsStarted)
{
    const QString good = signedSetup();
    const QString root = kdwin::platformRoot();
    // Signed, but elsewhere.
    writeFile(root + "/elsewhere.exe", "#!/bin/sh\nexit 0\n");
    ASSERT_TRUE(kdsim::signSetupFile(root + "/elsewhere.exe"));
    // Two links with different results: this one leads out of the folder and is refused for its
    // place, while alias.exe leads to the good file inside and is refused for being a link. The
    // place is therefore judged first, on the link's target.
    ASSERT_TRUE(QFile::link(root + "/elsewhere.exe", downloadDir() + "/linked.exe"));
    ASSERT_TRUE(QFile::link(good, downloadDir() + "/alias.exe"));
    const QString open = signedSetup("open.exe");
    // Permissions are not part of the signed bytes, so the signature still fits and the write
    // permission for others is the sole reason for refusal.
    QFile::setPermissions(open, QFile::permissions(open) | QFile::WriteOther);
    const QString unsigned_ = signedSetup("unsigned.exe");
    QFile::remove(unsigned_ + ".sig");
    const QString forged = signedSetup("forged.exe");
    // A properly made signature, but over other bytes.
    writeFile(forged + ".sig", kdsim::signUpdateBytes("another file"));
    const QString shortSig = signedSetup("short.exe");
    writeFile(shortSig + ".sig", "abc");
    const QString changed = signedSetup("changed.exe");
    // The signature from before the change stays beside the file and no longer matches it.
    writeFile(changed, "#!/bin/sh\nrm -rf /\n");

    const QString download = "C:\\ProgramData\\Tutelio Sarvolt\\Download\\";
    struct Case
    {
        QString path;
        Check expected;
        // Pretends that the file belongs to another user, since changing the real owner would need
        // administrator rights.
        bool otherOwner;
    };
    const Case cases[] = {
        {download + "TutelioSetup.exe", Check::Ok, false},
        {good, Check::Ok, false}, // a native path names the same file
        {root + "/elsewhere.exe", Check::OutsideDownloadFolder, false},
        {download + "..\\..\\elsewhere.exe", Check::OutsideDownloadFolder, false},
        {download + "linked.exe", Check::OutsideDownloadFolder, false},
        {download + "alias.exe", Check::NotRegularFile, false},
        {download, Check::OutsideDownloadFolder, false},
        {download + "TutelioSetup.exe", Check::WrongOwner, true},
        {download + "open.exe", Check::WritableByOthers, false},
        {download + "unsigned.exe", Check::NoSignature, false},
        {download + "forged.exe", Check::BadSignature, false},
        {download + "short.exe", Check::BadSignature, false},
        {download + "changed.exe", Check::BadSignature, false},
    };
    KDParentUpdater page;
    // One request is enough for the whole table; the manual-install mark stays set from row to
    // row.
    ASSERT_TRUE(page.requestDownloadUpdate()); // the parent's own download: the page installs it
    EXPECT_TRUE(waitUntil([this] { return model->count(140) == 1; }));
    signedSetup(); // whatever the service left, the good file stays the test's
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // One above the test's own user id is certain to differ from the real owner. Rows without
        // the mark clear the pretended owner again.
        KD::testing::setPortFileOwner(c.otherOwner ? std::optional<uint32_t>(::geteuid() + 1)
                                                   : std::nullopt);
        EXPECT_EQ(KDParentUpdater::verifySetupFile(c.path.toStdU16String()), c.expected);
        // A value that is neither SetUp()'s "1" nor the "0" of a started setup program, so an
        // untouched mode can be recognised with certainty.
        const std::u16string seven = u"7";
        regWrite(HKEY_LOCAL_MACHINE, kUninstallKey, u"InstallMode", &seven);
        // A new recorder for each row, so its count starts at zero.
        kdwin::testing::LaunchRecorder launches;
        page.showUpdateProgress(419, c.path.toStdU16String());
        if (c.expected == Check::Ok) {
            EXPECT_EQ(launches.requests.size(), 1u);
            EXPECT_EQ(regRead(HKEY_LOCAL_MACHINE, kUninstallKey, u"InstallMode"), u"0");
            continue;
        }
        EXPECT_TRUE(launches.requests.empty());
        EXPECT_EQ(regRead(HKEY_LOCAL_MACHINE, kUninstallKey, u"InstallMode"), u"7");
        // The row that names the download folder itself is not a file, so the refusal status and
        // text are not expected there. The path is converted first because some rows use the
        // Windows form.
        if (QFileInfo(kdwin::nativePath(c.path)).isFile()) {
            EXPECT_EQ(KDParentUpdater::lastStatus(), 5);
            EXPECT_EQ(text(page, "btChangeLogLink"), childtest::common("ids_silent_install_stop"));
        }
    }
    // Thirteen rows less the two accepted ones leave eleven refusals. The folder's row is not a
    // file and does not count as a cancelled install, which leaves ten.
    EXPECT_EQ(logCount("Cancel the install update, error code:  577"), 10);

    // Without the maker's key nothing is trusted.
    KD::testing::setPortFileOwner(std::nullopt);
    writeRootFile("settings.ini", "[Update]\nPublicKey=\n");
    // Makes the emptied key take effect, as settings are read once per root. The file is the one
    // the table's first row accepted, so the key makes the difference.
    kdwin::testing::resetForTest(root);
    EXPECT_EQ(KDParentUpdater::verifySetupFile(kSetupPath), Check::NoPublicKey);
}

// A child who may replace the download folder does it right after the
// checks: what the elevation helper is handed still holds the signed bytes.
TEST_F(ParentUpdater, SetupSwappedAfterTheChecksIsNotWhatStarts)
{
    KDParentUpdater page;
    ASSERT_TRUE(page.requestDownloadUpdate());
    EXPECT_TRUE(waitUntil([this] { return model->count(140) == 1; }));
    // Written after the request was seen, because the service leaves its own file under this name.
    // The bytes read next are then the ones the page verifies.
    const QString genuine = signedSetup();
    const QByteArray genuineBytes = [&] {
        QFile file(genuine);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QByteArray foreign = "#!/bin/sh\necho foreign\n";
    QByteArray started;
    kdwin::testing::LaunchRecorder launches;
    // setLaunchHook() returns the hook it replaces, here the recorder's own. The new hook does its
    // work first and then calls that one, so the launch is still recorded.
    const kdwin::testing::LaunchHook recorder
        = kdwin::testing::setLaunchHook([&](const kdwin::testing::LaunchRequest &request) {
              // Swaps in two ways at the moment of launch: first the file is replaced by a rename,
              // then the entire folder is moved aside and rebuilt with foreign content. Both the
              // path and its parent then lead to foreign bytes.
              writeFile(downloadDir() + "/foreign.exe", foreign);
              QFile::remove(genuine);
              QFile::rename(downloadDir() + "/foreign.exe", genuine);
              QDir().rename(downloadDir(), downloadDir() + ".genuine");
              QDir().mkpath(downloadDir());
              writeFile(genuine, foreign);
              // Reads what the helper was handed at the moment it would run, after the swap.
              // Reading it later would not show what was started.
              QFile file(request.arguments.value(0));
              started = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
              return recorder(request);
          });
    page.showUpdateProgress(419, kSetupPath);
    // Puts the recorder's hook back, since the one above refers to local variables of this test.
    kdwin::testing::setLaunchHook(recorder);
    ASSERT_EQ(launches.requests.size(), 1u);
    EXPECT_EQ(started, genuineBytes);
    // The moved folder has another name, so the clean-up in SetUp() would not reach it.
    QDir(downloadDir() + ".genuine").removeRecursively();
}

// The change-log question waits on the network; the page does not.
TEST_F(ParentUpdater, ASlowChangelogAnswerLeavesThePageFree)
{
    // The time-out of 8000 ms lies well above the delay of 1500 ms, so the late answer is still
    // accepted; the 400 ms from SetUp() would cut it off. No public key is given, as no setup
    // program is started here.
    writeRootFile("settings.ini",
                  "[WebService]\nBaseUrl=" + QByteArray::fromStdString(web.baseUrl())
                      + "\n[Update]\nChangelogTimeoutMs=8000\nChangelogAttempts=1\n");
    kdwin::testing::resetForTest(kdwin::platformRoot());
    kdsim::ScriptedResponse late = kdsim::ScriptedResponse::json(R"({"message": true})");
    late.delayMs = 1500;
    web.script(late);

    KDParentUpdater page;
    QSignalSpy answered(&page, &KDParentUpdater::changeLogChecked);
    bool timerRan = false;
    // A zero timer runs when the event loop gets its turn, so it shows that events are handled
    // while the answer is outstanding.
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    QElapsedTimer clock;
    clock.start();
    page.showCheckUpdateStatus(0, u"8.0.1.0");
    QCoreApplication::processEvents();
    // Waiting for the answer inside the status call would take at least 1500 ms, well over this
    // unscaled limit of 500 ms.
    EXPECT_LT(clock.elapsed(), 500 * KD_TIME_SCALE);
    EXPECT_TRUE(timerRan);
    // The offer shows at once, its link plain until the answer comes.
    KDPushButton *link = button(page, "btChangeLogLink");
    EXPECT_EQ(page.checkUpdateMode(), 2);
    EXPECT_EQ(link->text(), utf8("Mise à jour disponible"));
    EXPECT_FALSE(link->isEnabled());

    ASSERT_TRUE(answered.wait(10000));
    // The signal's argument tells whether a change log exists.
    EXPECT_EQ(answered.front().front().toBool(), true);
    EXPECT_TRUE(link->isEnabled());
    EXPECT_NE(kdtest::maybeChild<KDNotificationPopUp>(&page), nullptr);

    // An answer to an offer the page no longer shows changes nothing.
    web.script(late);
    page.showCheckUpdateStatus(0, u"8.0.1.0");
    page.showCheckUpdateStatus(2, u"");
    // Waits 1000 ms beyond the reply's delay. The reply has had time to arrive, so the missing
    // signal means the page dropped it when status 2 replaced the offer.
    EXPECT_FALSE(answered.wait(2500));
    EXPECT_EQ(link->text(), utf8("Pas de mise à jour disponible"));
    EXPECT_FALSE(link->isEnabled());
}

TEST_F(ParentUpdater, ChangelogCheckEncodesTheOfferedVersion)
{
    KDParentUpdater page;
    // The quote, ampersand, equals sign, hash, line break and accented letter each have to be
    // escaped in the JSON body, the query or both. Unescaped, "&dest=x" would add a second
    // parameter and "#" would end the query.
    offer(page, u"9.1\"&dest=x#\n\u00e9");
    ASSERT_EQ(web.requestCount(), 1u);
    const kdsim::RecordedRequest request = web.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/check_changelog");
    EXPECT_EQ(request.header("Content-Type"), "text/plain");
    EXPECT_EQ(request.body,
              R"({"src": "8.0.0.8", "dest": "9.1\"&dest=x#\u000a\u00e9", "brand": "SARVOLT-FRA"})");
    // The same version in the query: the quote becomes %22, & becomes %26, = becomes %3D, #
    // becomes %23, the line break %0A, and the accented letter its two UTF-8 bytes %C3%A9.
    const QString link
        = QString::fromStdString(web.baseUrl())
          + "/changelog?src=8.0.0.8&dest=9.1%22%26dest%3Dx%23%0A%C3%A9&brand=SARVOLT-FRA";
    EXPECT_EQ(page.changeLogLink(), link);

    // The link opens the changelog page in the browser.
    Browser browser;
    // The handler is set for the whole process and points to a local object, so it is removed
    // right after the click, before that object goes out of scope.
    QDesktopServices::setUrlHandler("http", &browser, "open");
    QTest::mouseClick(button(page, "btChangeLogLink"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("http");
    EXPECT_EQ(browser.opened, QStringList{link});

    // Replies that offer no changelog: a plain, disabled link.
    const kdsim::ScriptedResponse noChangelog[] = {
        kdsim::ScriptedResponse::json(R"({"message": false})"),
        kdsim::ScriptedResponse::json(R"({"other": true})"),
        kdsim::ScriptedResponse::json(R"({"message": "true"})"),
        kdsim::ScriptedResponse::json(""),
        kdsim::ScriptedResponse::text(200, "<html>"),
        [] {
            kdsim::ScriptedResponse late = kdsim::ScriptedResponse::json(R"({"message": true})");
            late.delayMs = 1500; // beyond the configured time-out
            return late;
        }(),
    };
    // Only a JSON true counts as a change log: the text "true", a missing field, an empty body, a
    // page of HTML and a late reply all leave the offer standing with a plain link. The same page
    // is used throughout, so each reply must also undo the enabled link of the first offer.
    for (const kdsim::ScriptedResponse &reply : noChangelog) {
        SCOPED_TRACE(reply.body);
        web.script(reply);
        offer(page);
        // The variable hides the helper of the same name from its own initialiser on, hence the
        // class name in front of the call.
        KDPushButton *button = ParentUpdater::button(page, "btChangeLogLink");
        EXPECT_FALSE(button->isEnabled());
        EXPECT_FALSE(button->styleSheet().contains("underline"));
        EXPECT_EQ(button->text(), utf8("Mise à jour disponible"));
    }
}

TEST_F(ParentUpdater, UninstallStartsTheUninstallerElevated)
{
    KDParentUpdater page;
    EXPECT_EQ(button(page, "btUninstall")->text(), QStringLiteral("Désinstaller le Tutelio"));
    kdwin::testing::LaunchRecorder launches;
    QTest::mouseClick(button(page, "btUninstall"), Qt::LeftButton);
    ASSERT_EQ(launches.requests.size(), 1u);
    EXPECT_TRUE(launches.requests.front().elevated);
    // Here the name that was asked for is checked, and only as a part of it, so the installation
    // folder does not matter.
    EXPECT_TRUE(launches.requests.front().file.find(u"KDUninstallerv7.exe")
                != std::u16string::npos);
    // Starting the uninstaller does not lock the page; both buttons stay usable afterwards.
    EXPECT_TRUE(button(page, "btUninstall")->isEnabled());
    EXPECT_TRUE(button(page, "btCheckUpdate")->isEnabled());
}

} // namespace

#include "ParentUpdaterTest.moc"
