// The families the simulated service starts from, their hashes, and the
// broadcast writer's layout.
#include "SimTestSupport.h"

#include "SimBroadcastWriter.h"
#include "SimFixture.h"

#include "CXRUser.h"
#include "KDUserInfo.h"

#include <gtest/gtest.h>

using namespace kdtest;

// Pins the seed's hashes to literal strings, then checks them through a second road: CXRUser, the
// check that the configuration model itself uses. A change in the hashing or in the seed shows
// here first.
TEST(SimFixture, SeedHashesAreTheKnownValues)
{
    const kdsim::SimState seed = kdsim::seedState();
    EXPECT_TRUE(seed.config.answerHash256
                == u"651d0cb418a3c5d75eaa47a6c92fbbe23b355923913d7edd7d5aed539beda845");
    EXPECT_TRUE(seed.config.answerHash == u"KVg/G3kEWL9n+lGlVeLAzZjgmyY=");
    EXPECT_TRUE(seed.config.answerSalt == u"ECAwQA==");

    // The legacy answer form against an independent vector.
    kdsim::SimConfig config;
    // The salt goes in as the raw bytes 01 02 03 04 and is kept as Base64 text, so both stored
    // strings below depend on these four bytes and on the answer "abc".
    kdsim::setAnswer(config, u"abc", QByteArray::fromHex("01020304"));
    EXPECT_TRUE(config.answerHash == u"GrdnY2QkWczGOYsjbkr3UqI92Zk=");
    EXPECT_TRUE(config.answerSalt == u"AQIDBA==");

    // Password hashes agree with the configuration model's own check.
    const kdsim::SimUser &parent = seed.users.at(1);
    // The kind is checked first because the password check below passes a literal 2 for it.
    EXPECT_EQ(parent.passwordType, 2);
    EXPECT_EQ(parent.passwordSalt, 0x04030201u);
    EXPECT_TRUE(
        CXRUser::checkPassword(ParentPassword, 2, parent.passwordHash, parent.passwordSalt));
    // Kinds 3 and 1 are checked with a salt of 0; of the hashes here, the parent's kind 2 is the
    // one given a stored salt.
    EXPECT_TRUE(CXRUser::checkPassword(TomPassword, 3, seed.users.at(6).passwordHash, 0));
    // An empty password is stored as a hash like any other, not as an empty hash string.
    EXPECT_TRUE(CXRUser::checkPassword(u"", 3, seed.users.at(5).passwordHash, 0));
    EXPECT_TRUE(CXRUser::checkPassword(u"x", 1, kdsim::passwordHash(u"x", 1), 0));
    // The seed's ids run up to 6, so the next profile added gets 7.
    EXPECT_EQ(seed.nextId, 7);
    EXPECT_EQ(seed.users.at(3).flags, KDUserInfo::FlagOffline | KDUserInfo::FlagLogged);
    EXPECT_EQ(seed.users.at(6).rid, 1001u);
    EXPECT_EQ(seed.users.at(5).afnorBlock.size(), 12u);
    EXPECT_EQ(seed.users.at(2).afnorBlock, std::set<int32_t>{112});
}

// Holds the JSON family and the family built in code together: a value changed in one must be
// changed in the other.
TEST(SimFixture, TestFamilyFileIsTheSeed)
{
    kdsim::SimState read;
    QString error;
    ASSERT_TRUE(kdsim::loadFixtureFile(fixturePath("test-family.json"), read, &error))
        << error.toStdString();
    const kdsim::SimState seed = kdsim::seedState();
    // The loop below walks the seed's profiles and would not notice an extra one in the file.
    // Equal sizes, together with at() throwing for an id the file lacks, make the two sets of ids
    // the same.
    ASSERT_EQ(read.users.size(), seed.users.size());
    for (const auto &entry : seed.users) {
        const kdsim::SimUser &a = entry.second;
        const kdsim::SimUser &b = read.users.at(entry.first);
        EXPECT_TRUE(a.name == b.name) << a.id;
        EXPECT_EQ(a.level, b.level) << a.id;
        EXPECT_EQ(a.flags, b.flags) << a.id;
        EXPECT_EQ(a.rid, b.rid) << a.id;
        EXPECT_TRUE(a.passwordHash == b.passwordHash) << a.id;
        EXPECT_EQ(a.passwordType, b.passwordType) << a.id;
        EXPECT_EQ(a.passwordSalt, b.passwordSalt) << a.id;
        EXPECT_EQ(a.safeSearch, b.safeSearch) << a.id;
        EXPECT_EQ(a.afnorBlock, b.afnorBlock) << a.id;
        EXPECT_EQ(a.planning, b.planning) << a.id;
        EXPECT_EQ(a.quotaMinutes, b.quotaMinutes) << a.id;
    }
    EXPECT_TRUE(read.config.question == seed.config.question);
    EXPECT_TRUE(read.config.answerHash == seed.config.answerHash);
    EXPECT_TRUE(read.config.answerHash256 == seed.config.answerHash256);
    EXPECT_TRUE(read.config.answerSalt == seed.config.answerSalt);
    EXPECT_TRUE(read.config.email == seed.config.email);
    EXPECT_EQ(read.config.allowStatistic, 1);
    EXPECT_EQ(read.nextId, 7);
    EXPECT_EQ(read.categoryTree.size(), 12u);
}

TEST(SimFixture, DemoFamily)
{
    kdsim::SimServiceModel model;
    QString error;
    ASSERT_TRUE(model.loadFixture(fixturePath("demo-family.json"), &error)) << error.toStdString();
    const kdsim::SimState state = model.state();
    const kdsim::SimUser &parent = state.users.at(1);
    EXPECT_EQ(parent.flags, KDUserInfo::FlagParent);
    EXPECT_TRUE(CXRUser::checkPassword(ParentPassword, parent.passwordType, parent.passwordHash,
                                       parent.passwordSalt));
    std::set<uint8_t> childLevels;
    int disabled = 0, offline = 0, logged = 0;
    for (const auto &entry : state.users) {
        const kdsim::SimUser &u = entry.second;
        // FlagDisabled is taken out of the mask, so a disabled child still counts for its level,
        // while a profile with another not-normal flag is left out.
        if ((u.flags & KDUserInfo::NotNormalMask & ~KDUserInfo::FlagDisabled) == 0)
            childLevels.insert(u.level);
        // The comparison gives 0 or 1, so each sum is the number of profiles that carry the flag.
        disabled += (u.flags & KDUserInfo::FlagDisabled) != 0;
        offline += (u.flags & KDUserInfo::FlagOffline) != 0;
        logged += (u.flags & KDUserInfo::FlagLogged) != 0;
    }
    // Three different levels, not three children: the set keeps a level shared by two children
    // once.
    EXPECT_EQ(childLevels.size(), 3u);
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(offline, 1);
    EXPECT_EQ(logged, 1);
    // The demo family uses ids 1 to 5.
    EXPECT_EQ(model.nextId(), 6);
    EXPECT_FALSE(state.config.answerHash256.empty());
    EXPECT_EQ(state.update.checkResult, 2);
    // Lucas's own week: four hours twenty on day 4, at night.
    const KDProfileHistory &week = state.users.at(4).history.value();
    // The sizes are asserted, not just expected, because index 4 is read from both lists below.
    ASSERT_EQ(week.times.size(), 7u);
    ASSERT_EQ(week.pages.size(), 7u);
    // 4 * 60 + 20 = 260.
    EXPECT_EQ(week.times[4].minutes, 260);
    EXPECT_EQ(week.times[4].night, 1);
    EXPECT_EQ(week.pages[4].outsideHours, 8);
    EXPECT_EQ(week.pages[4].blocked[0] + week.pages[4].blocked[1], 15);
}

TEST(SimFixture, BadFixturesLeaveTheStateAlone)
{
    // From text that is not JSON, through an array where an object is wanted, to objects with a
    // bad profile: a repeated id, no id, a planning and a quota list that are too short, password
    // kind 9, a category that is not a number, and a history without its seven days.
    const QByteArray bad[] = {
        "not json",
        "[1, 2]",
        R"({"users": [{"id": 2, "name": "A"}, {"id": 2, "name": "B"}]})",
        R"({"users": [{"name": "A"}]})",
        R"({"users": [{"id": 3, "name": "A", "planning": "0101"}]})",
        R"({"users": [{"id": 3, "name": "A", "quotaMinutes": [1, 2]}]})",
        R"({"users": [{"id": 3, "name": "A", "passwordHash": "00", "passwordType": 9}]})",
        R"({"users": [{"id": 3, "name": "A", "normalBlock": ["x"]}]})",
        R"({"users": [{"id": 3, "name": "A", "history": {"times": [[0, 5]]}}]})",
    };
    for (const QByteArray &json : bad) {
        // A fresh seed for each text, so that damage done by one case cannot hide or cause a
        // failure in the next.
        kdsim::SimState state = kdsim::seedState();
        QString error;
        EXPECT_FALSE(kdsim::parseFixture(json, state, &error)) << json.toStdString();
        EXPECT_FALSE(error.isEmpty());
        // Six is the seed's own number of profiles. A parser that filled the state as it read
        // would leave another number here, for instance one profile when the second id 2 is met.
        EXPECT_EQ(state.users.size(), 6u);
    }
    // A model starts with the seed family without being told to, and a load that fails must leave
    // it in place.
    kdsim::SimServiceModel model;
    EXPECT_FALSE(model.loadFixture("/nonexistent/family.json"));
    EXPECT_EQ(model.userIds().size(), 6u);
}

// Gives the fields values that can be told apart, then checks the bytes at fixed offsets. Readers
// on the other side use the same offsets, so moving a field breaks them.
TEST(SimBroadcastWriter, LayoutFromTheTable)
{
    kdsim::BroadcastFields fields;
    // Four different bytes show the byte order: 0x01020304 must appear as 04 03 02 01.
    fields.intValue1 = 0x01020304;
    fields.byteValue = 0xAB;
    fields.intValue2 = 19;
    fields.intValue3 = -1;
    fields.intValue4 = 7;
    fields.text = u"abcde"; // L = 10
    fields.intValue6 = 2;
    kdsim::setUserName(fields, u"Abcdefghijklmnopqrstuvwxyz"); // cut to 21 units
    fields.headerName = NewParentPassword;
    const QByteArray b = kdsim::broadcastMessage(423, fields);
    // 152 bytes of header, 21 of fixed fields, 10 of text, 40 of block and 4 each for intValue5
    // and intValue6: 231.
    ASSERT_EQ(b.size(), 231);
    const KDSocketHeader header = headerOf(b);
    EXPECT_EQ(header.type, 423u);
    EXPECT_EQ(header.size, 231u);
    EXPECT_TRUE(header.getName() == NewParentPassword);
    KDSocketHeader checked;
    EXPECT_EQ(KDSocketStructure::parseHeader(b.constData(), uint32_t(b.size()), checked), 0);
    // The fixed fields lie unpadded from 152: intValue1, the single byte at 156, three more
    // integers, and at 169 the text's length in bytes, here 10. That makes 4 + 1 + 12 + 4 = 21.
    EXPECT_EQ(b.mid(152, 21),
              QByteArray::fromHex("04030201 ab 13000000 ffffffff 07000000 0a000000"));
    EXPECT_EQ(b.mid(173, 10), utf16(u"abcde"));
    // The name's 22 units fill block (183..222) and intValue5 (223..226).
    EXPECT_EQ(b.mid(183, 42), utf16(u"Abcdefghijklmnopqrstu"));
    // The closing NUL of the name falls in the last two bytes of intValue5: 183 + 42 = 225.
    EXPECT_EQ(b.mid(225, 2), QByteArray(2, '\0'));
    // intValue6 comes after the name's 44 bytes: 183 + 44 = 227.
    EXPECT_EQ(le32(b, 227), 2u);

    const QByteArray empty = kdsim::broadcastMessage(404);
    // Without text nothing lies between the length and the block: 231 - 10 = 221, the shortest
    // broadcast.
    EXPECT_EQ(empty.size(), 221);
    EXPECT_EQ(empty.mid(152), QByteArray(69, '\0'));
}
