// The account-name rules, the names a new profile must not repeat and the
// browsers closed before the protection changes, each without a widget.
#include "KDAccountName.h"
#include "KDBrowserProcesses.h"
#include "KDClientData.h"
#include "KDDataManager.h"
#include "KDProfileNameRules.h"

#include <gtest/gtest.h>

namespace {

// Codes: 3 for empty, 1 for too short, 2 for too long, -1 for a character that is not allowed and
// 0 for a valid name. Length is judged first, so 21 units pass, while 22 give 2 even when they are
// all underscores.
TEST(AccountName, CodesInTheOrderTheChecksRun)
{
    const struct
    {
        std::u16string name;
        int code;
    } cases[] = {
        {u"", 3},
        {u"A", 1},
        {u"_", 1}, // too short wins over the character
        {std::u16string(21, u'a'), 0},
        {std::u16string(22, u'_'), 2}, // too long wins over the character
        {u"Élodie Dupré-Œuvre", 0},
        {u"Jean_Paul", -1},
        {u"Jean.Paul", -1},
        {u"Jean\tPaul", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KD::AccountName::check(c.name), c.code)
            << QString::fromStdU16String(c.name).toStdString();
}

// Runs of blanks inside the text shrink to one, but tabs inside it stay. At the ends tabs and line
// breaks are trimmed as well.
TEST(AccountName, OnlyBlanksAreMerged)
{
    EXPECT_EQ(KD::AccountName::simplifySpaces("  Mia    Rose  "), "Mia Rose");
    EXPECT_EQ(KD::AccountName::simplifySpaces("Mia\t\tRose"), "Mia\t\tRose");
    EXPECT_EQ(KD::AccountName::simplifySpaces("\t Mia \n"), "Mia");
}

TEST(ProfileNames, TheCacheLessTheProfileBeingRenamed)
{
    KDClientData &cache = KDDataManager::instance()->clientData();
    // The data manager is shared by the whole process, so profiles left by another test must go
    // first.
    cache.clear();
    EXPECT_TRUE(KDProfileNameRules::cachedProfileNames().isEmpty());
    ASSERT_TRUE(cache.addUser(1, u"Parent", KD::UserLevel(7), 0));
    ASSERT_TRUE(cache.addUser(5, u" Mia ", KD::UserLevel(2), 0));
    EXPECT_EQ(KDProfileNameRules::cachedProfileNames(), (QStringList{"Parent", " Mia "}))
        << "stored as they are";
    // The argument is the id to leave out. Id 9 is not cached, so nothing is dropped for it.
    EXPECT_EQ(KDProfileNameRules::cachedProfileNames(1), QStringList{" Mia "});
    EXPECT_EQ(KDProfileNameRules::cachedProfileNames(9), (QStringList{"Parent", " Mia "}));
    cache.clear();
}

TEST(BrowserProcesses, FiftySevenNamesWithTheInstallerInTheirOrder)
{
    const std::vector<std::u16string> names = KD::browserProcessNames();
    // Stops the test here on a wrong size, since the fixed indexes below would otherwise reach
    // past the end.
    ASSERT_EQ(names.size(), 57u);
    EXPECT_EQ(names.front(), u"iexplore.exe");
    EXPECT_EQ(names[29], u"lobo.jar");
    EXPECT_EQ(names[55], u"zodiruzavade7.exe");
    EXPECT_EQ(names.back(), u"msedge.exe");
}

} // namespace
