// The parent's e-mail address without a widget: the syntax an address must
// have, and the address the installer left in the uninstall key.
#include "KDParentEmail.h"
#include "KdRegistry.h"
#include "KdTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kdwin;

namespace {

// "INFO" passes with four letters and "museum" fails with six. Spaces around an address make it
// invalid; they are not trimmed away.
TEST(ParentEmailSyntax, TopLevelDomainOfTwoToFourLettersInEitherCase)
{
    const struct
    {
        const char *text;
        bool valid;
    } cases[] = {
        {"parent@exemple.fr", true},      {"Jean.Dupont+kd@Mail.Example.INFO", true},
        {"parent@exemple.museum", false}, {"parent@exemple", false},
        {"@exemple.fr", false},           {" parent@exemple.fr", false},
        {"parent@exemple.fr ", false},    {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KD::ParentEmail::isValid(QString::fromUtf8(c.text)), c.valid) << c.text;
}

// The parent's address as the installer records it in the machine registry.
class StoredEmailTest : public ::testing::Test
{
protected:
    static constexpr const char16_t *kKey
        = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rador";

    // Replaces the whole of system.json. The file closes when the function returns, so the text is
    // written out before the next registry call.
    void setElevated(bool elevated)
    {
        QFile file(root.path() + "/system.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(elevated ? "{\"elevated\": true}" : "{\"elevated\": false}");
    }

    // Stores a value in the 32-bit view, as the installer does.
    void store(const std::u16string &name, DWORD type, const QByteArray &data)
    {
        // Rights are raised only for the write and dropped again at the end, so what a test reads
        // afterwards is read without them.
        setElevated(true);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0,
                                  KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
                  0);
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type,
                                 reinterpret_cast<const BYTE *>(data.constData()),
                                 static_cast<DWORD>(data.size())),
                  0);
        RegCloseKey(key);
        setElevated(false);
    }
    // Gives the raw UTF-16 bytes, two per unit: "abc" makes 8 bytes with its NUL and 6 without.
    // The extra unit is there to read because c_str() ends in a NUL, and NULs inside the text are
    // kept because size() counts them.
    static QByteArray sz(const std::u16string &text, bool withNul = true)
    {
        return QByteArray(reinterpret_cast<const char *>(text.c_str()),
                          static_cast<int>((text.size() + (withNul ? 1 : 0)) * 2));
    }

    // GoogleTest builds a new fixture for each test, so no test sees values another one stored;
    // "no key yet" below depends on this.
    kdtest::ScopedRoot root;
};

TEST_F(StoredEmailTest, ReadWithoutAdministratorRights)
{
    EXPECT_EQ(KD::ParentEmail::stored(), "") << "no key yet";
    store(u"EmailAddress", REG_SZ, sz(u"parent@exemple.fr"));
    EXPECT_EQ(KD::ParentEmail::stored(), "parent@exemple.fr");
}

TEST_F(StoredEmailTest, MissingValueGivesAnEmptyText)
{
    // Storing another value creates the key, so this covers a missing value and not a missing key.
    store(u"InstallMode", REG_SZ, sz(u"1"));
    EXPECT_EQ(KD::ParentEmail::stored(), "");
}

TEST_F(StoredEmailTest, RegistryStringLimitsAndFailures)
{
    // The longest text that can be read: 255 characters and the NUL take 512 bytes, and one
    // character more is refused.
    const std::u16string longest(255, u'x');
    store(u"Longest", REG_SZ, sz(longest));
    store(u"TooLong", REG_SZ, sz(std::u16string(256, u'y')));
    store(u"NoNul", REG_SZ, sz(u"abc", false));
    // The length 5 is given because the literal alone would end at its first NUL.
    store(u"Embedded", REG_SZ, sz(std::u16string(u"ab\0cd", 5)));
    // Read as little-endian UTF-16, these four bytes are "AB".
    store(u"Number", REG_DWORD, QByteArray("\x41\x00\x42\x00", 4));

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ | KEY_WOW64_32KEY, &key), 0);
    // The marker shows that a failed read leaves the result untouched. It is set again after each
    // success that a failure check follows.
    QString result = "unchanged";
    EXPECT_TRUE(KD::ParentEmail::readRegistryString(key, "Longest", result));
    EXPECT_EQ(result.toStdU16String(), longest);
    result = "unchanged";
    EXPECT_FALSE(KD::ParentEmail::readRegistryString(key, "TooLong", result));
    EXPECT_EQ(result, "unchanged");
    EXPECT_FALSE(KD::ParentEmail::readRegistryString(key, "Absent", result));
    EXPECT_EQ(result, "unchanged");
    EXPECT_TRUE(KD::ParentEmail::readRegistryString(key, "NoNul", result));
    EXPECT_EQ(result, "abc");
    // The text ends at the first NUL, so "cd" is dropped.
    EXPECT_TRUE(KD::ParentEmail::readRegistryString(key, "Embedded", result));
    EXPECT_EQ(result, "ab");
    EXPECT_TRUE(KD::ParentEmail::readRegistryString(key, "Number", result))
        << "the type is not checked";
    EXPECT_EQ(result, "AB");
    RegCloseKey(key);

    // A null key fails like an absent value, again without touching the result.
    result = "unchanged";
    EXPECT_FALSE(KD::ParentEmail::readRegistryString(nullptr, "Longest", result));
    EXPECT_EQ(result, "unchanged");
}

} // namespace
