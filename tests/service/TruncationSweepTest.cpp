// Every reader is given every prefix of a good message, each in a heap block
// of exactly that size: none may succeed, and under the sanitizer build none
// may read past its block.
#include "KDReplyAddUser.h"
#include "KDReplyAnswer.h"
#include "KDReplyCategoryList.h"
#include "KDReplyConfigEntry.h"
#include "KDReplyLoadProfileHistory.h"
#include "KDReplySafeSearch.h"
#include "KDReplyTrueFalse.h"
#include "KDReplyUser.h"
#include "KDReplyUserIDList.h"
#include "KDReplyUserInfo.h"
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

namespace {

// One row of the sweep: a label for failure output, a way to make an empty reader, and a complete
// message for it. The rows hide the concrete message class, so one loop can serve them all.
struct SweepCase
{
    const char *name;
    // A factory and not a ready object, because each parse needs a reader that carries nothing
    // over from the previous prefix.
    std::function<std::unique_ptr<KDSocketStructure>()> make;
    // Owned by the row, so it stays valid after the object that built it is gone.
    kdtest::Bytes message;
};

// Builds a row by letting T write a message that a fresh T will later read. T must be
// default-constructible and derive from KDSocketStructure. It is named explicitly at each call,
// since it could not be deduced from a lambda passed as std::function.
template<typename T>
SweepCase sweepCase(const char *name, std::function<void(T &)> fill = nullptr)
{
    T message;
    // Rows without a filler pass nullptr, which gives an empty std::function; calling that would
    // throw.
    if (fill)
        fill(message);
    // If no bytes come back, the copy stays empty and the size assertion in the test reports the
    // row by name. The size is read only after the build, and the copy is made before message and
    // its buffer go out of scope.
    const char *bytes = message.toByteArray();
    kdtest::Bytes copy;
    if (bytes)
        copy.assign(bytes, bytes + message.getSize());
    return {name, [] { return std::unique_ptr<KDSocketStructure>(new T); }, copy};
}

// The labels are the type numbers of the messages. Rows without a filler send a
// default-constructed message; the others set texts or add list entries, so that there is more
// than default content to cut through. A new message class is swept only once it has a row here.
std::vector<SweepCase> sweepCases()
{
    return {
        sweepCase<KDRequestAddUser>("100",
                                    [](KDRequestAddUser &m) {
                                        m.setName(u"Name");
                                        m.setPassword(u"pw");
                                    }),
        sweepCase<KDRequestValidatePassword>("101",
                                             [](KDRequestValidatePassword &m) {
                                                 m.setName(u"Name");
                                                 m.setPassword(u"pw");
                                             }),
        sweepCase<KDRequestAddPersonalList>("109",
                                            [](KDRequestAddPersonalList &m) {
                                                // Two entries with opposite flags, so that a cut can
                                                // also fall after a complete first entry.
                                                m.addItem(u"a.fr", true, false);
                                                m.addItem(u"b.fr", false, true);
                                            }),
        sweepCase<KDRequestAllowCategory>("110",
                                          [](KDRequestAllowCategory &m) {
                                              m.addItem(1, true);
                                              m.addItem(2, false);
                                          }),
        sweepCase<KDRequestModifyPlanning>("111"),
        sweepCase<KDRequestModifyQuota>("112"),
        sweepCase<KDRequestDeleteUser>("113"),
        sweepCase<KDRequestEnableUser>("114"),
        sweepCase<KDRequestChangeUserName>("115",
                                           [](KDRequestChangeUserName &m) { m.setName(u"Zoé"); }),
        sweepCase<KDRequestChangePassword>("116",
                                           [](KDRequestChangePassword &m) {
                                               // The two texts differ in length, one unit against
                                               // two.
                                               m.setOldPassword(u"a");
                                               m.setPassword(u"pw");
                                           }),
        sweepCase<KDRequestChangeLevel>("117"),
        sweepCase<KDRequestChangeLoggedUser>("118"),
        sweepCase<KDRequestChangeEmail>("119", [](KDRequestChangeEmail &m) { m.setEmail(u"a@b"); }),
        sweepCase<KDRequestChangeQuestionAnswer>("120",
                                                 [](KDRequestChangeQuestionAnswer &m) {
                                                     m.setQuestion(u"Q?");
                                                     m.setAnswer(u"ok");
                                                 }),
        sweepCase<KDRequestConfigEntry>("121"),
        sweepCase<KDRequestChangeStatistic>("122"),
        sweepCase<KDRequestUserIDList>("125"),
        sweepCase<KDRequestUser>("126"),
        sweepCase<KDRequestUserInfo>("127"),
        sweepCase<KDRequestBroadcast>("128"),
        sweepCase<KDRequestSafeSearch>("131"),
        sweepCase<KDRequestSetSafeSearch>("132"),
        sweepCase<KDRequestCheckUpdate>("139"),
        sweepCase<KDRequestDownloadUpdate>("140"),
        sweepCase<KDRequestLoadProfileHistory>("141"),
        sweepCase<KDRequestCategoryList>("143"),
        sweepCase<KDReplyTrueFalse>("200"),
        sweepCase<KDReplyConfigEntry>("206",
                                      [](KDReplyConfigEntry &m) {
                                          // Each of the five texts is non-empty, so none of them
                                          // is reduced to its empty form.
                                          m.setQuestion(u"Q");
                                          m.setAnswerHash(u"h");
                                          m.setAnswerHash256(u"hh");
                                          m.setAnswerSalt(u"s");
                                          m.setEmail(u"a@b");
                                      }),
        sweepCase<KDReplyAnswer>("207",
                                 [](KDReplyAnswer &m) {
                                     m.setAnswerHash(u"h");
                                     m.setAnswerHash256(u"hh");
                                 }),
        sweepCase<KDReplyAddUser>("208"),
        sweepCase<KDReplyUserIDList>("209",
                                     [](KDReplyUserIDList &m) {
                                         // Three entries let a prefix end with some of the ids
                                         // present and others missing.
                                         m.setIds({1, 2, 3});
                                     }),
        sweepCase<KDReplyUser>("210",
                               [](KDReplyUser &m) {
                                   CXRUser user;
                                   user.Name = u"Al";
                                   // This is a four-character text, not a null pointer.
                                   user.PasswordHash = u"NULL";
                                   CXRProfile profile;
                                   profile.Name = u"Teen";
                                   // User and profile are both set, and the fields not named above
                                   // keep their defaults.
                                   m.setUser(user);
                                   m.setProfile(profile);
                               }),
        sweepCase<KDReplyUserInfo>("211"),
        sweepCase<KDReplySafeSearch>("212"),
        sweepCase<KDReplyLoadProfileHistory>("215",
                                             [](KDReplyLoadProfileHistory &m) {
                                                 KDProfileHistory h;
                                                 // Two pages against three times: with unequal
                                                 // counts, a reader that used one count for both
                                                 // lists would not go unnoticed.
                                                 h.pages.resize(2);
                                                 h.times.resize(3);
                                                 m.setProfileHistory(h);
                                             }),
        sweepCase<KDReplyCategoryList>("216",
                                       [](KDReplyCategoryList &m) {
                                           KDCategoryGroupRecord group;
                                           group.name = u"G";
                                           // Only the second subcategory is filled in, so a
                                           // default entry comes before one with texts.
                                           group.subCategories.resize(2);
                                           group.subCategories[1].name = u"C";
                                           group.subCategories[1].profiles = u"13,18,0";
                                           // The list ends with a default group, which puts an
                                           // unset record after the filled one.
                                           m.setCategoryGroups({group, KDCategoryGroupRecord()});
                                       }),
    };
}

TEST(TruncationSweepTest, EveryPrefixIsRefused)
{
    for (const SweepCase &c : sweepCases()) {
        SCOPED_TRACE(c.name);
        // Without this, an empty message would run the prefix loop zero times and pass that part
        // unchecked. As an ASSERT it ends the whole test, so later rows are not tried.
        ASSERT_GE(c.message.size(), 152u);
        // Lengths run from 0 to one below the full size. A 153-byte message, for example, is also
        // tried at 152 bytes: the header is then complete and acceptable, so the refusal has to
        // come from a step after the header check.
        for (size_t length = 0; length < c.message.size(); ++length) {
            std::unique_ptr<KDSocketStructure> reader = c.make();
            // Passing c.message itself with a smaller length would hide an overread, because the
            // missing bytes would still be there in memory.
            auto copy = kdtest::exactCopy(c.message.data(), length);
            const int result = reader->fromByteArray(copy.get(), static_cast<uint32_t>(length));
            // The result must be exactly 3, not just non-zero: 4, 5 or 7 would mean that contents
            // were judged where the length should have been refused.
            ASSERT_EQ(result, 3) << "prefix of " << length << " bytes";
        }
        // The uncut message has to be accepted, or a reader that refuses everything would pass the
        // sweep.
        std::unique_ptr<KDSocketStructure> reader = c.make();
        EXPECT_EQ(kdtest::parse(*reader, c.message), 0);
    }
}

} // namespace
