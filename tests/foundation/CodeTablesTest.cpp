/*
 * Holds the lookup tables to their exact texts: category names and labels, message types, days and
 * user levels. The lookups take a plain number or an enum value and answer an unlisted one with a
 * fallback text, so the cases probe both sides of each table's range. The last case sends ids and
 * levels through the log and reads the written file back.
 */
#include "KDCodeTables.h"
#include "KdTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(CodeTablesTest, CategoryRowsKeepTheirSpellings)
{
    // Names are compared letter by letter, so correcting a spelling such as "ALCOHOL_TOBACO" in
    // the table fails here. Labels are not unique: 46 and 113 share "Violence", so a label cannot
    // lead back to its id.
    struct Row
    {
        int id;
        const char *name;
        const char *label;
    };
    const Row rows[] = {
        {0, "UNKNOWN", "Sites non catégorisés par le Tutelio"},
        {1, "ADVERTISING_POPUP", "Messages s'affichant sur certains sites Internet"},
        {2, "ALCOHOL_TOBACO", "Alcool et tabac"},
        {28, "NON_PROFIT_ORGNIZATION", "Organisations à but non lucratif et ONG"},
        {31, "PHISING_FRAUD", "Phishing et escroquerie"},
        {39, "SOCIAL_NETWORK", "Réseaux sociaux"},
        {46, "VIOLENCE", "Violence"},
        {48, "WEBMAIL", "Webmail, etc"},
        {64, "GREETING_CARD", "Cartes de vœux"},
        {70, "INSTANST_MESSAGE", "Messageries instantanées"},
        {76, "SEXUAL_EDUCATION", "Éducation sexuelle"},
        {78, "CHILD_ABUSE", "Images d'enfants battus"},
        {100, "PARENT_NEWS_PORTAL", "Portails d'actualité"},
        {102, "PARENT_CHATS", "Chat, messageries instantanées, blogs"},
        {104, "PARENT_POPUP", "Publicités & pop-up"},
        {113, "PARENT_VIOLENCE", "Violence"},
        {114, "PARENT_SOCIAL_NETWORK", "Réseaux sociaux"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(KD::categoryName(row.id), row.name) << row.id;
        EXPECT_EQ(KD::categoryLabel(row.id), row.label) << row.id;
    }
}

TEST(CodeTablesTest, ExactlyTheListedIdsAreUndefined)
{
    // Gaps inside the range 0 to 114: these 7 ids, the 10 from 51 to 60 and the 21 from 79 to 99.
    std::set<int> undefined = {8, 25, 43, 66, 108, 109, 110};
    for (int id = 51; id <= 60; ++id)
        undefined.insert(id);
    for (int id = 79; id <= 99; ++id)
        undefined.insert(id);

    int defined = 0;
    // Starts below 0 and runs past 114, so that ids just outside the table are tried as well as
    // the gaps within it.
    for (int id = -5; id <= 130; ++id) {
        const bool expectDefined = id >= 0 && id <= 114 && !undefined.count(id);
        if (expectDefined) {
            ++defined;
            EXPECT_NE(KD::categoryName(id), "UNDEFINED") << id;
            EXPECT_NE(KD::categoryLabel(id), "Undefined") << id;
        } else {
            EXPECT_EQ(KD::categoryName(id), "UNDEFINED") << id;
            EXPECT_EQ(KD::categoryLabel(id), "Undefined") << id;
        }
    }
    // 115 ids less 38 gaps. The count catches an edit to the set above that would otherwise move
    // the expectation along with the table.
    EXPECT_EQ(defined, 77);
    // The lowest int must be caught by the range check before it is used as an index.
    EXPECT_EQ(KD::categoryName(INT32_MIN), "UNDEFINED");
}

TEST(CodeTablesTest, MessageTypeNames)
{
    EXPECT_EQ(KD::messageTypeName(0), "UNKNOWN");
    EXPECT_EQ(KD::messageTypeName(101), "REQUEST_VALIDATE_PASSWORD");
    EXPECT_EQ(KD::messageTypeName(124), "REQUEST_ADD_BONUS_QUOTA");
    EXPECT_EQ(KD::messageTypeName(200), "REPLY_TRUE_FALSE");
    EXPECT_EQ(KD::messageTypeName(207), "REPLY_ANSWER_HASH");
    EXPECT_EQ(KD::messageTypeName(303), "BROADCAST_UPDATE_PROFILE_LIST");
    EXPECT_EQ(KD::messageTypeName(400), "BROADCAST_NOTIFY_SERVICE_ACTIVE");
    EXPECT_EQ(KD::messageTypeName(423), "BROADCAST_NOTIFY_RESULT_CHECK_UPDATE");
    // Codes without a name print their number, read as unsigned.
    for (int code : {100, 125, 208, 216, 403, 416, 417, 420, 500, 513})
        EXPECT_EQ(KD::messageTypeName(code), "Undefined - " + std::to_string(code));
    // The expected number is written out because std::to_string(-1) would give "-1".
    EXPECT_EQ(KD::messageTypeName(-1), "Undefined - 4294967295");
}

// Only the low byte counts: 256 is 0x100 and gives day 0, 262 gives day 6, and -1 ends in 0xFF,
// which is 255 and no day.
TEST(CodeTablesTest, DayNamesLookAtTheLowByte)
{
    const char *names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(KD::dayName(day), names[day]);
    EXPECT_EQ(KD::dayName(7), "Undefined");
    EXPECT_EQ(KD::dayName(255), "Undefined");
    EXPECT_EQ(KD::dayName(256), "Sun");
    EXPECT_EQ(KD::dayName(256 + 6), "Sat");
    EXPECT_EQ(KD::dayName(-1), "Undefined");
}

TEST(CodeTablesTest, LevelTexts)
{
    // Indexed by the level's number, which does not follow age: "Child6Years 6+" is 5, after
    // "Adult 18+" at 4. Comparing two levels by number therefore does not compare ages.
    const char *texts[] = {"Undefined", "Child 3+",       "Pre-teenager 9+", "Teenager 13+",
                           "Adult 18+", "Child6Years 6+", "Custom",          "Parent"};
    for (int level = 0; level < 8; ++level)
        EXPECT_EQ(KD::toString(static_cast<KD::UserLevel>(level)), texts[level]);
    // Values past the table give "Unknown", which is distinct from "Undefined", the text of level
    // 0.
    EXPECT_EQ(KD::toString(static_cast<KD::UserLevel>(8)), "Unknown");
    EXPECT_EQ(KD::toString(static_cast<KD::UserLevel>(255)), "Unknown");
    static_assert(sizeof(KD::UserLevel) == 1, "a level is one byte in every record");
    static_assert(sizeof(KD::CategoryID) == 4, "a category id is 32 bits");
}

// The two log overloads: an id prints unsigned, a level prints its text, and
// both follow a factory directly.
TEST(CodeTablesTest, LogLineOverloads)
{
    kdtest::ScopedRoot root;
    {
        // The capture has its own scope, so it has ended before the file is read.
        kdtest::LogCapture capture;
        // The same -1 twice: as a CategoryID it prints as 4294967295, as an int it keeps its sign.
        KDLogLine::info() << "id " << KD::CategoryID(-1) << " int " << -1;
        KDLogLine::info() << "level " << KD::LevelTeenager << " / "
                          << static_cast<KD::UserLevel>(42);
        // From here on info lines are held back, so two of the three lines reach the file. The
        // limit has to come after the two that are expected.
        KDLogLine::setMaxLevel(2);
        KDLogLine::info() << "gated " << KD::LevelParent;
    }
    // The last line break would leave an empty piece, which is skipped so that the size counts
    // real lines.
    const QStringList lines
        = QString::fromUtf8(kdtest::readFile(root.path() + "/drive_c/bloat/UI.txt"))
              .split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Compares the end of the line, leaving open what the log puts before the message.
    EXPECT_TRUE(lines[0].endsWith("id 4294967295 int -1")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("level Teenager 13+ / Unknown")) << lines[1].toStdString();
}

} // namespace
