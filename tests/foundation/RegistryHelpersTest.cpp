/*
 * Exercises the registry, machine GUID and known-folder helpers, each test in a root directory of
 * its own. Tests plant state through registry calls, raw bytes or JSON files under that root, then
 * check return values, out parameters and, in several tests, the exact log lines. Key handles
 * gathered in the fixture are closed in TearDown, while the root still exists. Elevation is
 * switched by rewriting system.json between calls, so the order of those writes and the registry
 * calls matters.
 */
#include "CUBuffer.h"
#include "CURegKey.h"
#include "KDLogLine.h"
#include "KDWinError.h"
#include "KDWinRegistry.h"
#include "KdMachineGuid.h"
#include "KdTestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kdwin;
using namespace KD::WinHelper;

namespace {

const char16_t *const kUninstall
    = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rador";

// Each test gets its own root and log file.
class RegistryHelpersTest : public ::testing::Test
{
protected:
    // Runs even after a failed ASSERT, so a forced known-folder failure does not leak into the
    // next test.
    void TearDown() override
    {
        for (HKEY k : opened)
            RegCloseKey(k);
        kdwin::testing::setKnownFolderFailure(S_OK);
    }
    // The log's lines without their date and time.
    QStringList logLines() const
    {
        // The prefix cut off below is 10 characters of date, a space, 12 of time with milliseconds
        // and a space: 24 in all.
        QStringList lines = QString::fromUtf8(log.text()).split("\r\n", Qt::SkipEmptyParts);
        for (QString &l : lines)
            l = l.mid(24);
        return lines;
    }
    // Each call yields another handle to the same key, and TearDown closes it; a test must not
    // close it as well.
    HKEY userKey()
    {
        HKEY key = nullptr;
        EXPECT_TRUE(createRegistryKey(HKEY_CURRENT_USER, u"Software\\rador", key));
        opened.push_back(key);
        return key;
    }
    // Stores the bytes exactly as given, without the NUL that writeRegistryString adds. A failing
    // ASSERT here leaves only this helper, and the calling test goes on.
    void setRaw(HKEY key, const char16_t *name, DWORD type, const QByteArray &data)
    {
        ASSERT_EQ(RegSetValueExW(key, name, 0, type,
                                 reinterpret_cast<const BYTE *>(data.constData()),
                                 DWORD(data.size())),
                  0);
    }
    // Opening for writing truncates the old content, and the QFile closes on return, so the next
    // call sees the complete new file.
    void writeSystem(const char *json)
    {
        QFile f(root.path() + "/system.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }

    kdtest::ScopedRoot root;
    kdtest::LogCapture log;
    std::vector<HKEY> opened;
};

// Low byte first and no terminating NUL: "AB" becomes 41 00 42 00.
QByteArray utf16(const std::u16string &text)
{
    QByteArray bytes;
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

TEST_F(RegistryHelpersTest, TextValuesUpTo255Characters)
{
    HKEY key = userKey();
    // With its NUL this is 256 characters, or 512 bytes, the longest text the reader accepts. One
    // character more can be written but not read back.
    const std::u16string longest(255, u'x');
    ASSERT_TRUE(writeRegistryString(key, u"Long", longest));
    ASSERT_TRUE(writeRegistryString(key, u"TooLong", longest + u"y"));
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"Long", nullptr, nullptr, nullptr, &size), 0);
    EXPECT_EQ(size, 512u);

    std::u16string out = u"unchanged";
    EXPECT_TRUE(readRegistryString(key, u"Long", out));
    EXPECT_EQ(out, longest);
    out = u"unchanged";
    EXPECT_FALSE(readRegistryString(key, u"TooLong", out));
    EXPECT_FALSE(readRegistryString(key, u"Missing", out));
    // Neither failed read touched the output.
    EXPECT_EQ(out, u"unchanged");
    EXPECT_EQ(logLines(), QStringList({"[FATAL] RegQueryValueEx failed: 234",
                                       "[FATAL] RegQueryValueEx failed: 2"}));
}

TEST_F(RegistryHelpersTest, ReadingTakesAnyTypeAndStopsAtTheData)
{
    HKEY key = userKey();
    struct Case
    {
        const char16_t *name;
        DWORD type;
        QByteArray data;
        std::u16string text;
    };
    // The type is ignored and the bytes are taken as UTF-16 up to a NUL or the end of the data.
    // OddSize holds five bytes: two characters and a leftover byte that is dropped. EarlyNul
    // passes its length of 5, since the literal alone would end at the embedded NUL.
    const Case cases[] = {
        {u"Dword", REG_DWORD, utf16(u"AB"), u"AB"},
        {u"NoNul", REG_SZ, utf16(u"abc"), u"abc"},
        {u"EarlyNul", REG_SZ, utf16(std::u16string(u"ab\0cd", 5)), u"ab"},
        {u"OddSize", REG_BINARY, utf16(u"ab") + 'c', u"ab"},
        {u"Empty", REG_SZ, QByteArray(), u""},
    };
    for (const Case &c : cases) {
        setRaw(key, c.name, c.type, c.data);
        // The preset text shows that the Empty case really assigns an empty string.
        std::u16string out = u"unchanged";
        EXPECT_TRUE(readRegistryString(key, c.name, out));
        EXPECT_EQ(out, c.text);
    }
}

TEST_F(RegistryHelpersTest, WritingStoresTheNul)
{
    HKEY key = userKey();
    ASSERT_TRUE(writeRegistryString(key, u"LastTimeCheckUpdate", u""));
    ASSERT_TRUE(writeRegistryString(key, u"Name", u"é"));
    BYTE data[8] = {};
    DWORD type = 0, size = sizeof data;
    ASSERT_EQ(RegQueryValueExW(key, u"LastTimeCheckUpdate", nullptr, &type, data, &size), 0);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(data[0] | data[1], 0);
    // The size is both input and output: the first query left 2 in it, too small for the 4 bytes
    // read next.
    size = sizeof data;
    ASSERT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, data, &size), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(data), int(size)), QByteArray("\xE9\0\0\0", 4));

    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\rador", 0, KEY_READ, &readOnly), 0);
    opened.push_back(readOnly);
    EXPECT_FALSE(writeRegistryString(readOnly, u"Name", u"x"));
    EXPECT_FALSE(writeRegistryString(nullptr, u"Name", u"x"));
    EXPECT_EQ(logLines(), QStringList({"[FATAL] RegSetValueEx failed - 5",
                                       "[FATAL] RegSetValueEx failed - 6"}));
}

TEST_F(RegistryHelpersTest, CreatingKeys)
{
    HKEY first = userKey();
    HKEY second = userKey();
    ASSERT_TRUE(writeRegistryString(first, u"V", u"1"));
    // Creating an existing key opens it, so a value written through one handle is visible through
    // the other.
    std::u16string out;
    EXPECT_TRUE(readRegistryString(second, u"V", out));
    EXPECT_EQ(out, u"1");

    // The machine's keys are refused to a process that is not elevated.
    writeSystem(R"({"elevated": false})");
    HKEY denied = nullptr;
    EXPECT_FALSE(createRegistryKey(HKEY_LOCAL_MACHINE, kUninstall, denied));
    EXPECT_EQ(logLines(), QStringList{"[FATAL] RegCreateKeyEx failed: 5"});
    writeSystem(R"({"elevated": true})");
    HKEY machine = nullptr;
    EXPECT_TRUE(createRegistryKey(HKEY_LOCAL_MACHINE, kUninstall, machine));
    opened.push_back(machine);
}

TEST_F(RegistryHelpersTest, MachineGuid)
{
    const std::string derived = QString::fromStdU16String(derivedMachineGuid()).toStdString();
    writeSystem(R"({"elevated": false})");
    EXPECT_EQ(getMachineGuid(), derived) << "readable without administrator rights";

    writeSystem(R"({"elevated": true})");
    HKEY crypto = nullptr;
    ASSERT_TRUE(
        createRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Cryptography", crypto));
    opened.push_back(crypto);
    // The text up to its NUL, within the value.
    setRaw(crypto, u"MachineGuid", REG_SZ, utf16(std::u16string(u"é-guid\0junk", 11)));
    // The value was built with length 11: 6 characters for the GUID text, the NUL and 4 of junk.
    // The result is UTF-8, where é takes the two bytes C3 A9.
    EXPECT_EQ(getMachineGuid(), "\xC3\xA9-guid");

    // The 32-bit view is not consulted.
    HKEY crypto32 = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Cryptography", 0, nullptr,
                              0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &crypto32, nullptr),
              0);
    opened.push_back(crypto32);
    setRaw(crypto32, u"MachineGuid", REG_SZ, utf16(std::u16string(u"wow\0", 4)));
    EXPECT_EQ(getMachineGuid(), "\xC3\xA9-guid");

    setRaw(crypto, u"MachineGuid", REG_SZ, QByteArray());
    EXPECT_EQ(getMachineGuid(), "Undetermine");
    // Once the key exists, removing the value does not bring the derived GUID back.
    ASSERT_EQ(RegDeleteValueW(crypto, u"MachineGuid"), 0);
    EXPECT_EQ(getMachineGuid(), "Undetermine");

    // An unparsable hive gives the same fallback text rather than an exception.
    QFile hive(root.path() + "/registry/HKLM.json");
    ASSERT_TRUE(hive.open(QIODevice::WriteOnly | QIODevice::Truncate));
    hive.write("{ broken");
    hive.close();
    EXPECT_EQ(getMachineGuid(), "Undetermine");
    EXPECT_TRUE(logLines().isEmpty()) << "reading the machine GUID never logs";
}

TEST_F(RegistryHelpersTest, RegKeyHolder)
{
    HKEY key = userKey();
    setRaw(key, u"Count", REG_DWORD, QByteArray("\x07\0\0\0", 4));
    setRaw(key, u"Empty", REG_SZ, QByteArray());

    CURegKey holder;
    CUBuffer out(u"previous");
    // Win32 error n is returned as 0x80070000 + n, here 6 because no key is open. The failed query
    // also empties the buffer.
    EXPECT_EQ(holder.QueryValue(u"Count", out), HRESULT(0x80070006));
    EXPECT_EQ(out.GetSize(), 0u);

    SetLastError(0);
    EXPECT_EQ(holder.Open(HKEY_CURRENT_USER, u"Software\\absent", 0), HRESULT(0x80070002));
    EXPECT_EQ(GetLastError(), 2u);
    EXPECT_EQ(holder.handle(), nullptr);

    // The last error is 2 from the failed Open, so the 0 checked next shows that success resets
    // it.
    ASSERT_EQ(holder.Open(HKEY_CURRENT_USER, u"Software\\rador", KEY_WOW64_64KEY), S_OK);
    EXPECT_EQ(GetLastError(), 0u);
    // The value was stored as "Count"; names match without regard to case.
    ASSERT_EQ(holder.QueryValue(u"count", out), S_OK);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(out.GetData()), int(out.GetSize())),
              QByteArray("\x07\0\0\0", 4));
    // An empty value is an error here, whereas readRegistryString returns true with empty text.
    EXPECT_EQ(holder.QueryValue(u"Empty", out), HRESULT(0x8007000D));
    EXPECT_EQ(holder.QueryValue(u"Missing", out), HRESULT(0x80070002));

    // Opening again closes the key held before; Close leaves none. (Handles
    // are counted: a freed handle's address may come back for the new key.)
    const size_t open = kdwin::testing::openRegistryKeyCount();
    // One key closed and one opened leave the count unchanged.
    ASSERT_EQ(holder.Open(HKEY_CURRENT_USER, u"Software", 0), S_OK);
    EXPECT_EQ(kdwin::testing::openRegistryKeyCount(), open);
    holder.Close();
    EXPECT_EQ(kdwin::testing::openRegistryKeyCount(), open - 1);
    EXPECT_EQ(holder.handle(), nullptr);
    holder.Close();
}

TEST_F(RegistryHelpersTest, TrailingBackslash)
{
    // Only a backslash counts as a trailing separator, so "C:/x/" still gets one, and empty text
    // becomes a lone backslash.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"C:\\", u"C:\\"}, {u"C:\\x", u"C:\\x\\"}, {u"C:/x", u"C:/x\\"},
        {u"", u"\\"},       {u"C:/x/", u"C:/x/\\"}, {u"\\\\", u"\\\\"},
    };
    for (const auto &c : cases) {
        std::u16string text = c.first;
        addTrailingBackslash(text);
        EXPECT_EQ(text, c.second);
    }
}

TEST_F(RegistryHelpersTest, ProgramDataFolder)
{
    EXPECT_EQ(getKnownFolderPath(FOLDERID_ProgramData), u"C:\\ProgramData");
    // Asking for the path has created the folder on disk.
    EXPECT_TRUE(QFileInfo(root.path() + "/drive_c/ProgramData").isDir());
    EXPECT_EQ(getProgramDataFolder(), u"C:\\ProgramData\\Tutelio Sarvolt");

    const KNOWNFOLDERID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // A non-null start value makes it visible that the failing call sets the pointer to null.
    WCHAR *path = reinterpret_cast<WCHAR *>(0x1);
    EXPECT_EQ(SHGetKnownFolderPath(unknown, 0, nullptr, &path), E_INVALIDARG);
    EXPECT_EQ(path, nullptr);
    try {
        getKnownFolderPath(unknown);
        ADD_FAILURE() << "no exception";
    } catch (const KD::WinError &e) {
        EXPECT_STREQ(e.what(), "SHGetKnownFolderPath failed");
        EXPECT_EQ(e.code().value(), E_INVALIDARG);
    }

    kdwin::testing::setKnownFolderFailure(E_FAIL);
    try {
        // The failure passes through the outer helper and can be caught as std::system_error, with
        // its HRESULT as the code.
        getProgramDataFolder();
        ADD_FAILURE() << "no exception";
    } catch (const std::system_error &e) {
        EXPECT_STREQ(e.what(), "SHGetKnownFolderPath failed");
        EXPECT_EQ(e.code().value(), E_FAIL);
    }
}

} // namespace
