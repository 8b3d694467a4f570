// The install mode in the service's uninstall key: what reads as which mode,
// a missing value written as "0", and a written mode read back. The key path
// is spelled here apart from the program's own.
#include "KDInstallMode.h"
#include "KDWinRegistry.h"
#include "KdTestSupport.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// The last test compares KD::InstallMode::keyPath() with this spelling, so the two have to change
// together.
const char16_t *const kUninstallKey
    = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rador";

// Starts from a marker that no test expects, so a key that cannot be opened is not mistaken for an
// empty value, which one case below stores on purpose.
std::u16string stored()
{
    kdwin::HKEY key = nullptr;
    std::u16string value = u"<missing>";
    if (KD::WinHelper::createRegistryKey(HKEY_LOCAL_MACHINE, kUninstallKey, key)) {
        KD::WinHelper::readRegistryString(key, u"InstallMode", value);
        kdwin::RegCloseKey(key);
    }
    return value;
}

// A null pointer deletes the value, while a pointer to an empty string leaves a value that is
// present but empty.
void store(const std::u16string *value)
{
    kdwin::HKEY key = nullptr;
    ASSERT_TRUE(KD::WinHelper::createRegistryKey(HKEY_LOCAL_MACHINE, kUninstallKey, key));
    if (value)
        KD::WinHelper::writeRegistryString(key, u"InstallMode", *value);
    else
        kdwin::RegDeleteValueW(key, u"InstallMode");
    kdwin::RegCloseKey(key);
}

TEST(InstallMode, AMissingValueReadsAsZeroAndIsWrittenSo)
{
    KDTEST_REQUIRE_ELEVATED();
    store(nullptr);
    EXPECT_EQ(KD::InstallMode::read(), 0);
    // The order matters: store() deleted the value, so the "0" found here was written by the read
    // above.
    EXPECT_EQ(stored(), u"0");
}

TEST(InstallMode, ALeadingDecimalNumberIsTheMode)
{
    KDTEST_REQUIRE_ELEVATED();
    const struct
    {
        std::u16string text;
        // Digits count up to the first other character, so "2 later" gives 2. A leading space, a
        // sign or a non-ASCII digit gives 0, and so does 99999999999, which does not fit an int.
        int mode;
    } cases[] = {{u"1", 1},  {u"7", 7},  {u"2 later", 2}, {u"12abc", 12}, {u"", 0},
                 {u"x1", 0}, {u" 1", 0}, {u"-1", 0},      {u"\u0661", 0}, {u"99999999999", 0}};
    for (const auto &c : cases) {
        store(&c.text);
        EXPECT_EQ(KD::InstallMode::read(), c.mode)
            << QString::fromStdU16String(c.text).toStdString();
        EXPECT_EQ(stored(), c.text) << "a value present is left as it is";
    }
}

TEST(InstallMode, AWrittenModeIsReadBack)
{
    KDTEST_REQUIRE_ELEVATED();
    // Writing 0 after 1 shows that it replaces a stored mode and is not just the default.
    for (int mode : {1, 0, 3}) {
        KD::InstallMode::write(mode);
        EXPECT_EQ(stored(), QString::number(mode).toStdU16String());
        EXPECT_EQ(KD::InstallMode::read(), mode);
    }
    EXPECT_EQ(KD::InstallMode::keyPath(), kUninstallKey);
}

} // namespace
