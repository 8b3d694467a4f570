// Requests against their wire layouts. The expected payloads are written by
// hand from the layouts; every class is also read back from those bytes.
#include "KDRequestAddPersonalList.h"
#include "KDRequestAddUser.h"
#include "KDRequestAllowCategory.h"
#include "KDRequestBroadcast.h"
#include "KDRequestCategoryList.h"
#include "KDRequestChangeEmail.h"
#include "KDRequestChangeLevel.h"
#include "KDRequestChangeLoggedUser.h"
#include "KDRequestChangePassword.h"
#include "KDRequestChangeQuestionAnswer.h"
#include "KDRequestChangeStatistic.h"
#include "KDRequestChangeUserName.h"
#include "KDRequestCheckUpdate.h"
#include "KDRequestConfigEntry.h"
#include "KDRequestDeleteUser.h"
#include "KDRequestDownloadUpdate.h"
#include "KDRequestEnableUser.h"
#include "KDRequestLoadProfileHistory.h"
#include "KDRequestModifyPlanning.h"
#include "KDRequestModifyQuota.h"
#include "KDRequestSafeSearch.h"
#include "KDRequestSetSafeSearch.h"
#include "KDRequestUser.h"
#include "KDRequestUserIDList.h"
#include "KDRequestUserInfo.h"
#include "KDRequestValidatePassword.h"
#include "MessageTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using kdtest::Bytes;
using kdtest::repeatHex;

namespace {

// One row of the table: how to create a request, how to fill it, and the bytes it must then
// produce. The test calls make twice per row, once for the writer and once for an untouched object
// that reads the bytes back.
struct RequestCase
{
    const char *name;
    int code;
    std::function<std::unique_ptr<KDSocketStructure>()> make;
    // Null for requests that have nothing to set. Such a request can still have a payload:
    // CheckUpdate sends one zero byte.
    std::function<void(KDSocketStructure &)> fill;
    std::string payloadHex;
    // Size of the whole message, the 152-byte header included.
    int total;
};

template<typename T>
std::function<std::unique_ptr<KDSocketStructure>()> maker()
{
    return [] { return std::unique_ptr<KDSocketStructure>(new T); };
}

// Wraps a function for one request class so that it fits the common signature. The static_cast is
// not checked at run time, so the maker and the filler of a row must name the same class.
template<typename T>
std::function<void(KDSocketStructure &)> filler(std::function<void(T &)> f)
{
    return [f](KDSocketStructure &m) { f(static_cast<T &>(m)); };
}

// Builds the table row by row. Texts are UTF-16 and their lengths count bytes; numbers are
// little-endian. To add a row, work out the total as 152 plus the payload bytes.
std::vector<RequestCase> requestCases()
{
    // Only the first and the last byte are set, so a shift at either end shows. The row that uses
    // the array captures it by value, because the fill function runs after this function has
    // returned.
    uint8_t planning[336] = {};
    planning[0] = 1;
    planning[335] = 1;
    std::vector<RequestCase> cases = {
        {"AddUser, 2-char name, empty password, defaults", 100, maker<KDRequestAddUser>(),
         filler<KDRequestAddUser>([](KDRequestAddUser &r) {
             // Quotas and planning are not set, so the expected bytes pin their defaults: seven
             // quotas of 24 (18 in hex) and 336 ones. The payload is 12 + 4 + 1 + 7 + 336 = 360
             // bytes.
             r.setRid(1001);
             r.setName(u"Ab");
             r.setPassword(u"");
             r.setLevel(KD::LevelTeenager);
         }),
         "e9030000 04000000 00000000 41006200 03" + repeatHex("18", 7) + repeatHex("01", 336), 512},
        {"AddUser, quotas Monday first", 100, maker<KDRequestAddUser>(),
         filler<KDRequestAddUser>([](KDRequestAddUser &r) {
             // Both arrays are gone once this lambda returns, and the message is serialised only
             // afterwards. The row therefore relies on the setters copying the values.
             const uint8_t quotas[7] = {1, 2, 3, 4, 5, 6, 7};
             uint8_t plan[336] = {};
             plan[1] = 1;
             r.setQuotas(quotas);
             r.setPlanning(plan);
             r.setName(u"");
             r.setPassword(u"pw");
             r.setLevel(KD::LevelChild);
         }),
         "00000000 00000000 04000000 70007700 01 01020304050607 0001" + repeatHex("00", 334), 512},
        {"ValidatePassword", 101, maker<KDRequestValidatePassword>(),
         filler<KDRequestValidatePassword>([](KDRequestValidatePassword &r) {
             r.setName(u"Ab");
             r.setPassword(u"pw");
         }),
         "04000000 04000000 41006200 70007700", 168},
        {"AddPersonalList, one 10-unit URL", 109, maker<KDRequestAddPersonalList>(),
         filler<KDRequestAddPersonalList>([](KDRequestAddPersonalList &r) {
             // The URL length counts the terminating zero: 10 units and the zero make 22 bytes, 16
             // in hex. The two bool arguments become the two bytes in front of it, in the same
             // order.
             r.setUserId(5);
             r.addItem(u"abcdefghij", true, false);
         }),
         "05000000 01000000 01 00 16000000 6100620063006400650066006700680069006a00 0000", 188},
        {"AddPersonalList, two items", 109, maker<KDRequestAddPersonalList>(),
         filler<KDRequestAddPersonalList>([](KDRequestAddPersonalList &r) {
             // An empty URL still has length 2, for its terminating zero alone.
             r.setUserId(6);
             r.addItem(u"a.fr", false, true);
             r.addItem(u"", true, true);
         }),
         "06000000 02000000 00 01 0a000000 61002e00660072000000 01 01 02000000 0000", 184},
        {"AllowCategory", 110, maker<KDRequestAllowCategory>(),
         filler<KDRequestAllowCategory>([](KDRequestAllowCategory &r) {
             // An item is packed into 5 bytes, a 32-bit id and one byte, so two items give 8 + 10
             // = 18 payload bytes.
             r.setUserId(7);
             r.addItem(2, true);
             r.addItem(103, false);
         }),
         "07000000 02000000 02000000 01 67000000 00", 170},
        {"AllowCategory, no items", 110, maker<KDRequestAllowCategory>(),
         filler<KDRequestAllowCategory>([](KDRequestAllowCategory &r) { r.setUserId(7); }),
         "07000000 00000000", 160},
        {"ModifyPlanning", 111, maker<KDRequestModifyPlanning>(),
         filler<KDRequestModifyPlanning>([planning](KDRequestModifyPlanning &r) {
             r.setUserId(2);
             r.setPlanning(planning);
         }),
         "02000000 01" + repeatHex("00", 334) + "01", 492},
        {"ModifyPlanning starts all blocked", 111, maker<KDRequestModifyPlanning>(),
         filler<KDRequestModifyPlanning>([](KDRequestModifyPlanning &r) { r.setUserId(2); }),
         "02000000" + repeatHex("00", 336), 492},
        {"ModifyQuota", 112, maker<KDRequestModifyQuota>(),
         filler<KDRequestModifyQuota>([](KDRequestModifyQuota &r) {
             // A quota takes four bytes here, whereas AddUser sends one byte per day.
             r.setUserId(3);
             r.setMonday(1);
             r.setTuesday(2);
             r.setWednesday(3);
             r.setThursday(4);
             r.setFriday(5);
             r.setSaturday(6);
             r.setSunday(24);
         }),
         "03000000 01000000 02000000 03000000 04000000 05000000 06000000 18000000", 184},
        {"DeleteUser", 113, maker<KDRequestDeleteUser>(),
         filler<KDRequestDeleteUser>([](KDRequestDeleteUser &r) { r.setUserId(0x12345678); }),
         "78563412", 156},
        {"EnableUser", 114, maker<KDRequestEnableUser>(),
         filler<KDRequestEnableUser>([](KDRequestEnableUser &r) {
             r.setUserId(4);
             r.setEnabled(1);
         }),
         "04000000 01", 157},
        {"ChangeUserName", 115, maker<KDRequestChangeUserName>(),
         filler<KDRequestChangeUserName>([](KDRequestChangeUserName &r) {
             r.setUserId(4);
             r.setName(u"Zoé");
         }),
         "04000000 06000000 5a006f00e900", 166},
        {"ChangePassword, empty first text", 116, maker<KDRequestChangePassword>(),
         filler<KDRequestChangePassword>([](KDRequestChangePassword &r) {
             // The layout has two texts and only the second is set; the first goes out with length
             // 0.
             r.setUserId(0);
             r.setPassword(u"pw");
         }),
         "00000000 00000000 04000000 70007700", 168},
        {"ChangeLevel", 117, maker<KDRequestChangeLevel>(),
         filler<KDRequestChangeLevel>([](KDRequestChangeLevel &r) {
             r.setUserId(4);
             r.setLevel(KD::LevelChild6Years);
         }),
         "04000000 05", 157},
        {"ChangeLoggedUser", 118, maker<KDRequestChangeLoggedUser>(),
         filler<KDRequestChangeLoggedUser>([](KDRequestChangeLoggedUser &r) { r.setUserId(9); }),
         "09000000", 156},
        {"ChangeEmail", 119, maker<KDRequestChangeEmail>(),
         filler<KDRequestChangeEmail>([](KDRequestChangeEmail &r) { r.setEmail(u"a@b"); }),
         "06000000 610040006200", 162},
        {"ChangeQuestionAnswer", 120, maker<KDRequestChangeQuestionAnswer>(),
         filler<KDRequestChangeQuestionAnswer>([](KDRequestChangeQuestionAnswer &r) {
             // Each length stands directly before its own text here, while ValidatePassword puts
             // both lengths first.
             r.setQuestion(u"Q?");
             r.setAnswer(u"ok");
         }),
         "04000000 51003f00 04000000 6f006b00", 168},
        {"ConfigEntry", 121, maker<KDRequestConfigEntry>(), nullptr, "", 152},
        {"ChangeStatistic", 122, maker<KDRequestChangeStatistic>(),
         filler<KDRequestChangeStatistic>(
             [](KDRequestChangeStatistic &r) { r.setAllowStatistic(1); }),
         "01", 153},
        {"UserIDList", 125, maker<KDRequestUserIDList>(), nullptr, "", 152},
        {"User", 126, maker<KDRequestUser>(),
         filler<KDRequestUser>([](KDRequestUser &r) { r.setUserId(-1); }), "ffffffff", 156},
        {"UserInfo", 127, maker<KDRequestUserInfo>(),
         filler<KDRequestUserInfo>([](KDRequestUserInfo &r) { r.setUserId(2); }), "02000000", 156},
        {"Broadcast", 128, maker<KDRequestBroadcast>(),
         filler<KDRequestBroadcast>([](KDRequestBroadcast &r) { r.setBroadcastType(416); }),
         "a0010000", 156},
        {"SafeSearch", 131, maker<KDRequestSafeSearch>(),
         filler<KDRequestSafeSearch>([](KDRequestSafeSearch &r) { r.setUserId(6); }), "06000000",
         156},
        {"SetSafeSearch", 132, maker<KDRequestSetSafeSearch>(),
         filler<KDRequestSetSafeSearch>([](KDRequestSetSafeSearch &r) {
             r.setUserId(6);
             r.setState(1);
         }),
         "06000000 01000000", 160},
        {"CheckUpdate", 139, maker<KDRequestCheckUpdate>(), nullptr, "00", 153},
        {"DownloadUpdate", 140, maker<KDRequestDownloadUpdate>(), nullptr, "00", 153},
        {"LoadProfileHistory", 141, maker<KDRequestLoadProfileHistory>(),
         filler<KDRequestLoadProfileHistory>(
             [](KDRequestLoadProfileHistory &r) { r.setUserId(3); }),
         "03000000", 156},
        {"CategoryList", 143, maker<KDRequestCategoryList>(), nullptr, "", 152},
    };
    return cases;
}

// Runs each row in both directions: object to bytes, then bytes to a new object and back to bytes.
// A failed ASSERT leaves the whole test, so the rows after it are not run; a failed EXPECT lets
// the loop go on.
TEST(RequestMessagesTest, GoldenBytesAndReadBack)
{
    for (const RequestCase &c : requestCases()) {
        // Adds the row's name to failure messages, which would otherwise not tell which request
        // was at fault.
        SCOPED_TRACE(c.name);
        std::unique_ptr<KDSocketStructure> request = c.make();
        EXPECT_EQ(request->getType(), c.code);
        if (c.fill)
            c.fill(*request);
        const char *bytes = request->toByteArray();
        ASSERT_NE(bytes, nullptr);
        // The comparisons below read total - 152 bytes behind the header, so a wrong size must
        // stop the test first.
        ASSERT_EQ(request->getSize(), c.total);
        const uint8_t *b = reinterpret_cast<const uint8_t *>(bytes);
        EXPECT_EQ(kdtest::getLE(b + 24, 4), uint64_t(c.total)) << "header size";
        EXPECT_EQ(kdtest::getLE(b + 28, 4), uint64_t(c.code)) << "header type";
        for (int i = 64; i < 128; ++i)
            ASSERT_EQ(b[i], 0) << "a request's header name stays empty";

        const Bytes expected = kdtest::fromHex(c.payloadHex);
        EXPECT_EQ(kdtest::firstDifference(b + 152, size_t(c.total) - 152, expected), -1);

        // The service side reads the hand-written bytes back to the same payload.
        std::unique_ptr<KDSocketStructure> read = c.make();
        // The object was never filled, so the set values found in its output below must have come
        // from this parse.
        EXPECT_EQ(kdtest::parse(*read, kdtest::handMessage(uint32_t(c.code), expected)), 0);
        const char *again = read->toByteArray();
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(read->getSize(), c.total);
        EXPECT_EQ(kdtest::firstDifference(reinterpret_cast<const uint8_t *>(again) + 152,
                                          size_t(c.total) - 152, expected),
                  -1)
            << "read back";
    }
}

// Checks the getters one by one. The round trip above can't notice two members that are swapped on
// reading and swapped back on writing.
TEST(RequestMessagesTest, ReaderFillsMembers)
{
    KDRequestAddUser addUser;
    const Bytes payload = kdtest::fromHex("e9030000 04000000 02000000 41006200 7000 03"
                                          + repeatHex("18", 7) + repeatHex("01", 336));
    ASSERT_EQ(kdtest::parse(addUser, kdtest::handMessage(100, payload)), 0);
    EXPECT_EQ(addUser.getRid(), 1001);
    EXPECT_EQ(addUser.getName(), u"Ab");
    EXPECT_EQ(addUser.getLevel(), KD::LevelTeenager);
    EXPECT_EQ(addUser.getQuotas()[6], 24);
    EXPECT_EQ(addUser.getTimestamp(), kdtest::kStamp);

    // Length 6 covers "ab" and its terminating zero.
    KDRequestAddPersonalList list;
    ASSERT_EQ(kdtest::parse(list, kdtest::handMessage(109, "05000000 01000000 01 01 06000000 "
                                                           "61006200 0000")),
              0);
    ASSERT_EQ(list.getCount(), 1u);
    EXPECT_EQ(list.getUserId(), 5);
    EXPECT_EQ(list.getItems()[0].url, u"ab") << "the URL is taken without its NUL";
    EXPECT_EQ(list.getItems()[0].isBlackList, 1);

    KDRequestAllowCategory none;
    ASSERT_EQ(kdtest::parse(none, kdtest::handMessage(110, "07000000 00000000")), 0);
    EXPECT_EQ(none.getUserId(), 7);
    EXPECT_EQ(none.getCount(), 0u);
}

// Both item lists hold 200 entries at most. The writer drops what comes after without an error,
// while the reader refuses the whole message.
TEST(RequestMessagesTest, ItemLimits)
{
    KDRequestAllowCategory categories;
    for (int i = 0; i < 205; ++i)
        categories.addItem(i, i % 2 == 0);
    ASSERT_NE(categories.toByteArray(), nullptr);
    // 200 items of 5 bytes: 152 + 8 + 1000 = 1160.
    EXPECT_EQ(categories.getSize(), 1160);
    EXPECT_EQ(categories.getCount(), 200u) << "adds beyond 200 are dropped";

    KDRequestAddPersonalList sites;
    for (int i = 0; i < 201; ++i)
        sites.addItem(u"x", true, false);
    EXPECT_EQ(sites.getCount(), 200u);

    // A reader given 201 items answers 2 before anything else, even with no
    // item bytes behind the count.
    KDRequestAllowCategory reader;
    // c9 is 201. A length check made first would have answered 3, as no item follows.
    EXPECT_EQ(kdtest::parse(reader, kdtest::handMessage(110, "07000000 c9000000")), 2);
    // Now all 201 items are present, 1005 bytes, and the answer is the same.
    EXPECT_EQ(kdtest::parse(reader,
                            kdtest::handMessage(110, "07000000 c9000000" + repeatHex("00", 1005))),
              2);
    // The message carried user id 7, so a refused request does not store even the fields in front
    // of the count.
    EXPECT_EQ(reader.getUserId(), 0);
    KDRequestAddPersonalList siteReader;
    EXPECT_EQ(kdtest::parse(siteReader, kdtest::handMessage(109, "07000000 c9000000")), 2);
    // ffffffff is treated as a count above the limit, not as -1.
    EXPECT_EQ(kdtest::parse(siteReader, kdtest::handMessage(109, "07000000 ffffffff")), 2);
}

TEST(RequestMessagesTest, ShortAndOversizedLengths)
{
    KDRequestModifyQuota quota;
    // Seven of the eight 32-bit numbers; the next line has all eight.
    EXPECT_EQ(kdtest::parse(quota, kdtest::handMessage(112, Bytes(28, 0))), 3) << "180 bytes";
    EXPECT_EQ(kdtest::parse(quota, kdtest::handMessage(112, Bytes(32, 0))), 0);

    // Lengths that only fit when summed in 32 bits.
    KDRequestAddUser addUser;
    // In 32 bits the two lengths add up to 1. The message would then seem to need 12 + 1 + 344 =
    // 357 payload bytes, and 412 are there.
    EXPECT_EQ(kdtest::parse(addUser, kdtest::handMessage(100, "00000000 ffffffff 02000000"
                                                                  + repeatHex("00", 400))),
              3);
    KDRequestValidatePassword validate;
    // 0xFFFFFFFE + 4 wraps to 2 in 32 bits, which would fit into the 4 text bytes that follow.
    EXPECT_EQ(kdtest::parse(validate, kdtest::handMessage(100 + 1, "feffffff 04000000 41006200")),
              3);
    KDRequestAddPersonalList sites;
    EXPECT_EQ(
        kdtest::parse(sites, kdtest::handMessage(109, "01000000 01000000 01 00 ffffffff 0000")), 3);
    KDRequestChangeUserName rename;
    EXPECT_EQ(kdtest::parse(rename, kdtest::handMessage(115, "01000000 ffffffff 4100")), 3)
        << "a negative length is not a short cut";
    EXPECT_EQ(rename.getUserId(), 0) << "members keep their values after 3";
    KDRequestModifyPlanning planning;
    // One byte less than the 4 + 336 that the request needs.
    EXPECT_EQ(kdtest::parse(planning, kdtest::handMessage(111, Bytes(339, 0))), 3);
}

} // namespace
