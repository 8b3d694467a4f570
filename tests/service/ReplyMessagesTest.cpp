// Replies read from hand-built messages, and the service side's writers
// checked against the same hand-written layouts.
#include "KDLogLine.h"
#include "KDReplyAddUser.h"
#include "KDReplyAnswer.h"
#include "KDReplyCategoryList.h"
#include "KDReplyConfigEntry.h"
#include "KDReplyLoadProfileHistory.h"
#include "KDReplySafeSearch.h"
#include "KDReplyTrueFalse.h"
#include "KDReplyUserIDList.h"
#include "KDReplyUserInfo.h"
#include "KdTestSupport.h"
#include "MessageTestSupport.h"

#include <gtest/gtest.h>

using kdtest::Bytes;
using kdtest::handMessage;
using kdtest::parse;
using kdtest::repeatHex;

namespace {

// Serialises the message and compares what follows the 152-byte header with the hand-written hex.
// The tests expect -1 when the bytes agree, so -2 stands apart for a message that toByteArray()
// could not build: a null result then fails the check instead of being read through.
template<typename Message>
long payloadDifference(Message &message, const std::string &payloadHex)
{
    const char *bytes = message.toByteArray();
    if (!bytes)
        return -2;
    return kdtest::firstDifference(reinterpret_cast<const uint8_t *>(bytes) + 152,
                                   size_t(message.getSize()) - 152, kdtest::fromHex(payloadHex));
}

// One object is parsed again and again here, so a getter check refers to the parse just above it.
// parse() gives 0 for an accepted message and 3 for this one, which has no payload byte to read.
TEST(ReplyMessagesTest, TrueFalse)
{
    KDReplyTrueFalse reply;
    EXPECT_EQ(parse(reply, handMessage(200, Bytes{})), 3);
    EXPECT_FALSE(reply.getResult()) << "a failed parse reads as false";
    // A single byte of value 2: non-zero values other than 1 also read as true.
    EXPECT_EQ(parse(reply, handMessage(200, Bytes{2})), 0);
    EXPECT_TRUE(reply.getResult());
    EXPECT_EQ(reply.getTimestamp(), kdtest::kStamp);
    EXPECT_EQ(parse(reply, handMessage(200, Bytes{0})), 0);
    EXPECT_FALSE(reply.getResult());

    reply.setResult(1);
    EXPECT_EQ(payloadDifference(reply, "01"), -1);
    EXPECT_EQ(reply.getSize(), 153);
}

// The payload opens with six little-endian 32-bit numbers: five lengths in bytes, then the count
// of flag bytes. The texts follow, then the flags. "Q" is 5100 on the wire, so its length is 2,
// and a length of 0 takes no room further on.
TEST(ReplyMessagesTest, ConfigEntry)
{
    KDReplyConfigEntry reply;
    // L1 = 2, L5 = 2, F = 3: only the first flag byte counts.
    ASSERT_EQ(parse(reply, handMessage(206, "02000000 00000000 00000000 00000000 02000000 03000000"
                                            "5100 6100 01 00 00")),
              0);
    EXPECT_EQ(reply.getQuestion(), u"Q");
    EXPECT_EQ(reply.getEmail(), u"a");
    EXPECT_EQ(reply.getAnswerHash256(), u"");
    EXPECT_EQ(reply.getAllowStatistic(), 1);

    // All five lengths are 0 and one flag byte of value 0 follows: 152 + 24 + 1 = 177 bytes.
    KDReplyConfigEntry empty;
    const Bytes allZero = handMessage(206, repeatHex("00", 20) + "01000000 00");
    EXPECT_EQ(allZero.size(), 177u);
    EXPECT_EQ(parse(empty, allZero), 0);
    // A flag count of 0 is accepted too. The message ends right after the six numbers, at 176
    // bytes, and the statistic flag reads as 0.
    KDReplyConfigEntry noFlags;
    EXPECT_EQ(parse(noFlags, handMessage(206, repeatHex("00", 20) + "00000000")), 0);
    EXPECT_EQ(noFlags.getAllowStatistic(), 0);

    KDReplyConfigEntry bad;
    EXPECT_EQ(parse(bad, handMessage(206, repeatHex("00", 23))), 3) << "175 bytes";
    // The numbers ask for 24 + 2 + 1 = 27 payload bytes, but only 26 are there.
    EXPECT_EQ(
        parse(bad, handMessage(206, "02000000 00000000 00000000 00000000 00000000 01000000 5100")),
        3)
        << "the flag byte is missing";
    EXPECT_EQ(
        parse(bad, handMessage(206, "ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff 00")),
        3);
    EXPECT_EQ(bad.getQuestion(), u"");

    // Texts that were not set go out with length 0. "a@b" is three UTF-16 units, hence length 6,
    // and the writer emits a single flag byte although the reader above accepted three.
    KDReplyConfigEntry writer;
    writer.setQuestion(u"Q");
    writer.setEmail(u"a@b");
    writer.setAllowStatistic(1);
    EXPECT_EQ(payloadDifference(writer, "02000000 00000000 00000000 00000000 06000000 01000000"
                                        "5100 610040006200 01"),
              -1);
}

// Both byte lengths come first, then both texts. The second parse promises 4 bytes for the last
// text and supplies 2, so it gets 3. The final comparison runs after that refusal and still finds
// "h" and "ab", so the refused message changed neither.
TEST(ReplyMessagesTest, Answer)
{
    KDReplyAnswer reply;
    ASSERT_EQ(parse(reply, handMessage(207, "02000000 04000000 6800 61006200")), 0);
    EXPECT_EQ(reply.getAnswerHash(), u"h");
    EXPECT_EQ(reply.getAnswerHash256(), u"ab");
    EXPECT_EQ(parse(reply, handMessage(207, "02000000 04000000 6800 6100")), 3);
    EXPECT_EQ(payloadDifference(reply, "02000000 04000000 6800 61006200"), -1);
}

// The payload is one byte and a 32-bit id, 157 bytes in total. The second parse has a payload of
// the right length under type 200 instead of 208, which gives 5, a different answer from the 3 for
// a short message.
TEST(ReplyMessagesTest, AddUser)
{
    KDReplyAddUser reply;
    EXPECT_EQ(parse(reply, handMessage(208, "01 2a0000")), 3) << "156 bytes";
    EXPECT_EQ(parse(reply, handMessage(200, "01 2a000000")), 5);
    ASSERT_EQ(parse(reply, handMessage(208, "01 2a000000")), 0);
    EXPECT_EQ(reply.getOk(), 1);
    EXPECT_EQ(reply.getUserId(), 42);
    EXPECT_EQ(payloadDifference(reply, "01 2a000000"), -1);
}

// A 32-bit count is followed by that many 32-bit ids. Count 5 needs 20 bytes and finds 14, so it
// is refused. Ids are signed: ffffffff reads back as -1.
TEST(ReplyMessagesTest, UserIdList)
{
    KDReplyUserIDList reply;
    EXPECT_EQ(parse(reply, handMessage(209, "00000000")), 0);
    EXPECT_TRUE(reply.getIds().empty());
    EXPECT_EQ(parse(reply, handMessage(209, "05000000" + repeatHex("00", 14))), 3) << "170 bytes";
    // 4n wraps to 0 in 32 bits; in 64 bits it is far beyond the message.
    EXPECT_EQ(parse(reply, handMessage(209, "00000040")), 3);
    EXPECT_EQ(parse(reply, handMessage(209, "ffffffff 01000000")), 3);
    EXPECT_TRUE(reply.getIds().empty());
    ASSERT_EQ(parse(reply, handMessage(209, "02000000 01000000 ffffffff")), 0);
    EXPECT_EQ(reply.getIds(), (std::vector<int32_t>{1, -1}));
    KDReplyUserIDList writer;
    writer.setIds({3, 1000});
    EXPECT_EQ(payloadDifference(writer, "02000000 03000000 e8030000"), -1);
}

// One complete user record of 192 bytes: 44 for the name field, 12 from level to the second
// reserved pair, 130 for the hash field and 6 for the rest. The reserved bytes are non-zero on
// purpose of the comparison below, where dropping or clearing them would show up as a difference.
std::string userInfoHex()
{
    return "4c00e9006100" + repeatHex("00", 38)        // name "Léa"
           + "03 aabbcc e9030000 4800 ddee"            // level, reserved, rid 1001, flags, reserved
           + "6100620031003200" + repeatHex("00", 122) // hash "ab12"
           + "03 ff 44332211";                         // type, reserved, salt
}

// The record has a fixed size, so 191 bytes, one short of 192, are refused. Numbers are
// little-endian: 44332211 becomes the salt 0x11223344.
TEST(ReplyMessagesTest, UserInfo)
{
    KDReplyUserInfo reply;
    EXPECT_EQ(parse(reply, handMessage(211, repeatHex("00", 191))), 3) << "343 bytes";
    ASSERT_EQ(parse(reply, handMessage(211, userInfoHex())), 0);
    const KDUserInfo info = reply.getUserInfo();
    EXPECT_EQ(info.getName(), u"Léa");
    EXPECT_EQ(info.level, KD::LevelTeenager);
    EXPECT_EQ(info.rid, 1001u);
    EXPECT_EQ(info.flags, 0x48);
    EXPECT_EQ(info.getPasswordHash(), u"ab12");
    EXPECT_EQ(info.passwordType, 3);
    EXPECT_EQ(info.passwordSalt, 0x11223344u);
    // The record goes back out as it came, reserved bytes included.
    EXPECT_EQ(payloadDifference(reply, userInfoHex()), -1);
}

// Here the name fills all 22 units and the hash all 65, with no terminating zero in either. The
// getters must therefore stop at the end of the field, or they would run on into the bytes behind
// it.
TEST(ReplyMessagesTest, UserInfoTextsStopAtTheirFields)
{
    KDUserInfo info;
    const Bytes full = kdtest::fromHex(repeatHex("7800", 22) + "01 000000 00000000 0000 0000"
                                       + repeatHex("6600", 65) + "01 00 00000000");
    ASSERT_EQ(full.size(), KDUserInfo::Size);
    info.fromBytes(full.data());
    EXPECT_EQ(info.getName(), std::u16string(22, u'x'));
    EXPECT_EQ(info.getPasswordHash(), std::u16string(65, u'f'));

    // The setter keeps 21 of the 30 units, which leaves the last of the 22 for the terminating
    // zero.
    info.setName(std::u16string(30, u'y'));
    EXPECT_EQ(info.getName(), std::u16string(21, u'y'));
    // A short name is written over a long one. Index 3 lies behind the terminator of "Al" and held
    // a 'y' before, so a zero there proves that the old tail is gone.
    info.setName(u"Al");
    EXPECT_EQ(info.getName(), u"Al");
    EXPECT_EQ(info.name[3], 0) << "the rest of the field is cleared";
    // The hash follows the same rule: 65 units in the field, at most 64 of text.
    info.setPasswordHash(std::u16string(70, u'0'));
    EXPECT_EQ(info.getPasswordHash().size(), 64u);
}

// The state takes four bytes, so three are refused. The writer passes -1 through unchanged as
// ffffffff.
TEST(ReplyMessagesTest, SafeSearch)
{
    KDReplySafeSearch reply;
    EXPECT_EQ(parse(reply, handMessage(212, "010000")), 3);
    ASSERT_EQ(parse(reply, handMessage(212, "01000000")), 0);
    EXPECT_EQ(reply.getState(), 1);
    reply.setState(-1);
    EXPECT_EQ(payloadDifference(reply, "ffffffff"), -1);
}

// The history reader logs at FATAL; each test reads the lines it wrote.
class HistoryReplyTest : public ::testing::Test
{
protected:
    // Returns the log lines written so far in this test. The first 24 characters of a line are cut
    // off, so that what is compared starts at the "[FATAL]" tag. The log grows with each parse, so
    // call this before further parses add their lines.
    QStringList bodies() const
    {
        QStringList out;
        for (const QString &line : QString::fromUtf8(log.text()).split("\r\n", Qt::SkipEmptyParts))
            out << line.mid(24);
        return out;
    }

    // Members are constructed in this order and destroyed in reverse, so root is in place before
    // log starts and outlives it.
    kdtest::ScopedRoot root;
    kdtest::LogCapture log;
};

// Two block sizes of 0 are followed directly by the 12-byte trailer with id, begin and end: 152 +
// 4 + 4 + 12 = 172 bytes.
TEST_F(HistoryReplyTest, EmptyBlocks)
{
    KDReplyLoadProfileHistory reply;
    const Bytes m = handMessage(215, "00000000 00000000 07000000 10000000 20000000");
    ASSERT_EQ(m.size(), 172u);
    ASSERT_EQ(parse(reply, m), 0);
    KDProfileHistory history;
    // The target starts with three pages, so finding it empty afterwards shows that
    // getProfileHistory() replaces the old content and does not append to it.
    history.pages.resize(3);
    reply.getProfileHistory(history);
    EXPECT_EQ(history.id, 7);
    EXPECT_EQ(history.begin, 16);
    EXPECT_EQ(history.end, 32);
    EXPECT_TRUE(history.pages.empty());
    EXPECT_TRUE(history.times.empty());
    // The whole list is compared, so a changed text, an extra line or another order in the
    // reader's log makes this fail.
    EXPECT_EQ(
        bodies(),
        (QStringList{
            "[FATAL] KDReplyLoadProfileHistory: size of size of vector STBlockingPages: 0",
            "[FATAL] KDReplyLoadProfileHistory: count of vector STBlockingPages: 0",
            "[FATAL] KDReplyLoadProfileHistory: size of size of vector STBlockingTimes: 0",
            "[FATAL] KDReplyLoadProfileHistory: count of vector STBlockingTimes: 0",
            "[FATAL] KDReplyLoadProfileHistory: size of size of vector STProfileHistory_ID: 12",
            "[FATAL] KDReplyLoadProfileHistory: 7 begin: 16 end: 32",
            "[FATAL] KDReplyLoadProfileHistory: copy 1 vectors",
            "[FATAL] KDReplyLoadProfileHistory: copy 2 vectors",
            "[FATAL] KDReplyLoadProfileHistory: Finished",
        }));
}

// The number before each block is its size in bytes, not a record count. A page record takes 28
// bytes, four 32-bit numbers and 12 further bytes, so 56 means two. A time record takes 12 bytes,
// so 24 means two as well.
const std::string kTwoAndTwoHex
    = "38000000"                                                     // P = 56
      "00000000 01000000 02000000 03000000 a1a2a3a4a5a6a7a8a9aaabac" // pages[0]
      "06000000 04000000 05000000 06000000 000000000000000000000000" // pages[1]
      "18000000"                                                     // T = 24
      "00000000 5a000000 01 b1b2b3"                                  // times[0]
      "01000000 0a000000 00 000000"                                  // times[1]
      "ffffffff 00e1f505 80e1f505";                                  // id -1, begin, end

// The page block takes 4 + 56 bytes and the time block 4 + 24, so the trailer starts at 152 + 88 =
// 240. The non-zero rest bytes check that the unnamed tail of a record is carried along, both when
// reading and when writing.
TEST_F(HistoryReplyTest, TwoRecordsOfEach)
{
    KDReplyLoadProfileHistory reply;
    const Bytes m = handMessage(215, kTwoAndTwoHex);
    ASSERT_EQ(m.size(), 252u) << "the trailer starts at 240";
    ASSERT_EQ(parse(reply, m), 0);
    KDProfileHistory h;
    reply.getProfileHistory(h);
    ASSERT_EQ(h.pages.size(), 2u);
    ASSERT_EQ(h.times.size(), 2u);
    EXPECT_EQ(h.pages[0].outsideHours, 1);
    EXPECT_EQ(h.pages[0].blocked[0] + h.pages[0].blocked[1], 5);
    EXPECT_EQ(h.pages[0].rest[11], 0xac);
    EXPECT_EQ(h.pages[1].day, 6);
    EXPECT_EQ(h.times[0].minutes, 90);
    EXPECT_EQ(h.times[0].night, 1);
    EXPECT_EQ(h.times[0].rest[2], 0xb3);
    EXPECT_EQ(h.times[1].day, 1);
    EXPECT_EQ(h.id, -1);
    EXPECT_EQ(h.begin, 100000000);
    EXPECT_EQ(h.end, 100000128);

    KDReplyLoadProfileHistory writer;
    writer.setProfileHistory(h);
    EXPECT_EQ(payloadDifference(writer, kTwoAndTwoHex), -1);
}

// Two kinds of refusal are kept apart. A block size that is no multiple of the record size, 28 for
// pages and 12 for times, gives 2. A size that divides evenly but reaches past the end of the
// message gives 3.
TEST_F(HistoryReplyTest, BadBlockSizes)
{
    KDReplyLoadProfileHistory reply;
    EXPECT_EQ(parse(reply, handMessage(215, "1e000000" + repeatHex("00", 60))), 2) << "P = 30";
    EXPECT_EQ(bodies(),
              (QStringList{
                  "[FATAL] KDReplyLoadProfileHistory: size of size of vector STBlockingPages: 30",
                  "[FATAL] KDReplyLoadProfileHistory: return BAD_BUFFER",
              }));
    EXPECT_EQ(parse(reply, handMessage(215, "00000000 0d000000" + repeatHex("00", 40))), 2)
        << "T = 13";
    // P = 28 is one whole page, but only 10 bytes follow it.
    EXPECT_EQ(parse(reply, handMessage(215, "1c000000" + repeatHex("00", 10))), 3);
    // T = 12 is one whole time record. With the 12-byte trailer that needs 24 more bytes, and 23
    // are there.
    EXPECT_EQ(parse(reply, handMessage(215, "00000000 0c000000" + repeatHex("00", 23))), 3);
    EXPECT_EQ(parse(reply, handMessage(215, "fcffffff")), 3) << "P near 2^32, a multiple of 28";
    EXPECT_EQ(parse(reply, handMessage(215, "010")), 3);
    KDProfileHistory h;
    reply.getProfileHistory(h);
    EXPECT_EQ(h.id, -1) << "members keep their initial values";
    EXPECT_EQ(h.begin, 0);
}

// The counts in front of these texts are UTF-16 units, not bytes as in the other replies: "Sexe"
// has count 4 and takes 8 bytes. The payload adds up to 48 bytes, which gives the 200 checked
// below.
const std::string kOneGroupHex = "01000000"                           // one group
                                 "6f000000 04000000 5300650078006500" // 111 "Sexe"
                                 "01000000"                           // one category
                                 "1d000000 02000000 4e007500"         // 29 "Nu"
                                 "04000000 310038002c003000";         // "18,0"

TEST(ReplyMessagesTest, CategoryListGolden)
{
    KDReplyCategoryList reply;
    const Bytes m = handMessage(216, kOneGroupHex);
    ASSERT_EQ(m.size(), 200u);
    ASSERT_EQ(parse(reply, m), 0);
    const auto groups = reply.getCategoryGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].id, 111);
    EXPECT_EQ(groups[0].name, u"Sexe");
    ASSERT_EQ(groups[0].subCategories.size(), 1u);
    EXPECT_EQ(groups[0].subCategories[0].id, 29);
    EXPECT_EQ(groups[0].subCategories[0].name, u"Nu");
    EXPECT_EQ(groups[0].subCategories[0].profiles, u"18,0");

    KDReplyCategoryList writer;
    writer.setCategoryGroups(groups);
    EXPECT_EQ(payloadDifference(writer, kOneGroupHex), -1);
    EXPECT_EQ(writer.getSize(), 200);
}

// A list without groups is just its count. The next message has one group with one category and
// empty texts throughout; it also becomes the good list that the refusals further down must leave
// alone.
TEST(ReplyMessagesTest, CategoryListEdges)
{
    KDReplyCategoryList reply;
    const Bytes none = handMessage(216, "00000000");
    EXPECT_EQ(none.size(), 156u);
    EXPECT_EQ(parse(reply, none), 0);
    EXPECT_TRUE(reply.getCategoryGroups().empty());

    ASSERT_EQ(parse(reply, handMessage(216, "01000000 65000000 00000000 01000000"
                                            "05000000 00000000 00000000")),
              0);
    EXPECT_EQ(reply.getCategoryGroups()[0].subCategories[0].profiles, u"") << "count 0";

    // 1000 groups claimed in a 200-byte message: refused before any is built.
    Bytes claim = kdtest::fromHex(kOneGroupHex);
    // Only the group count at offset 0 is overwritten; the single real group stays behind it.
    kdtest::setLE(claim, 0, 1000, 4);
    EXPECT_EQ(parse(reply, handMessage(216, claim)), 3);
    // Each entry breaks a count at a different depth: categories, group name, profiles and groups.
    // In the third, 5 units need 10 bytes and only 2 are left.
    const std::string tooMany[] = {
        "01000000 6f000000 00000000 e8030000 00000000", // 1000 categories
        "01000000 6f000000 ffffffff 00000000",          // name count beyond the end
        "01000000 6f000000 00000000 01000000 1d000000 00000000 05000000 4100", // profiles cut
        "ffffffff",
    };
    for (const std::string &hex : tooMany)
        EXPECT_EQ(parse(reply, handMessage(216, hex)), 3) << hex;
    EXPECT_EQ(reply.getCategoryGroups().size(), 1u) << "a refused list leaves the last good one";
}

} // namespace
