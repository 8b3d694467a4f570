// Reply 210: a user record and a profile record behind their two lengths.
#include "CUBuffer.h"
#include "KDReplyUser.h"
#include "MessageTestSupport.h"

#include <gtest/gtest.h>

using kdtest::Bytes;
using kdtest::handMessage;
using kdtest::parse;

namespace {

// A user record written by hand from the model's layout: Options 1, RID 1001,
// Name "Al", empty Profile, empty BinInfo blob, Value 0, no entries, UserID 2,
// PasswordHash "NULL", PasswordType 2, PasswordSalt 0.
const std::string kUserHex = "ffd4335a 01000000 e9030000 41006c000000 0000"
                             "4bbfd271 00000000 00000000 00000000 02000000"
                             "4e0055004c004c000000 02000000 00000000";

// Builds the profile bytes with the class's own Export() and copies them out, because the buffer
// ends with this function. The check is an EXPECT since a gtest ASSERT can't be used in a function
// that returns a value.
Bytes profileRecord(int32_t safeSearch)
{
    CXRProfile profile;
    profile.Name = u"Teen";
    profile.SafeSearch = safeSearch;
    CUBuffer buffer;
    EXPECT_EQ(profile.Export(buffer), 0);
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Puts both lengths first, then both records. The lengths are taken from the vectors passed in, so
// a shortened record still comes with a matching length. That is how the tests below reach the
// record readers and get 2 instead of the 3 for a bad frame.
Bytes replyPayload(const Bytes &user, const Bytes &profile)
{
    Bytes payload;
    kdtest::putLE(payload, user.size(), 4);
    kdtest::putLE(payload, profile.size(), 4);
    payload.insert(payload.end(), user.begin(), user.end());
    payload.insert(payload.end(), profile.begin(), profile.end());
    return payload;
}

TEST(ReplyUserTest, ReadsUserAndProfile)
{
    const Bytes user = kdtest::fromHex(kUserHex);
    ASSERT_EQ(user.size(), 58u);
    KDReplyUser reply;
    ASSERT_EQ(parse(reply, handMessage(210, replyPayload(user, profileRecord(1)))), 0);
    EXPECT_EQ(reply.getProfile().Name, u"Teen");
    EXPECT_EQ(reply.getProfile().safeSearch(), 1);
    EXPECT_EQ(reply.getTimestamp(), kdtest::kStamp);
}

// The first parse stores a profile with SafeSearch 1. The profiles sent later carry 0, so a value
// that slipped through from a refused message would be noticed.
TEST(ReplyUserTest, RejectedRecordsLeaveTheProfile)
{
    const Bytes user = kdtest::fromHex(kUserHex);
    KDReplyUser reply;
    ASSERT_EQ(parse(reply, handMessage(210, replyPayload(user, profileRecord(1)))), 0);

    Bytes badUser = user;
    badUser[0] ^= 0xFF;
    EXPECT_EQ(parse(reply, handMessage(210, replyPayload(badUser, profileRecord(0)))), 2);
    EXPECT_EQ(reply.getProfile().safeSearch(), 1) << "the profile is not read";

    // Without its last four bytes the record lacks the PasswordSalt.
    Bytes cutUser(user.begin(), user.end() - 4);
    EXPECT_EQ(parse(reply, handMessage(210, replyPayload(cutUser, profileRecord(0)))), 2);

    Bytes cutProfile = profileRecord(0);
    cutProfile.resize(cutProfile.size() - 1);
    EXPECT_EQ(parse(reply, handMessage(210, replyPayload(user, cutProfile))), 2);
    EXPECT_EQ(parse(reply, handMessage(210, replyPayload(user, Bytes()))), 2);
    EXPECT_EQ(reply.getProfile().safeSearch(), 1) << "a half-read profile is not kept";

    // Lengths that only fit when summed in 32 bits.
    Bytes payload = replyPayload(user, profileRecord(0));
    // The profile length is replaced. In 32 bits 8 + 58 + 0xFFFFFFFF wraps to 65, which would seem
    // to fit into the payload.
    kdtest::setLE(payload, 4, 0xFFFFFFFFu, 4);
    EXPECT_EQ(parse(reply, handMessage(210, payload)), 3);
    // Only one of the two lengths is present.
    EXPECT_EQ(parse(reply, handMessage(210, "3c000000")), 3);
    EXPECT_EQ(parse(reply, handMessage(211, replyPayload(user, profileRecord(0)))), 5);
}

// PasswordType is not assigned here, yet the expected record holds 2 in that place, so the test
// depends on the default as well.
TEST(ReplyUserTest, WriterFramesBothRecords)
{
    CXRUser user;
    user.Options = 1;
    user.RID = 1001;
    user.Name = u"Al";
    user.UserID = 2;
    user.PasswordHash = u"NULL";
    CXRProfile profile;
    profile.Name = u"Teen";
    profile.SafeSearch = 1;

    KDReplyUser writer;
    writer.setUser(user);
    writer.setProfile(profile);
    const char *bytes = writer.toByteArray();
    ASSERT_NE(bytes, nullptr);
    const Bytes expected = replyPayload(kdtest::fromHex(kUserHex), profileRecord(1));
    // This has to be an ASSERT: the comparison reads expected.size() bytes behind the header,
    // which a shorter message would not have.
    ASSERT_EQ(size_t(writer.getSize()), 152 + expected.size());
    EXPECT_EQ(kdtest::firstDifference(reinterpret_cast<const uint8_t *>(bytes) + 152,
                                      expected.size(), expected),
              -1);
}

} // namespace
