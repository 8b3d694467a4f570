/*
 * Tests a registry whose contents live in JSON files: HKLM.json for the machine and one file per
 * user, named after the SID. The fixture supplies a root directory, opens keys through create and
 * open, and closes the recorded handles after the test. Values go in through set and come back
 * through query, and several tests also compare the JSON on disk with what the calls should have
 * left there, or write that JSON first and read it through the calls. The file system.json in the
 * same root decides whether the process counts as elevated. The later tests run several threads
 * and a second process against one hive, damage the hive files, and follow the machine GUID from
 * its first read to its replacement.
 */
#include "KdMachineGuid.h"
#include "KdRegistry.h"
#include "KdSid.h"
#include "KdTestSupport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kdwin;

namespace {

// Gives the bytes a REG_SZ value holds: two per UTF-16 unit, low byte first, then two zero bytes
// unless withNul is false. For example "é" (0x00E9) becomes E9 00 00 00. Tests pass false to store
// text that lacks its terminator.
QByteArray sz(const std::u16string &text, bool withNul = true)
{
    QByteArray bytes;
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    if (withNul)
        bytes += QByteArray(2, '\0');
    return bytes;
}

// Lays the number out low byte first, whatever the byte order of the host: 0xFFFFFFFE becomes FE
// FF FF FF. The last shift needs no mask because only the top eight bits are left.
QByteArray dword(uint32_t v)
{
    const char bytes[4]
        = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    return QByteArray(bytes, 4);
}

// Reads a whole value, or an empty array with the error in *error.
QByteArray query(HKEY key, const char16_t *name, DWORD *type = nullptr, LSTATUS *error = nullptr)
{
    // Without a buffer the first call only reports the length. The second call takes that length
    // as the capacity and returns the bytes stored in the same variable, which is why the result
    // is cut to it.
    DWORD size = 0;
    LSTATUS rc = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
    QByteArray data(int(size), '\0');
    if (rc == 0)
        rc = RegQueryValueExW(key, name, nullptr, type, reinterpret_cast<BYTE *>(data.data()),
                              &size);
    // A value of zero bytes and a failed query both return an empty array, so a test that must
    // tell them apart has to pass error.
    if (error)
        *error = rc;
    return rc == 0 ? data.left(int(size)) : QByteArray();
}

// Passes the bytes and their count unchanged, so a string is stored with a terminator only when sz
// has added one. The status is returned for the caller to check, since some tests expect a
// refusal.
LSTATUS set(HKEY key, const char16_t *name, DWORD type, const QByteArray &data)
{
    return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE *>(data.constData()),
                          DWORD(data.size()));
}

class RegistryTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT has ended the test body early, and before root is destroyed, so the
    // handles are closed while the directory is still managed by the fixture. Close results are
    // ignored.
    void TearDown() override
    {
        for (HKEY k : opened)
            RegCloseKey(k);
    }
    // Creates (or opens) a key with full access and remembers to close it.
    HKEY create(HKEY root, const char16_t *path, REGSAM view = 0)
    {
        // Uses EXPECT because ASSERT needs a function that returns void. After a failure the test
        // therefore goes on with whatever handle it was given.
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                                  nullptr),
                  0);
        opened.push_back(key);
        return key;
    }
    // Returns the status instead of checking it, so that refusals can be tested. Only a handle
    // that was really granted is recorded for closing.
    LSTATUS open(HKEY root, const char16_t *path, REGSAM access, HKEY &key)
    {
        const LSTATUS rc = RegOpenKeyExW(root, path, 0, access, &key);
        if (rc == 0)
            opened.push_back(key);
        return rc;
    }
    // Opening for writing alone truncates the earlier text, and the file is closed when f leaves
    // scope, so the next registry call finds the complete new description.
    void writeSystem(const char *json)
    {
        QFile f(root.path() + "/system.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
    QString machineHive() const { return root.path() + "/registry/HKLM.json"; }
    // Worked out anew at each call from the effective uid, because the SID also contains numbers
    // taken from the stored machine GUID.
    QString userHive() const
    {
        return root.path() + "/registry/HKU/"
               + QString::fromStdU16String(sidStringForUid(geteuid())) + ".json";
    }
    // Text that does not parse gives an empty object, so a comparison with an expected tree fails
    // cleanly instead of crashing.
    static QJsonObject readJson(const QString &path)
    {
        return QJsonDocument::fromJson(kdtest::readFile(path)).object();
    }

    kdtest::ScopedRoot root;
    std::vector<HKEY> opened;
};

// Stores one value for each form the file can take and checks both directions: the bytes must come
// back unchanged, and the JSON must be the readable form where one exists.
TEST_F(RegistryTest, TextAndNumberRoundTripAndFileForm)
{
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\rador");
    ASSERT_EQ(set(key, u"LastTimeCheckUpdate", REG_SZ, sz(u"2024-05-01 é")), 0);
    // This is 4294967294, beyond the signed 32-bit range, so a hive that kept the number as signed
    // would fail the file comparison below.
    ASSERT_EQ(set(key, u"Count", REG_DWORD, dword(0xFFFFFFFEu)), 0);
    ASSERT_EQ(set(key, u"Raw", REG_BINARY, QByteArray("\x00\xff\x10", 3)), 0);
    // Three bytes cannot be whole UTF-16 units. The value keeps its string type but is stored as
    // base64: 61 00 62 becomes "YQBi".
    ASSERT_EQ(set(key, u"Odd", REG_SZ, QByteArray("a\0b", 3)), 0);
    // The missing terminator has to survive the round trip, so the file records it as
    // "terminated": false. The same mark separates the zero-byte value below from a string that
    // holds only its terminator.
    ASSERT_EQ(set(key, u"Bare", REG_SZ, sz(u"xy", false)), 0);
    ASSERT_EQ(set(key, u"Empty", REG_SZ, QByteArray()), 0);

    DWORD type = 0;
    EXPECT_EQ(query(key, u"LastTimeCheckUpdate", &type), sz(u"2024-05-01 é"));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(query(key, u"Count", &type), dword(0xFFFFFFFEu));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(query(key, u"Raw", &type), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(query(key, u"Odd"), QByteArray("a\0b", 3));
    EXPECT_EQ(query(key, u"Bare"), sz(u"xy", false));
    // Starts at a value that is not success, so the zero below shows that the empty array is a
    // stored empty value and not a failed query.
    LSTATUS rc = -1;
    EXPECT_EQ(query(key, u"Empty", nullptr, &rc), QByteArray());
    EXPECT_EQ(rc, 0);

    // The file, pinned by hand: the current user's hive is named after its SID.
    const QJsonObject expected = QJsonDocument::fromJson(R"({"keys": {"Software": {"keys": {
        "rador": {"values": {
            "LastTimeCheckUpdate": {"type": 1, "text": "2024-05-01 \u00e9"},
            "Count": {"type": 4, "dword": 4294967294},
            "Raw": {"type": 3, "base64": "AP8Q"},
            "Odd": {"type": 1, "base64": "YQBi"},
            "Bare": {"type": 1, "text": "xy", "terminated": false},
            "Empty": {"type": 1, "text": "", "terminated": false}
        }}}}}})")
                                     .object();
    // The whole tree is compared, so an extra key or value fails as surely as a missing one, while
    // spacing and the order of names do not matter.
    EXPECT_EQ(readJson(userHive()), expected);
}

TEST_F(RegistryTest, ReadsAHiveWrittenByHand)
{
    // QFile creates no directories, so this one has to exist before the hive can be written by
    // hand.
    QDir().mkpath(root.path() + "/registry");
    QFile f(machineHive());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The path on disk contains Wow6432Node, while the open below leaves it out and asks for the
    // 32-bit view. Finding the values proves that the view flag was turned into that extra level.
    f.write(R"({"keys": {"SOFTWARE": {"keys": {"Wow6432Node": {"keys": {"Microsoft": {"keys": {
        "Windows": {"keys": {"CurrentVersion": {"keys": {"Uninstall": {"keys": {"rador": {
            "values": {"EmailAddress": {"type": 1, "text": "parent@example.fr"},
                       "InstallMode": {"type": 4, "dword": 2}}}}}}}}}}}}}}}}})");
    // Flushes the text to disk before the registry calls read it; f itself stays in scope until
    // the end of the test.
    f.close();

    HKEY key = nullptr;
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE,
                   u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rador",
                   KEY_READ | KEY_WOW64_32KEY, key),
              0);
    EXPECT_EQ(query(key, u"EmailAddress"), sz(u"parent@example.fr"));
    EXPECT_EQ(query(key, u"InstallMode"), dword(2));
    // A hand-written machine hive without the GUID is not seeded on reads.
    HKEY crypto = nullptr;
    // The answer 2 is the one given for a key that does not exist. A seeded hive would have
    // contained this key and the open would have succeeded.
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Cryptography", KEY_READ, crypto), 2);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    HKEY first = create(HKEY_CURRENT_USER, u"Software\\Rador");
    ASSERT_EQ(set(first, u"LastTimeCheckUpdate", REG_SZ, sz(u"one")), 0);
    HKEY again = nullptr;
    DWORD disposition = 0;
    // Differs from the first path in case and by a trailing backslash, yet must reach the same
    // key. The disposition confirms that nothing new was created.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\rador\\", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &again, &disposition),
              0);
    opened.push_back(again);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(query(again, u"lasttimecheckupdate"), sz(u"one"));
    // Writing under a third spelling has to replace the existing value, which the first handle
    // then sees, and must not add a second value beside it.
    ASSERT_EQ(set(again, u"LASTTIMECHECKUPDATE", REG_SZ, sz(u"two")), 0);
    EXPECT_EQ(query(first, u"LastTimeCheckUpdate"), sz(u"two"));

    // QJsonObject looks names up with regard to case, so this chain already fails if "Software"
    // was respelled. The two lists then show a single key and a single value, both under their
    // first names.
    const QJsonObject software
        = readJson(userHive())["keys"].toObject()["Software"].toObject()["keys"].toObject();
    EXPECT_EQ(software.keys(), QStringList{"Rador"});
    EXPECT_EQ(software["Rador"].toObject()["values"].toObject().keys(),
              QStringList{"LastTimeCheckUpdate"});
}

// Each view gets its own width as the value, so a read that lands in the wrong view shows up at
// once as 32 in place of 64 or the reverse.
TEST_F(RegistryTest, TheTwoViewsOfTheMachineSoftwareKeyAreApart)
{
    const char16_t *path = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rador";
    HKEY k32 = create(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY);
    HKEY k64 = create(HKEY_LOCAL_MACHINE, path, KEY_WOW64_64KEY);
    ASSERT_EQ(set(k32, u"InstallMode", REG_DWORD, dword(32)), 0);
    ASSERT_EQ(set(k64, u"InstallMode", REG_DWORD, dword(64)), 0);
    EXPECT_EQ(query(k32, u"InstallMode"), dword(32));
    EXPECT_EQ(query(k64, u"InstallMode"), dword(64));

    // No flag is the 64-bit view; the 32-bit view is the Wow6432Node twin.
    HKEY plain = nullptr, twin = nullptr, twin32 = nullptr;
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, path, KEY_READ, plain), 0);
    EXPECT_EQ(query(plain, u"InstallMode"), dword(64));
    const char16_t *twinPath
        = u"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rador";
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, twinPath, KEY_READ, twin), 0);
    EXPECT_EQ(query(twin, u"InstallMode"), dword(32));
    // The path already names Wow6432Node and the flag asks for the 32-bit view as well. The
    // redirection must not be applied twice, or the key would be looked for one level too deep.
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, twinPath, KEY_READ | KEY_WOW64_32KEY, twin32), 0);
    EXPECT_EQ(query(twin32, u"InstallMode"), dword(32));

    // The current user's hive has a single view.
    HKEY user32 = create(HKEY_CURRENT_USER, u"Software\\rador", KEY_WOW64_32KEY);
    // Written through the 32-bit flag and read through the 64-bit one: below the current user both
    // flags lead to the same key, so the value 1 must be visible.
    ASSERT_EQ(set(user32, u"V", REG_DWORD, dword(1)), 0);
    HKEY user64 = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, u"Software\\rador", KEY_READ | KEY_WOW64_64KEY, user64), 0);
    EXPECT_EQ(query(user64, u"V"), dword(1));
}

TEST_F(RegistryTest, MeasuringAndBufferTooSmall)
{
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\rador");
    ASSERT_EQ(set(key, u"Text", REG_SZ, sz(u"abcd")), 0);

    // "abcd" takes four units of two bytes plus a two-byte terminator, which makes the 10 bytes
    // expected throughout this test.
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, nullptr, &size), 0);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(type, REG_SZ);
    // With no type, buffer or size the call only answers whether the value exists.
    EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, nullptr, nullptr), 0);

    // One byte short of the 10 needed. The fill pattern makes any partial write visible, and size
    // has to come back as 10 so that a caller can allocate and try again.
    BYTE small[9];
    std::memset(small, 0x5A, sizeof small);
    size = sizeof small;
    type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, small, &size), 234);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(small[0], 0x5A) << "nothing is written into a buffer that is too small";

    // Exactly enough room, to show that the limit is inclusive and that the terminator is counted
    // once.
    BYTE exact[10];
    size = sizeof exact;
    EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, exact, &size), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(exact), 10), sz(u"abcd"));

    // A data buffer without a size, or a reserved pointer, is a bad argument.
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, exact, nullptr), 87);
    EXPECT_EQ(RegQueryValueExW(key, u"Text", &reserved, nullptr, nullptr, &size), 87);
}

TEST_F(RegistryTest, MissingDeniedAndInvalid)
{
    HKEY key = nullptr;
    // This open finds nothing and has to leave the handle null, so a caller cannot go on with a
    // stale one.
    EXPECT_EQ(open(HKEY_CURRENT_USER, u"Software\\nowhere", KEY_READ, key), 2);
    EXPECT_EQ(key, nullptr);
    HKEY rador = create(HKEY_CURRENT_USER, u"Software\\rador");
    LSTATUS rc = 0;
    query(rador, u"absent", nullptr, &rc);
    EXPECT_EQ(rc, 2);
    // The error is available both as the returned status and through GetLastError, which must be
    // read before another call can replace it.
    EXPECT_EQ(GetLastError(), 2u);
    EXPECT_EQ(RegDeleteValueW(rador, u"absent"), 2);
    // The literal holds two backslashes in a row, so the path has an empty component in the
    // middle. That is a bad argument, unlike a single trailing backslash, which is accepted.
    EXPECT_EQ(open(HKEY_CURRENT_USER, u"Software\\\\rador", KEY_READ, key), 87);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, nullptr), 87);

    // A key opened for reading refuses changes.
    HKEY readOnly = nullptr;
    // Rights belong to the handle and not to the key: rador, opened with full access, can still
    // write to the same key. Each change through this handle must give 5.
    ASSERT_EQ(open(HKEY_CURRENT_USER, u"Software\\rador", KEY_READ, readOnly), 0);
    EXPECT_EQ(set(readOnly, u"x", REG_DWORD, dword(1)), 5);
    EXPECT_EQ(RegDeleteValueW(readOnly, u"x"), 5);
    HKEY child = nullptr;
    // Only read access is asked for the child, yet creating it would change the parent, and the
    // parent handle lacks that right.
    EXPECT_EQ(
        RegCreateKeyExW(readOnly, u"child", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr), 5);

    // Closed, null and made-up handles.
    HKEY closed = nullptr;
    // Opened directly and not through open, because the test closes it here and TearDown must not
    // be handed it a second time. From the second close on, the handle is answered with 6.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\rador", 0, KEY_READ, &closed), 0);
    EXPECT_EQ(RegCloseKey(closed), 0);
    EXPECT_EQ(RegCloseKey(closed), 6);
    EXPECT_EQ(set(closed, u"x", REG_DWORD, dword(1)), 6);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(nullptr, u"x", nullptr, nullptr, nullptr, &size), 6);
    EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(0x1234), u"", 0, KEY_READ, &key), 6);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), 0) << "the predefined roots are never closed";

    // A key that disappeared under an open handle.
    ASSERT_TRUE(QFile::remove(userHive()));
    EXPECT_EQ(set(rador, u"x", REG_DWORD, dword(1)), int(ERROR_KEY_DELETED));
}

TEST_F(RegistryTest, MachineKeysNeedAnElevatedProcessForWriting)
{
    const char16_t *path = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rador";
    // Done before system.json exists, when the process counts as elevated. The key has to be there
    // for the refusals below to be about rights and not about a missing key.
    HKEY key = create(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY);
    ASSERT_EQ(set(key, u"EmailAddress", REG_SZ, sz(u"a@b.fr")), 0);

    writeSystem(R"({"elevated": false})");
    HKEY denied = nullptr;
    // Each of these asks for some right to change the key. Open and create must both refuse it,
    // even though the key exists and creating would only open it.
    for (REGSAM access : {KEY_ALL_ACCESS, KEY_WRITE, KEY_SET_VALUE, KEY_CREATE_SUB_KEY}) {
        EXPECT_EQ(open(HKEY_LOCAL_MACHINE, path, access | KEY_WOW64_32KEY, denied), 5) << access;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, access | KEY_WOW64_32KEY,
                                  nullptr, &denied, nullptr),
                  5);
    }
    // A predefined root is used here without being opened first, so the check has to happen at the
    // write itself.
    EXPECT_EQ(set(HKEY_LOCAL_MACHINE, u"x", REG_DWORD, dword(1)), 5);
    // Reading stays open to everyone, and the current user's hive stays writable.
    HKEY reader = nullptr;
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, path, KEY_READ | KEY_WOW64_32KEY, reader), 0);
    EXPECT_EQ(query(reader, u"EmailAddress"), sz(u"a@b.fr"));
    HKEY user = create(HKEY_CURRENT_USER, u"Software\\rador");
    EXPECT_EQ(set(user, u"x", REG_DWORD, dword(1)), 0);
    // A key that exists may be "created" for reading; a new one may not.
    HKEY readCreate = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_READ | KEY_WOW64_32KEY,
                              nullptr, &readCreate, nullptr),
              0);
    opened.push_back(readCreate);
    // Read access alone is not enough here, since the key is missing and would have to be added to
    // the machine hive.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New", 0, nullptr, 0, KEY_READ,
                              nullptr, &denied, nullptr),
              5);

    // The key opened while elevated keeps the rights it was granted.
    EXPECT_EQ(set(key, u"EmailAddress", REG_SZ, sz(u"c@d.fr")), 0);
    writeSystem(R"({"elevated": true})");
    HKEY writer = nullptr;
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS | KEY_WOW64_32KEY, writer), 0);
}

// Checks that no handle keeps a private copy: a write through one and a deletion through the
// other, under a different case, both show at the next read.
TEST_F(RegistryTest, ASecondHandleSeesTheFirstsWrites)
{
    HKEY a = create(HKEY_CURRENT_USER, u"Software\\rador");
    HKEY b = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, u"Software\\rador", KEY_ALL_ACCESS, b), 0);
    ASSERT_EQ(set(a, u"v", REG_DWORD, dword(7)), 0);
    EXPECT_EQ(query(b, u"v"), dword(7));
    ASSERT_EQ(RegDeleteValueW(b, u"V"), 0);
    LSTATUS rc = 0;
    query(a, u"v", nullptr, &rc);
    EXPECT_EQ(rc, 2);

    // Threads writing through their own handles lose nothing.
    std::vector<std::thread> threads;
    // Thread t writes the names t*10 to t*10+9 with the values 0 to 9, so thread 2 stores 7 under
    // "t27". The names never overlap, and a missing one means that a write was lost.
    for (int t = 0; t < 4; ++t) {
        // The number is captured by value because the loop variable goes on changing while the
        // thread runs.
        threads.emplace_back([t] {
            HKEY k = nullptr;
            // A thread that cannot open the key simply ends. Its ten values are then missing, and
            // the loop over all forty names reports them.
            if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\rador", 0, KEY_SET_VALUE, &k) != 0)
                return;
            for (int i = 0; i < 10; ++i) {
                const std::u16string name = u"t" + QString::number(t * 10 + i).toStdU16String();
                set(k, name.c_str(), REG_DWORD, dword(uint32_t(i)));
            }
            RegCloseKey(k);
        });
    }
    // All threads have to finish before the values are read, and a std::thread destroyed while
    // still joinable would end the program.
    for (auto &th : threads)
        th.join();
    // The name's number modulo 10 gives back the value its thread stored.
    for (int n = 0; n < 40; ++n) {
        const std::u16string name = u"t" + QString::number(n).toStdU16String();
        EXPECT_EQ(query(a, name.c_str()), dword(uint32_t(n % 10))) << n;
    }
}

// Run only as the second process of TwoProcessesDoNotLoseEachOthersChanges.
TEST(RegistryChildProcess, DISABLED_WritesItsHalf)
{
    // The DISABLED_ prefix keeps this test out of an ordinary run. The parent enables it by
    // command line and passes its own root through this variable; without it the test stops here.
    const QString root = qEnvironmentVariable("KD_REGISTRY_CHILD_ROOT");
    ASSERT_FALSE(root.isEmpty());
    // Points this process at the parent's directory, and so has to come before the first registry
    // call.
    kdwin::testing::resetForTest(root);
    HKEY k = nullptr;
    // Opens without creating, so the parent must have made the key before it starts this process.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\rador", 0, KEY_SET_VALUE, &k), 0);
    for (int i = 0; i < 30; ++i) {
        const std::u16string name = u"child" + QString::number(i).toStdU16String();
        ASSERT_EQ(set(k, name.c_str(), REG_DWORD, dword(uint32_t(i))), 0);
    }
    RegCloseKey(k);
}

TEST_F(RegistryTest, TwoProcessesDoNotLoseEachOthersChanges)
{
    HKEY k = create(HKEY_CURRENT_USER, u"Software\\rador");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KD_REGISTRY_CHILD_ROOT", root.path());
    child.setProcessEnvironment(env);
    // Starts this same test program again with a filter that selects only the child's test, so
    // both processes use the same registry code.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=RegistryChildProcess.DISABLED_WritesItsHalf"});
    ASSERT_TRUE(child.waitForStarted());
    // Runs while the child may be writing to the same hive file. If either process saved an
    // outdated copy of the file, values of the other would disappear.
    for (int i = 0; i < 30; ++i) {
        const std::u16string name = u"parent" + QString::number(i).toStdU16String();
        ASSERT_EQ(set(k, name.c_str(), REG_DWORD, dword(uint32_t(i))), 0);
    }
    ASSERT_TRUE(child.waitForFinished(60000));
    // The child exits with a code other than zero when one of its assertions fails, and its output
    // is then shown here.
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    for (const char16_t *prefix : {u"parent", u"child"}) {
        for (int i = 0; i < 30; ++i) {
            const std::u16string name = prefix + QString::number(i).toStdU16String();
            EXPECT_EQ(query(k, name.c_str()), dword(uint32_t(i)));
        }
    }
}

TEST_F(RegistryTest, CorruptHiveReadsEmptyAndIsNeverOverwritten)
{
    // Each text is damaged in its own way: incomplete, a list at the top, a list for "keys", a
    // type that is no number, bad base64, a number one above the 32-bit maximum, and two names
    // that differ only in case.
    const QList<QByteArray> corruptions = {
        "{\"keys\": {\"Software\": ", // cut short
        "[1, 2]",
        R"({"keys": []})",
        R"({"keys": {"Software": {"values": {"v": {"type": "x", "dword": 1}}}}})",
        R"({"keys": {"Software": {"values": {"v": {"type": 3, "base64": "@@"}}}}})",
        R"({"keys": {"Software": {"values": {"v": {"type": 4, "dword": 4294967296}}}}})",
        R"({"keys": {"Software": {}, "SOFTWARE": {}}})",
    };
    for (const QByteArray &bad : corruptions) {
        QDir().mkpath(QFileInfo(userHive()).absolutePath());
        QFile f(userHive());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();

        HKEY key = nullptr;
        // To a reader the hive looks empty, so even a text that names "Software" gives 2. Calls
        // that would change it get ERROR_REGISTRY_CORRUPT instead.
        EXPECT_EQ(open(HKEY_CURRENT_USER, u"Software", KEY_READ, key), 2) << bad.constData();
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\rador", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  int(ERROR_REGISTRY_CORRUPT));
        EXPECT_EQ(set(HKEY_CURRENT_USER, u"v", REG_DWORD, dword(1)), int(ERROR_REGISTRY_CORRUPT));
        // Comparing the raw bytes shows that neither refused change replaced the damaged file,
        // whose contents could still be repaired by hand.
        EXPECT_EQ(kdtest::readFile(userHive()), bad);
    }
}

TEST_F(RegistryTest, MachineGuidIsSeededOnceAndThenRead)
{
    const std::u16string derived = derivedMachineGuid();
    // Fixes the shape as 8-4-4-4-12 lowercase hexadecimal digits, the form the stored value must
    // have too.
    EXPECT_TRUE(QRegExp("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}")
                    .exactMatch(QString::fromStdU16String(derived)));
    // The machine id is also 32 hexadecimal digits, so a GUID that merely had dashes inserted into
    // it would be caught here. A system without that file skips the check.
    const QByteArray machineId = kdtest::readFile("/etc/machine-id").trimmed();
    if (!machineId.isEmpty()) {
        EXPECT_FALSE(QString::fromStdU16String(derived).remove('-').contains(machineId));
    }

    // A fresh machine holds the value as soon as its hive is first read, even
    // for a process that may not write there.
    writeSystem(R"({"elevated": false})");
    EXPECT_EQ(machineGuid(), derived);
    HKEY crypto = nullptr;
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Cryptography",
                   KEY_READ | KEY_WOW64_64KEY, crypto),
              0);
    EXPECT_EQ(query(crypto, u"MachineGuid"), sz(derived));
    // The complete file is compared, so seeding may add this one value and nothing else.
    EXPECT_EQ(
        readJson(machineHive()),
        QJsonDocument::fromJson(QString(R"({"keys": {"SOFTWARE": {"keys": {"Microsoft": {"keys": {
                      "Cryptography": {"values": {"MachineGuid": {"type": 1, "text": "%1"}}}}}}}}})")
                                    .arg(QString::fromStdU16String(derived))
                                    .toUtf8())
            .object());

    // The stored value wins over the derived one, and SIDs follow it.
    writeSystem(R"({"elevated": true})");
    HKEY writer = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Cryptography");
    // Without dashes the digits form groups of eight worth 1, 2, 3 and 0. The first three reappear
    // in the SID below, followed by the uid 1000, while uid 0 has a fixed SID without them.
    ASSERT_EQ(set(writer, u"MachineGuid", REG_SZ, sz(u"00000001-0000-0002-0000-000300000000")), 0);
    EXPECT_EQ(machineGuid(), u"00000001-0000-0002-0000-000300000000");
    EXPECT_EQ(sidStringForUid(1000), u"S-1-5-21-1-2-3-1000");
    EXPECT_EQ(sidStringForUid(0), u"S-1-5-18");

    // Once removed, the registry says so until the machine GUID is asked for.
    ASSERT_EQ(RegDeleteValueW(writer, u"MachineGuid"), 0);
    // Reading the value directly does not bring it back; only machineGuid does, and it stores the
    // value again, as the next query through the older handle shows.
    LSTATUS rc = 0;
    query(crypto, u"MachineGuid", nullptr, &rc);
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(machineGuid(), derived);
    EXPECT_EQ(query(crypto, u"MachineGuid"), sz(derived));

    // A corrupt machine hive still yields an identifier and stays as it was.
    QFile f(machineHive());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not json");
    f.close();
    // With an unreadable hive the derived value is returned without being saved, since saving
    // would overwrite the damaged file.
    EXPECT_EQ(machineGuid(), derived);
    EXPECT_EQ(kdtest::readFile(machineHive()), QByteArray("not json"));
}

} // namespace
