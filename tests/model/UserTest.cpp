/*
 * Checks the user record with its nested entries and BinInfo blob, and the password check of
 * CXRUser. The record tests feed builder bytes to Import, some damaged on purpose, and compare
 * fields, cursor and the bytes written back. checkPassword is static and gets type, hash and salt
 * as arguments, so it is tested apart from any record, with fixed digests. The last test makes
 * hashing fail and reads the log, so the capture has to be in place before the calls.
 */
#include "CXRUser.h"
#include "KDLogLine.h"
#include "KdCrypt.h"
#include "KdPlatform.h"
#include "KdTestSupport.h"
#include "ModelRecordBuilder.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace modeltest;
namespace rb = ModelRecordBuilder;

namespace {

rb::UserValues typicalUser()
{
    rb::UserValues u;
    u.name = u"Léa";
    u.profile = u"Enfant 6+";
    u.rid = 1001;
    // 0x23 in all, compared further down with USER | WINUSER | LOGGED; plain numbers keep the
    // builder's side independent of the class's constants.
    u.options = 0x1 | 0x2 | 0x20;
    // Five bytes, not a multiple of four, so any padding after the blob would shift the fields
    // behind it.
    u.binInfo = {0xDE, 0xAD, 0xBE, 0xEF, 0x01};
    u.value = -7;
    // Each entry leaves a different text empty, and the second has -1 and the largest int32, so
    // swapped texts or a lost sign show up.
    u.entries = {{u"one", u"", 1, 2}, {u"", u"two", -1, 0x7FFFFFFF}};
    u.userId = 12;
    u.passwordHash = u"54f383e053c2e7fac26ef2abc804d278c6c4132a18bdb107b6276b8c362179d1";
    u.passwordType = 3;
    u.passwordSalt = 0xA1B2C3D4;
    return u;
}

} // namespace

TEST(User, DefaultRecordIsPinned)
{
    // 54 bytes. An empty text still takes 2 for its NUL, the hash of a new user is the text "NULL"
    // and not an empty one, and the type takes 4 bytes although only 8 bits of it are kept on
    // reading.
    const std::vector<uint8_t> golden = {
        0xFF, 0xD4, 0x33, 0x5A,                                     // magic
        0x00, 0x00, 0x00, 0x00,                                     // Options
        0x00, 0x00, 0x00, 0x00,                                     // RID
        0x00, 0x00,                                                 // Name
        0x00, 0x00,                                                 // Profile
        0x4B, 0xBF, 0xD2, 0x71, 0x00, 0x00, 0x00, 0x00,             // empty BinInfo blob
        0x00, 0x00, 0x00, 0x00,                                     // Value
        0x00, 0x00, 0x00, 0x00,                                     // no entries
        0x00, 0x00, 0x00, 0x00,                                     // UserID
        'N',  0x00, 'U',  0x00, 'L',  0x00, 'L',  0x00, 0x00, 0x00, // PasswordHash "NULL"
        0x02, 0x00, 0x00, 0x00,                                     // PasswordType 2
        0x00, 0x00, 0x00, 0x00,                                     // PasswordSalt
    };
    CXRUser u;
    EXPECT_EQ(exported(u), golden);
}

TEST(User, RecordFromTheBuilderIsRead)
{
    const rb::UserValues values = typicalUser();
    const std::vector<uint8_t> record = rb::userRecord(values);
    CXRUser u;
    CUBuffer buffer = bufferOf(record);
    ASSERT_EQ(u.Import(buffer), 0);
    EXPECT_EQ(buffer.GetCursor(), record.size());
    EXPECT_EQ(u.Name, u"Léa");
    EXPECT_EQ(u.Profile, u"Enfant 6+");
    EXPECT_EQ(u.RID, 1001);
    EXPECT_EQ(u.Options, CXRUser::USER | CXRUser::WINUSER | CXRUser::LOGGED);
    EXPECT_EQ(bytesOf(u.BinInfo), values.binInfo);
    EXPECT_EQ(u.Value, -7);
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(u.entries.size(), 2u);
    EXPECT_EQ(u.entries[0].Text1, u"one");
    EXPECT_EQ(u.entries[0].Value2, 2);
    EXPECT_EQ(u.entries[1].Text2, u"two");
    EXPECT_EQ(u.entries[1].Value1, -1);
    EXPECT_EQ(u.UserID, 12u);
    EXPECT_EQ(u.PasswordHash, values.passwordHash);
    EXPECT_EQ(u.PasswordType, 3);
    EXPECT_EQ(u.PasswordSalt, 0xA1B2C3D4u);
    EXPECT_EQ(exported(u), record);

    CXRUser copy(u);
    EXPECT_EQ(exported(copy), record);
    CXRUser assigned;
    assigned = u;
    EXPECT_EQ(exported(assigned), record);

    // UserID 0 stays 0; the type keeps the low 8 bits of its 32.
    rb::UserValues other;
    other.userId = 0;
    std::vector<uint8_t> otherRecord = rb::userRecord(other);
    // Type and salt are the last 8 bytes, 4 each, low byte first. With 03 01 in front the stored
    // type ends in 0x0103, of which 0x03 is kept.
    otherRecord[otherRecord.size() - 8] = 0x03;
    otherRecord[otherRecord.size() - 7] = 0x01;
    CUBuffer otherBuffer = bufferOf(otherRecord);
    // Reads into the user filled above, so the empty entries and blob show that Import replaces
    // old contents instead of adding to them.
    ASSERT_EQ(u.Import(otherBuffer), 0);
    EXPECT_EQ(u.UserID, 0u);
    EXPECT_EQ(u.PasswordType, 3);
    EXPECT_TRUE(u.entries.empty());
    EXPECT_EQ(u.BinInfo.GetSize(), 0u);
}

TEST(User, ResetKeepsTheNumberAndPassword)
{
    CXRUser u;
    CUBuffer buffer = bufferOf(rb::userRecord(typicalUser()));
    ASSERT_EQ(u.Import(buffer), 0);
    // Clears names, Options, blob, Value and entries, but leaves RID, UserID and the password's
    // type and salt as imported.
    u.reset();
    EXPECT_TRUE(u.Name.empty());
    EXPECT_TRUE(u.Profile.empty());
    EXPECT_EQ(u.Options, 0u);
    EXPECT_EQ(u.BinInfo.GetSize(), 0u);
    // Size 0 alone would allow the old memory to be handed out still; the pointer must be null as
    // well.
    EXPECT_EQ(u.BinInfo.GetData(), nullptr);
    EXPECT_EQ(u.Value, 0);
    EXPECT_TRUE(u.entries.empty());
    EXPECT_EQ(u.RID, 1001);
    EXPECT_EQ(u.UserID, 12u);
    EXPECT_EQ(u.PasswordType, 3);
    EXPECT_EQ(u.PasswordSalt, 0xA1B2C3D4u);
}

TEST(User, ReusedPasswordDataIsWiped)
{
    // Assigning a shorter BinInfo reuses the memory: what lay beyond the new
    // bytes must not survive.
    CXRUser holder;
    // Filled with a non-zero byte, so that a leftover one cannot pass for a wiped one.
    const std::vector<uint8_t> secret(16, 0xAA);
    holder.BinInfo.Append(secret.data(), 16);
    CXRUser shorter;
    const uint8_t four[4] = {1, 2, 3, 4};
    shorter.BinInfo.Append(four, 4);
    holder = shorter;
    ASSERT_EQ(holder.BinInfo.GetSize(), 4u);
    // Guards the loop below, which reads beyond GetSize on purpose: bytes 4 to 15 belong to the
    // buffer only while its capacity is at least 16.
    ASSERT_GE(holder.BinInfo.GetCapacity(), 16u);
    for (uint32_t i = 4; i < 16; ++i)
        EXPECT_EQ(holder.BinInfo.GetData()[i], 0) << i;
}

TEST(User, WrongMagicsAndDamagedRecords)
{
    CXRUser u;
    u.Name = u"keep";
    std::vector<uint8_t> record = rb::userRecord(typicalUser());
    record[1] = 0;
    CUBuffer buffer = bufferOf(record);
    EXPECT_EQ(code(u.Import(buffer)), code(BadArguments));
    EXPECT_EQ(buffer.GetCursor(), 4u);
    EXPECT_EQ(u.Name, u"keep");

    // The first entry with a wrong magic ends the read with its code.
    rb::UserValues values = typicalUser();
    std::vector<uint8_t> badEntry = rb::userRecord(values);
    const std::vector<uint8_t> entryMagic = {0xA4, 0x1E, 0xC9, 0x4F};
    // The texts and the blob before the entries vary in length, so the first entry is found by its
    // magic and not by an offset. The ASSERT keeps the write below from going to end().
    auto at = std::search(badEntry.begin(), badEntry.end(), entryMagic.begin(), entryMagic.end());
    ASSERT_NE(at, badEntry.end());
    *at = 0;
    CUBuffer badEntryBuffer = bufferOf(badEntry);
    EXPECT_EQ(code(u.Import(badEntryBuffer)), code(BadArguments));

    // A BinInfo blob with a wrong magic gives the blob's code.
    std::vector<uint8_t> badBlob = rb::userRecord(rb::UserValues());
    // Magic, Options and RID take 4 bytes each and two empty texts 2 each, which puts the blob's
    // magic at 16. The offset holds only while Name and Profile are empty.
    badBlob[16] = 0;
    CUBuffer badBlobBuffer = bufferOf(badBlob);
    EXPECT_EQ(code(u.Import(badBlobBuffer)), code(BadArguments));

    CXRUserEntry entry;
    // Only the last magic byte differs, 0x4E for 0x4F, so all four bytes have to be compared.
    CUBuffer entryBuffer = bufferOf({0xA4, 0x1E, 0xC9, 0x4E, 0, 0, 0, 0});
    EXPECT_EQ(code(entry.Import(entryBuffer)), code(BadArguments));
    EXPECT_EQ(entryBuffer.GetCursor(), 4u);
}

TEST(User, EveryCutShortRecordFails)
{
    // typicalUser fills each text of the user, the blob and the entries, so the record has
    // variable-length parts for the cuts to fall in.
    sweepPrefixes(
        rb::userRecord(typicalUser()),
        [](CUBuffer &b) {
            CXRUser fresh;
            return fresh.Import(b);
        },
        [](size_t) { return InvalidData; });
}

TEST(User, CheckPasswordVectors)
{
    // Digests of "abc" as UTF-16LE with its NUL (8 bytes), computed apart
    // from this code (sha1sum / sha256sum); type 2 appends 04 03 02 01.
    struct Case
    {
        // The terminator is hashed too, so even the empty password gives two zero bytes to digest.
        const char16_t *password;
        // 1 is SHA-1 with 40 hex digits, 2 the same with the salt appended, 3 SHA-256 with 64
        // digits. Type 4 matches nothing, even with a hash that is right for type 1.
        uint8_t type;
        const char16_t *hash;
        // Appended low byte first in type 2: 0x01020304 goes in as 04 03 02 01, so 0x04030201
        // gives another digest and must fail.
        uint32_t salt;
        bool matches;
    } cases[] = {
        {u"abc", 1, u"710a9ab5e5cda543fa5f3de349a1a1466e0104ad", 0, true},
        {u"abc", 1, u"710a9ab5e5cda543fa5f3de349a1a1466e0104ad", 0x01020304, true}, // salt unused
        {u"abc", 2, u"6913141fea9a7d6923ba200c216b0994adf91a9e", 0x01020304, true},
        {u"abc", 2, u"6913141fea9a7d6923ba200c216b0994adf91a9e", 0x04030201, false},
        {u"abc", 3, u"54f383e053c2e7fac26ef2abc804d278c6c4132a18bdb107b6276b8c362179d1", 0, true},
        {u"", 3, u"96a296d224f285c67bee93c30f8a309157f0daa35dc5b87e410b78630a09cfc7", 0, true},
        {u"p\u00e9", 1, u"c2e63854ce6580efb1e1c5faf8c124397f2028bf", 0, true},
        // compared as whole texts, case and length included
        {u"abc", 1, u"710A9AB5E5CDA543FA5F3DE349A1A1466E0104AD", 0, false},
        {u"abc", 1, u"710a9ab5e5cda543fa5f3de349a1a1466e0104a", 0, false},
        {u"abc", 1, u"710a9ab5e5cda543fa5f3de349a1a1466e0104ad ", 0, false},
        {u"abd", 1, u"710a9ab5e5cda543fa5f3de349a1a1466e0104ad", 0, false},
        {u"abc", 3, u"710a9ab5e5cda543fa5f3de349a1a1466e0104ad", 0, false},
        {u"abc", 4, u"710a9ab5e5cda543fa5f3de349a1a1466e0104ad", 0, false},
    };
    // The cases have no names, so a failure prints type and hash; int() makes the uint8_t appear
    // as a number and not as a character.
    for (const auto &c : cases)
        EXPECT_EQ(CXRUser::checkPassword(c.password, c.type, c.hash, c.salt), c.matches)
            << int(c.type) << " " << QString::fromStdU16String(c.hash).toStdString();
}

TEST(User, CheckPasswordFailuresAreLogged)
{
    // Declared before the capture and so destroyed after it, which keeps the root in place for as
    // long as the log is captured.
    kdtest::ScopedRoot root;
    kdtest::LogCapture capture(QStringLiteral("C:\\bloat\\model.txt"));
    EXPECT_FALSE(CXRUser::checkPassword(u"secret-word", 0, u"NULL", 0));
    // Makes the HashData step fail. The digest below is that of "abc", so false would be the
    // answer in any case; the CHash::Buffer line in the log is what shows that the failure was
    // reached.
    kdwin::testing::addCryptFault({kdwin::testing::CryptCall::HashData, kdwin::NTE_BAD_HASH});
    EXPECT_FALSE(CXRUser::checkPassword(
        u"secret-word", 3, u"54f383e053c2e7fac26ef2abc804d278c6c4132a18bdb107b6276b8c362179d1", 0));
    // Removed at once, so that the fault cannot reach later tests.
    kdwin::testing::clearCryptFaults();
    const QString log = QString::fromUtf8(capture.text());
    EXPECT_TRUE(log.contains(QStringLiteral("[FATAL] Undefined password type")));
    EXPECT_TRUE(log.contains(QStringLiteral("[FATAL] CHash::Buffer failed")));
    // Two calls and two OUT lines: both failures still pass the trace at the exit.
    EXPECT_EQ(log.count(QStringLiteral("[TRACE] CXRUser::checkPassword OUT")), 2);
    EXPECT_FALSE(log.contains(QStringLiteral("secret-word")));
}
