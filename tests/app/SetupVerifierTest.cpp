// The setup verifier without a page: the folders above a downloaded setup
// program, the private copy that is verified and started, a swap of the
// download folder between the checks and the start, and public keys that
// would verify anything.
#include "KDSetupVerifier.h"
#include "KdLaunch.h"
#include "KdPlatform.h"
#include "KdTestSupport.h"
#include "SimUpdateSigning.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Check = KDSetupVerifier::Check;

const char16_t *const kSetupPath = u"C:\\ProgramData\\Tutelio Sarvolt\\Download\\TutelioSetup.exe";
const QByteArray kGenuine = "#!/bin/sh\necho genuine\n";
const QByteArray kForeign = "#!/bin/sh\necho foreign\n";

void writeFile(const QString &path, const QByteArray &bytes, mode_t mode = 0644)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

class SetupVerifier : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = kdwin::platformRoot();
        setKey(kdsim::updateSigningPublicKey().toLatin1());
        QDir(dataDir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(downloadDir()));
        // Whatever the umask, the product's folders are its own.
        for (const QString &folder :
             {root + "/drive_c", root + "/drive_c/ProgramData", dataDir(), downloadDir()})
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        writeFile(dataDir() + "/DFPort.dat", "40000");
        // Private copies go below the test's own root.
        savedTmp = qgetenv("TMPDIR");
        QDir(tempDir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(tempDir()));
        ::chmod(QFile::encodeName(tempDir()).constData(), 0700);
        qputenv("TMPDIR", QFile::encodeName(tempDir()));
    }

    void TearDown() override
    {
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
    }

    void setKey(const QByteArray &base64)
    {
        writeFile(root + "/settings.ini", "[Update]\nPublicKey=" + base64 + "\n");
        writeFile(root + "/system.json", R"({"elevationHelper": "/usr/bin/pkexec"})");
        kdwin::testing::resetForTest(root); // settings are read once per root
    }

    QString dataDir() const { return root + "/drive_c/ProgramData/Tutelio Sarvolt"; }
    QString downloadDir() const { return dataDir() + "/Download"; }
    QString tempDir() const { return root + "/tmp"; }

    // A setup program in the download folder, signed by the simulator's key.
    QString signedSetup(const QByteArray &bytes = kGenuine,
                        const QString &name = QStringLiteral("TutelioSetup.exe"))
    {
        const QString path = downloadDir() + QLatin1Char('/') + name;
        writeFile(path, bytes, 0755);
        EXPECT_TRUE(kdsim::signSetupFile(path));
        return path;
    }

    QStringList privateFolders() const
    {
        return QDir(tempDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QString root;
    QByteArray savedTmp;
};

// The child's attack: right after the checks, the download folder and the
// file in it are replaced by the child's own. What the elevation helper is
// handed still holds the verified bytes.
TEST_F(SetupVerifier, SwapAfterTheChecksDoesNotChangeWhatStarts)
{
    signedSetup();
    const QString swapped = downloadDir() + ".genuine";
    QByteArray started;
    kdwin::testing::LaunchRequest request;
    const kdwin::testing::LaunchHook previous
        = kdwin::testing::setLaunchHook([&](const kdwin::testing::LaunchRequest &r) {
              request = r;
              // The file first, then the whole folder.
              writeFile(downloadDir() + "/foreign", kForeign, 0755);
              ::rename(QFile::encodeName(downloadDir() + "/foreign").constData(),
                       QFile::encodeName(downloadDir() + "/TutelioSetup.exe").constData());
              ::rename(QFile::encodeName(downloadDir()).constData(),
                       QFile::encodeName(swapped).constData());
              QDir().mkpath(downloadDir());
              writeFile(downloadDir() + "/TutelioSetup.exe", kForeign, 0755);
              // What a real start would run from here on.
              started = readFile(r.arguments.value(0));
              return kdwin::DWORD(0);
          });
    {
        KDSetupVerifier setup(kSetupPath);
        ASSERT_EQ(setup.verify(), Check::Ok);
        EXPECT_TRUE(setup.startElevated());
    }
    kdwin::testing::setLaunchHook(previous);
    EXPECT_EQ(started, kGenuine);
    EXPECT_TRUE(request.elevated);
    EXPECT_EQ(request.program, QStringLiteral("/usr/bin/pkexec"));
    EXPECT_EQ(request.arguments.value(1), QStringLiteral("-s"));

    // The copy that started lives in a fresh folder of the running account's
    // that nobody else may enter, and stays for the setup program.
    const QString copy = request.arguments.value(0);
    EXPECT_TRUE(copy.startsWith(tempDir() + "/tutelio-setup-")) << copy.toStdString();
    struct stat folder = {};
    struct stat file = {};
    ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(copy).absolutePath()).constData(), &folder), 0);
    ASSERT_EQ(::lstat(QFile::encodeName(copy).constData(), &file), 0);
    EXPECT_EQ(folder.st_uid, ::geteuid());
    EXPECT_EQ(folder.st_mode & 07777, mode_t(0700));
    EXPECT_TRUE(S_ISREG(file.st_mode));
    EXPECT_EQ(file.st_uid, ::geteuid());
    EXPECT_EQ(file.st_mode & 07777, mode_t(0700));
    QDir(swapped).removeRecursively();
}

// Only a started copy is kept; a refused or failed start leaves nothing
// behind, and a start without a passed check starts nothing.
TEST_F(SetupVerifier, PrivateCopyIsKeptOnlyForAStartedSetup)
{
    signedSetup();
    kdwin::testing::LaunchRecorder launches;
    {
        KDSetupVerifier setup(kSetupPath);
        EXPECT_FALSE(setup.startElevated());
        EXPECT_EQ(kdwin::GetLastError(), KDSetupVerifier::ErrorSetupRefused);
        EXPECT_EQ(setup.startError(), KDSetupVerifier::ErrorSetupRefused);
        ASSERT_EQ(setup.verify(), Check::Ok);
        EXPECT_EQ(readFile(setup.copyPath()), kGenuine);
        EXPECT_EQ(setup.checkedPath(),
                  QFileInfo(downloadDir() + "/TutelioSetup.exe").canonicalFilePath());
    }
    EXPECT_TRUE(privateFolders().isEmpty());
    launches.answer = 1223; // the parent cancelled the elevation
    {
        KDSetupVerifier setup(kSetupPath);
        ASSERT_EQ(setup.verify(), Check::Ok);
        EXPECT_FALSE(setup.startElevated());
        EXPECT_EQ(kdwin::GetLastError(), 1223u);
        // Kept past later calls that set the last error again.
        kdwin::SetLastError(0);
        EXPECT_EQ(setup.startError(), 1223u);
    }
    EXPECT_TRUE(privateFolders().isEmpty());
    writeFile(downloadDir() + "/TutelioSetup.exe.sig", kdsim::signUpdateBytes(kForeign));
    {
        KDSetupVerifier setup(kSetupPath);
        EXPECT_EQ(setup.verify(), Check::BadSignature);
        EXPECT_TRUE(setup.copyPath().isEmpty());
        EXPECT_TRUE(privateFolders().isEmpty());
        EXPECT_FALSE(setup.startElevated());
    }
    ASSERT_EQ(launches.requests.size(), 1u);
}

// A setup program that really starts: its private copy stays while it runs
// and goes once it has ended, with or without the verifier still there.
TEST_F(SetupVerifier, AFinishedInstallLeavesNoPrivateCopy)
{
    writeFile(root + "/system.json", "{}"); // "runas" starts the copy itself
    kdwin::testing::resetForTest(root);
    for (const QByteArray &setup :
         {QByteArray("#!/bin/sh\nexit 0\n"), QByteArray("#!/bin/sh\nsleep 0.3\n")}) {
        SCOPED_TRACE(setup.constData());
        signedSetup(setup);
        QString copy;
        {
            KDSetupVerifier verifier(kSetupPath);
            ASSERT_EQ(verifier.verify(), Check::Ok);
            copy = verifier.copyPath();
            ASSERT_TRUE(verifier.startElevated()) << kdwin::GetLastError();
        }
        if (setup.contains("sleep")) {
            EXPECT_TRUE(QFileInfo::exists(copy)) << "the running setup program keeps its copy";
        }
        QElapsedTimer waited;
        waited.start();
        while (!privateFolders().isEmpty() && waited.elapsed() < 10000)
            QThread::msleep(10);
        EXPECT_TRUE(privateFolders().isEmpty()) << privateFolders().join(' ').toStdString();
    }
}

// At the next start, the folders an earlier run left are removed: only
// folders of the running account, and nothing reached through a link.
TEST_F(SetupVerifier, LeftoverCopiesOfThisAccountAreRemovedAndNothingElse)
{
    const QString temp = tempDir();
    const QString outside = root + "/outside";
    QDir(outside).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(outside + "/folder"));
    writeFile(outside + "/kept.txt", "kept");
    writeFile(outside + "/folder/kept.txt", "kept");

    // Two copies of ours, one with a link out and a folder inside.
    for (const char *name : {"tutelio-setup-1a2b", "tutelio-setup-zz"}) {
        ASSERT_TRUE(QDir().mkpath(temp + "/" + name + "/inner"));
        writeFile(temp + "/" + name + "/TutelioSetup.exe", kGenuine, 0700);
        writeFile(temp + "/" + name + "/inner/file", "x");
    }
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/kept.txt").constData(),
                        QFile::encodeName(temp + "/tutelio-setup-zz/link").constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/folder").constData(),
                        QFile::encodeName(temp + "/tutelio-setup-zz/inner/dirlink").constData()),
              0);
    // What is not a leftover folder of ours.
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/folder").constData(),
                        QFile::encodeName(temp + "/tutelio-setup-link").constData()),
              0);
    writeFile(temp + "/tutelio-setup-file", "a file");
    ASSERT_TRUE(QDir().mkpath(temp + "/another-program"));
    const bool asRoot = kdtest::canActAsOtherAccounts();
    if (asRoot) {
        ASSERT_TRUE(QDir().mkpath(temp + "/tutelio-setup-other"));
        writeFile(temp + "/tutelio-setup-other/TutelioSetup.exe", kForeign, 0700);
        for (const char *name : {"tutelio-setup-other", "tutelio-setup-other/TutelioSetup.exe"})
            ASSERT_EQ(::chown(QFile::encodeName(temp + "/" + name).constData(), 4200, 4200), 0);
    }

    KDSetupVerifier::removeLeftoverCopies();

    QStringList expected = {"another-program", "tutelio-setup-file", "tutelio-setup-link"};
    if (asRoot)
        expected.append("tutelio-setup-other");
    EXPECT_EQ(
        QDir(temp).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        expected);
    EXPECT_EQ(readFile(outside + "/kept.txt"), "kept");
    EXPECT_EQ(readFile(outside + "/folder/kept.txt"), "kept");
    if (asRoot) {
        EXPECT_EQ(readFile(temp + "/tutelio-setup-other/TutelioSetup.exe"), kForeign);
    } else {
        GTEST_SKIP() << "not run as root: the copy another account owns was not tried";
    }
}

// Whoever may rename an entry of a folder above the download folder can
// put another folder in its place; a private folder for the copy below
// such a folder is no better.
TEST_F(SetupVerifier, FoldersAboveTheSetupMustBeTrusted)
{
    signedSetup();
    struct Case
    {
        const char *name;
        QString folder;
        mode_t mode;
        uid_t owner;
        Check expected;
    };
    // Another account than the one running, whichever that is.
    const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
    const QString programData = root + "/drive_c/ProgramData";
    const Case cases[] = {
        {"writable by others", dataDir(), 0757, 0, Check::WritableByOthers},
        {"writable by its group", programData, 0775, 0, Check::WritableByOthers},
        {"root's sticky folder", programData, 01777, 0, Check::Ok},
        {"another account's", dataDir(), 0755, other, Check::WrongOwner},
        {"another account's sticky folder", programData, 01777, other, Check::WrongOwner},
        {"temporary folder writable by others", tempDir(), 0777, 0, Check::NoPrivateCopy},
        {"temporary folder of another account", tempDir(), 0700, other, Check::NoPrivateCopy},
    };
    kdtest::RootOnlyCases rootOnly;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray folder = QFile::encodeName(c.folder);
        struct stat before = {};
        ASSERT_EQ(::stat(folder.constData(), &before), 0);
        if (c.owner != before.st_uid && !rootOnly.runs(c.name))
            continue;
        if (c.owner != before.st_uid && ::chown(folder.constData(), c.owner, gid_t(-1)) != 0) {
            ADD_FAILURE() << "needs root to give a folder to another account";
            continue;
        }
        ASSERT_EQ(::chmod(folder.constData(), c.mode), 0);
        kdwin::testing::LaunchRecorder launches;
        {
            KDSetupVerifier setup(kSetupPath);
            EXPECT_EQ(setup.verify(), c.expected);
            EXPECT_EQ(setup.startElevated(), c.expected == Check::Ok);
        }
        EXPECT_EQ(launches.requests.size(), c.expected == Check::Ok ? 1u : 0u);
        ASSERT_EQ(::chown(folder.constData(), before.st_uid, before.st_gid), 0);
        ASSERT_EQ(::chmod(folder.constData(), before.st_mode & 07777), 0);
        QDir(tempDir()).removeRecursively();
        QDir().mkpath(tempDir());
        ::chmod(QFile::encodeName(tempDir()).constData(), 0700);
    }
    KDTEST_SKIP_LEFT_OUT(rootOnly);
}

// A public key of small order makes a fixed signature valid for many or all
// files: such a key counts as no key at all.
TEST_F(SetupVerifier, WeakPublicKeysVerifyNothing)
{
    // Signatures (R, 0) with R any small-order point: [0]B = R + [k]A holds
    // whenever [k]A = -R, which a small-order A makes likely or certain.
    const char *const smallOrder[] = {
        "0000000000000000000000000000000000000000000000000000000000000000",
        "0100000000000000000000000000000000000000000000000000000000000000",
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
        "0000000000000000000000000000000000000000000000000000000000000080",
    };
    struct Case
    {
        const char *name;
        QByteArray key;
        bool weak;
    };
    const Case cases[] = {
        {"zero key", QByteArray(32, '\0'), true},
        {"identity", hex(smallOrder[1]), true},
        {"point of order 8", hex(smallOrder[4]), true},
        {"identity as p + 1",
         hex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"), true},
        {"identity with the sign bit",
         hex("0100000000000000000000000000000000000000000000000000000000000080"), true},
        {"zero as p, sign bit set",
         hex("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"), true},
        {"real key", QByteArray::fromBase64(kdsim::updateSigningPublicKey().toLatin1()), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.key.size(), 32);
        setKey(c.key.toBase64());
        EXPECT_EQ(KDSetupVerifier::weakPublicKey(c.key), c.weak);
        signedSetup();
        EXPECT_EQ(KDSetupVerifier(kSetupPath).verify(), c.weak ? Check::NoPublicKey : Check::Ok);
        int accepted = 0;
        for (int file = 0; file < 4; ++file) {
            const QByteArray bytes = kForeign + QByteArray::number(file);
            signedSetup(bytes);
            for (const char *r : smallOrder) {
                const QByteArray forged = hex(r) + QByteArray(32, '\0');
                writeFile(downloadDir() + "/TutelioSetup.exe.sig", forged);
                accepted += KDSetupVerifier(kSetupPath).verify() == Check::Ok;
                accepted += KDSetupVerifier::signatureValid(c.key, bytes, forged);
            }
        }
        EXPECT_EQ(accepted, 0);
    }
    EXPECT_TRUE(KDSetupVerifier::signatureValid(
        QByteArray::fromBase64(kdsim::updateSigningPublicKey().toLatin1()), kGenuine,
        kdsim::signUpdateBytes(kGenuine)));
}

} // namespace
