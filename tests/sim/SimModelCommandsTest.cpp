// The simulated service's answers to every command the interface sends, and
// the state they leave behind, on the seed family.
#include "SimTestSupport.h"

#include "SimFixture.h"

#include "CXRUser.h"
#include "KDReplyAddUser.h"
#include "KDReplyAnswer.h"
#include "KDReplyConfigEntry.h"
#include "KDRequestAddPersonalList.h"
#include "KDRequestAddUser.h"
#include "KDRequestAllowCategory.h"
#include "KDRequestChangeEmail.h"
#include "KDRequestChangeLevel.h"
#include "KDRequestChangeLoggedUser.h"
#include "KDRequestChangePassword.h"
#include "KDRequestChangeQuestionAnswer.h"
#include "KDRequestChangeStatistic.h"
#include "KDRequestChangeUserName.h"
#include "KDRequestConfigEntry.h"
#include "KDRequestDeleteUser.h"
#include "KDRequestEnableUser.h"
#include "KDRequestModifyPlanning.h"
#include "KDRequestModifyQuota.h"
#include "KDRequestSetSafeSearch.h"
#include "KDRequestValidatePassword.h"
#include "KDUserInfo.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kdtest;
using kdsim::SimServiceModel;

namespace {

// Sets what the add requests here have in common; planning and quotas stay at the request's own
// defaults unless a test sets them.
void fill(KDRequestAddUser &r, const std::u16string &name, KD::UserLevel level, int32_t rid = 0)
{
    r.setName(name);
    r.setLevel(level);
    r.setRid(rid);
}

// Checks a password through the request a client would send. An empty name means the parent
// account.
bool validates(SimServiceModel &model, const std::u16string &name, const std::u16string &password)
{
    KDRequestValidatePassword r;
    r.setName(name);
    r.setPassword(password);
    return trueFalseOf(ask(model, r)) == 1;
}

// An absent profile gives 0xFFFF, which equals none of the flag combinations the tests expect, so
// a missing profile fails the comparison instead of passing as one without flags.
uint16_t flagsOf(const SimServiceModel &model, int32_t id)
{
    return model.user(id) ? model.user(id).value().flags : 0xFFFF;
}

} // namespace

TEST(SimModelCommands, AddUserGivesTheNextIdUnalignedAndStoresTheProfile)
{
    SimServiceModel model;
    KDRequestAddUser r;
    fill(r, u"Zoé", KD::LevelPreTeenager, 1002);
    // The request counts from Monday in hours, the model from Sunday in minutes. Sunday's 7 hours
    // become 420 at index 0, and Monday's 1 hour becomes 60 at index 1.
    const uint8_t hours[7] = {1, 2, 3, 4, 5, 6, 7}; // Monday first
    r.setQuotas(hours);
    uint8_t planning[336];
    std::fill(planning, planning + 336, 1);
    // A single blocked half-hour at the start shows that the order is kept: the stored planning
    // must be 0 at index 0 and 1 at index 1.
    planning[0] = 0;
    r.setPlanning(planning);

    const kdsim::SimAnswer a = ask(model, r);
    ASSERT_TRUE(a.hasReply);
    // 208: ok at 152, the id right after it at 153, written from the table.
    ASSERT_EQ(a.reply.size(), 157);
    EXPECT_EQ(headerOf(a.reply).type, 208u);
    // 01 for success, then id 7 with its lowest byte first. There is no padding between them, so
    // the id starts at an odd offset.
    EXPECT_EQ(a.reply.mid(152, 5), QByteArray::fromHex("0107000000"));
    EXPECT_TRUE(a.broadcasts.isEmpty()); // echo is off by default

    const auto user = model.user(7);
    // Asserted because the lines below reach into the profile.
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->name == u"Zoé");
    EXPECT_EQ(user->level, 2);
    EXPECT_EQ(user->rid, 1002u);
    EXPECT_EQ(user->flags, KDUserInfo::FlagBound);
    EXPECT_EQ(user->quotaMinutes, (std::array<int32_t, 7>{420, 60, 120, 180, 240, 300, 360}));
    EXPECT_EQ(user->planning[0], 0);
    EXPECT_EQ(user->planning[1], 1);
    // The request names no categories; the new profile takes the blocked groups of its level.
    EXPECT_EQ(user->afnorBlock, kdsim::levelBlockedGroups(2));
    // No password was given, yet the profile has a password kind, the same one as the seed's Léa
    // with her empty password.
    EXPECT_EQ(user->passwordType, 3);
    EXPECT_EQ(model.nextId(), 8);
    EXPECT_EQ(model.violations(), 0);
}

TEST(SimModelCommands, AddUserRefusesBadNamesAndLevels)
{
    struct Case
    {
        std::u16string name;
        KD::UserLevel level;
    };
    // A name may be neither empty, nor too long, nor taken. The two cases with "Nina" have a good
    // name, so what gets them refused is the level.
    const Case cases[] = {
        {u"", KD::LevelChild},         {u"Abcdefghijklmnopqrstuv", KD::LevelChild}, // 22 characters
        {u"TOM", KD::LevelChild}, // Tom exists; ASCII case ignored
        {u"Nina", KD::LevelUndefined}, {u"Nina", KD::LevelParent},
    };
    for (const Case &c : cases) {
        // A new model for each case, so that a profile added by mistake cannot spoil the next one.
        SimServiceModel model;
        KDRequestAddUser r;
        fill(r, c.name, c.level);
        const kdsim::SimAnswer a = ask(model, r);
        // A refusal has the same length as a success, with 0 for the result and 0 for the id.
        EXPECT_EQ(a.reply.mid(152), QByteArray::fromHex("0000000000"));
        EXPECT_EQ(model.userIds().size(), 6u);
        // A refused request uses up no id.
        EXPECT_EQ(model.nextId(), 7);
    }
    SimServiceModel model;
    KDRequestAddUser ok;
    fill(ok, u"Abcdefghijklmnopqrstu", KD::LevelCustom); // 21 is allowed
    EXPECT_EQ(ask(model, ok).reply.at(152), 1);
}

TEST(SimModelCommands, ValidatePasswordUnderEveryHashKind)
{
    SimServiceModel model;
    // The parent (empty name) has a salted SHA-1; Tom a SHA-256.
    EXPECT_TRUE(validates(model, u"", ParentPassword));
    EXPECT_FALSE(validates(model, u"", WrongPassword));
    EXPECT_TRUE(validates(model, u"Tom", TomPassword));
    // The first three characters of the right password must not pass for the whole.
    EXPECT_FALSE(validates(model, u"Tom", TomPassword.substr(0, 3)));
    EXPECT_TRUE(validates(model, u"Léa", u""));
    // An unknown name is refused even with the empty password that Léa's profile accepts.
    EXPECT_FALSE(validates(model, u"Personne", u""));

    // Plain SHA-1 after a change made while the service stores that kind.
    model.setNewPasswordKind(1);
    // The kind applies to passwords set from now on; the hashes already stored keep theirs, so
    // this change is needed to get a plain SHA-1.
    KDRequestChangePassword change;
    change.setUserId(5);
    const std::u16string moon = u"lune";
    change.setPassword(moon);
    EXPECT_EQ(trueFalseOf(ask(model, change)), 1);
    EXPECT_EQ(model.user(5).value().passwordType, 1);
    // SHA-1 gives 20 bytes, written as 40 hex digits.
    EXPECT_EQ(model.user(5).value().passwordHash.size(), 40u);
    EXPECT_TRUE(validates(model, u"Léa", moon));
    // The old, empty password must stop working once there is a new one.
    EXPECT_FALSE(validates(model, u"Léa", u""));
    EXPECT_EQ(model.violations(), 0);
}

TEST(SimModelCommands, ParentPasswordChangeAnnouncesTheNewPassword)
{
    SimServiceModel model;
    // Without this the answers carry no broadcasts for the test to look at.
    model.setEchoBroadcasts(true);
    KDRequestChangePassword r;
    r.setUserId(0); // the parent account
    r.setPassword(NewParentPassword);
    const kdsim::SimAnswer a = ask(model, r);
    EXPECT_EQ(trueFalseOf(a), 1);
    const auto parent = model.user(1);
    // The change moves the parent from the salted kind 2 to kind 3, so the check below passes a
    // salt of 0.
    EXPECT_EQ(parent->passwordType, 3);
    EXPECT_TRUE(CXRUser::checkPassword(NewParentPassword, 3, parent->passwordHash, 0));
    EXPECT_FALSE(validates(model, u"", ParentPassword));

    ASSERT_EQ(a.broadcasts.size(), 1);
    const QByteArray b = a.broadcasts.at(0).message;
    const KDSocketHeader header = headerOf(b);
    EXPECT_EQ(header.type, 415u);
    // The broadcast repeats the id from the request, 0, and not the parent's profile id, 1.
    EXPECT_EQ(le32(b, 152), 0u);
    EXPECT_TRUE(header.getName().empty()) << "the password never goes out on the channel";
    // Looks through the whole message for the password's UTF-16 bytes, so it would also be found
    // outside the header's name.
    EXPECT_EQ(b.indexOf(QByteArray(reinterpret_cast<const char *>(NewParentPassword.data()),
                                   int(NewParentPassword.size() * 2))),
              -1);

    // A long password is announced the same way.
    const std::u16string longPassword(32, u'p');
    r.setPassword(longPassword);
    const kdsim::SimAnswer longer = ask(model, r);
    EXPECT_EQ(trueFalseOf(longer), 1);
    ASSERT_EQ(longer.broadcasts.size(), 1);
    EXPECT_TRUE(headerOf(longer.broadcasts.at(0).message).getName().empty());
    // Puts the shorter password back, because the check after the refusal below compares against
    // it.
    r.setPassword(NewParentPassword);
    ASSERT_EQ(trueFalseOf(ask(model, r)), 1);

    // An empty parent password is refused and changes nothing.
    KDRequestChangePassword empty;
    // The parent is addressed by profile id 1 this time; the request carries no password, which
    // counts as an empty one.
    empty.setUserId(1);
    EXPECT_EQ(trueFalseOf(ask(model, empty)), 0);
    EXPECT_TRUE(
        CXRUser::checkPassword(NewParentPassword, 3, model.user(1).value().passwordHash, 0));
    // A child's password may be emptied; an unknown id is refused.
    KDRequestChangePassword child;
    child.setUserId(6);
    EXPECT_EQ(trueFalseOf(ask(model, child)), 1);
    EXPECT_TRUE(validates(model, u"Tom", u""));
    child.setUserId(77);
    EXPECT_EQ(trueFalseOf(ask(model, child)), 0);
}

TEST(SimModelCommands, PersonalListsAndCategoriesFollowTheRequests)
{
    SimServiceModel model;
    model.setEchoBroadcasts(true);
    KDRequestAddPersonalList sites;
    sites.setUserId(5);
    // The first flag says whether the site stays in the lists, the second whether it is blocked.
    // The two sites begin in different lists, so the next request can remove one and move the
    // other.
    sites.addItem(u"www.exemple.fr", true, false);
    sites.addItem(u"www.mauvais.com", true, true);
    kdsim::SimAnswer a = ask(model, sites);
    EXPECT_EQ(trueFalseOf(a), 1);
    // Two sites in one request give one 410, not one for each site.
    ASSERT_EQ(a.broadcasts.size(), 1);
    EXPECT_EQ(broadcastType(a), 410u);
    EXPECT_EQ(le32(a.broadcasts.at(0).message, 152), 5u);

    KDRequestAddPersonalList change;
    change.setUserId(5);
    change.addItem(u"www.exemple.fr", false, false); // removed
    change.addItem(u"www.mauvais.com", true, false); // moved to the allowed list
    EXPECT_EQ(trueFalseOf(ask(model, change)), 1);
    // The whole map is compared, so it also shows that the first site is gone and not merely
    // switched off. The value 1 marks an allowed site.
    const std::map<std::u16string, uint8_t> expected = {{u"www.mauvais.com", 1}};
    EXPECT_TRUE(model.user(5).value().personal == expected);

    KDRequestAllowCategory categories;
    categories.setUserId(6);
    // One category allowed and one blocked in the same request: the broadcast below must come from
    // 19 alone.
    categories.addItem(19, true);
    categories.addItem(41, false);
    a = ask(model, categories);
    EXPECT_EQ(trueFalseOf(a), 1);
    // One 411 per allowed category, the category id in intValue2.
    ASSERT_EQ(a.broadcasts.size(), 1);
    EXPECT_EQ(broadcastType(a), 411u);
    EXPECT_EQ(le32(a.broadcasts.at(0).message, 152), 6u);
    // intValue2 starts at 157, after the four bytes of the id and the single byte at 156.
    EXPECT_EQ(le32(a.broadcasts.at(0).message, 157), 19u);

    KDRequestAllowCategory swap;
    swap.setUserId(6);
    // Blocking 19 must also take it out of the allowed set. 41 is not named here and stays blocked
    // from the request before, so a request changes just the categories it lists.
    swap.addItem(19, false);
    EXPECT_EQ(trueFalseOf(ask(model, swap)), 1);
    EXPECT_EQ(model.user(6).value().normalBlock, (std::set<int32_t>{19, 41}));
    EXPECT_TRUE(model.user(6).value().normalAllow.empty());

    // The same contents that were accepted above, now for a profile that does not exist.
    sites.setUserId(99);
    categories.setUserId(99);
    EXPECT_EQ(trueFalseOf(ask(model, sites)), 0);
    EXPECT_EQ(trueFalseOf(ask(model, categories)), 0);
    EXPECT_EQ(model.violations(), 0);
}

TEST(SimModelCommands, PlanningQuotaLevelNameSafeSearch)
{
    SimServiceModel model;
    KDRequestModifyPlanning planning;
    planning.setUserId(6); // the request starts with every half-hour blocked
    EXPECT_EQ(trueFalseOf(ask(model, planning)), 1);
    // A zero is a blocked half-hour, so a planning of zeros blocks the whole week: 7 days * 48 =
    // 336 entries.
    EXPECT_EQ(model.user(6).value().planning, (std::array<uint8_t, 336>{}));

    KDRequestModifyQuota quota;
    quota.setUserId(6);
    // Seven different values, so that two days exchanged would show. Sunday's 24 hours, the upper
    // limit, are stored first as 1440 minutes.
    quota.setMonday(2);
    quota.setTuesday(3);
    quota.setWednesday(4);
    quota.setThursday(5);
    quota.setFriday(6);
    quota.setSaturday(7);
    quota.setSunday(24);
    EXPECT_EQ(trueFalseOf(ask(model, quota)), 1);
    EXPECT_EQ(model.user(6).value().quotaMinutes,
              (std::array<int32_t, 7>{1440, 120, 180, 240, 300, 360, 420}));
    quota.setSunday(25); // outside 0..24
    EXPECT_EQ(trueFalseOf(ask(model, quota)), 0);
    // Still Sunday's 24 * 60 from the accepted request: the refused one has not touched it.
    EXPECT_EQ(model.user(6).value().quotaMinutes[0], 1440);
    // A quota under an hour travels as 0 hours.
    quota.setSunday(0);
    EXPECT_EQ(trueFalseOf(ask(model, quota)), 1);
    EXPECT_EQ(model.user(6).value().quotaMinutes[0], 0);

    // A level change resets the categories to the new level's defaults.
    KDRequestAllowCategory categories;
    categories.setUserId(6);
    // Puts something into the allowed set first; without it the check that the level change
    // empties the set would prove nothing.
    categories.addItem(19, true);
    ask(model, categories);
    KDRequestChangeLevel level;
    level.setUserId(6);
    level.setLevel(KD::LevelChild);
    EXPECT_EQ(trueFalseOf(ask(model, level)), 1);
    EXPECT_EQ(model.user(6).value().level, 1);
    EXPECT_EQ(model.user(6).value().afnorBlock, kdsim::levelBlockedGroups(1));
    EXPECT_TRUE(model.user(6).value().normalAllow.empty());
    // The parent's level cannot be given to a child's profile.
    level.setLevel(KD::LevelParent);
    EXPECT_EQ(trueFalseOf(ask(model, level)), 0);

    KDRequestChangeUserName name;
    name.setUserId(6);
    name.setName(u"Thomas");
    EXPECT_EQ(trueFalseOf(ask(model, name)), 1);
    EXPECT_TRUE(model.user(6).value().name == u"Thomas");
    name.setName(u"");
    EXPECT_EQ(trueFalseOf(ask(model, name)), 0);
    // 22 characters, one over the limit that also holds when a profile is added.
    name.setName(u"Abcdefghijklmnopqrstuv");
    EXPECT_EQ(trueFalseOf(ask(model, name)), 0);

    KDRequestSetSafeSearch safe;
    safe.setUserId(2);
    safe.setState(2); // kept as given
    EXPECT_EQ(trueFalseOf(ask(model, safe)), 1);
    EXPECT_EQ(model.user(2).value().safeSearch, 2);
    safe.setUserId(42);
    EXPECT_EQ(trueFalseOf(ask(model, safe)), 0);
    EXPECT_EQ(model.violations(), 0);
}

// The steps build on one another: the log-in, the disabling, the enabling and the deletion of
// profile 6 each start from the flags the step before has left.
TEST(SimModelCommands, EnableDisableDeleteAndLogIn)
{
    SimServiceModel model;
    model.setEchoBroadcasts(true);
    KDRequestChangeLoggedUser login;
    login.setUserId(6);
    kdsim::SimAnswer a = ask(model, login);
    EXPECT_EQ(trueFalseOf(a), 1);
    ASSERT_EQ(a.broadcasts.size(), 1);
    EXPECT_EQ(broadcastType(a), 402u);
    // In the seed, profile 3 is both offline and logged in. The log-in of 6 takes FlagLogged from
    // it and leaves FlagOffline. Whole values are compared, so a stray flag would fail too.
    EXPECT_EQ(flagsOf(model, 3), KDUserInfo::FlagOffline);
    EXPECT_EQ(flagsOf(model, 6), KDUserInfo::FlagBound | KDUserInfo::FlagLogged);

    // Disabling the logged-in profile hands the log-in to the offline profile.
    KDRequestEnableUser disable;
    disable.setUserId(6);
    disable.setEnabled(0);
    a = ask(model, disable);
    EXPECT_EQ(trueFalseOf(a), 1);
    EXPECT_EQ(broadcastType(a), 406u);
    EXPECT_EQ(flagsOf(model, 6), KDUserInfo::FlagBound | KDUserInfo::FlagDisabled);
    // Some profile has to be logged in, so the flag goes back to 3 in the same step that disables
    // 6.
    EXPECT_EQ(flagsOf(model, 3), KDUserInfo::FlagOffline | KDUserInfo::FlagLogged);
    EXPECT_EQ(trueFalseOf(ask(model, login)), 0); // a disabled profile cannot log in

    KDRequestEnableUser enable;
    enable.setUserId(6);
    enable.setEnabled(1);
    a = ask(model, enable);
    EXPECT_EQ(trueFalseOf(a), 1);
    EXPECT_EQ(broadcastType(a), 405u);
    // Enabling removes FlagDisabled and does not bring the log-in back; profile 3 keeps it.
    EXPECT_EQ(flagsOf(model, 6), KDUserInfo::FlagBound);

    // The parent, default, offline and special profiles stay.
    for (int32_t id : {1, 2, 3, 4, 99}) {
        KDRequestDeleteUser del;
        del.setUserId(id);
        EXPECT_EQ(trueFalseOf(ask(model, del)), 0) << id;
        // The request still has its enabled value of 0, so these are attempts to disable. 99 is no
        // profile at all and is refused like the protected ones.
        disable.setUserId(id);
        EXPECT_EQ(trueFalseOf(ask(model, disable)), 0) << id;
    }
    // The refusals above must leave all six profiles in place.
    EXPECT_EQ(model.userIds().size(), 6u);

    KDRequestDeleteUser del;
    del.setUserId(6);
    a = ask(model, del);
    EXPECT_EQ(trueFalseOf(a), 1);
    EXPECT_FALSE(model.user(6));
    // 408 carries the name in the 44 bytes of block and intValue5.
    ASSERT_EQ(a.broadcasts.size(), 1);
    const QByteArray b = a.broadcasts.at(0).message;
    EXPECT_EQ(headerOf(b).type, 408u);
    EXPECT_EQ(le32(b, 152), 6u);
    // There is no text, so the name starts at 173: six bytes for "Tom" and two for its NUL.
    EXPECT_EQ(b.mid(173, 8), utf16(u"Tom") + QByteArray(2, '\0'));
    EXPECT_EQ(model.violations(), 0);
}

TEST(SimModelCommands, ParentAccountConfiguration)
{
    SimServiceModel model;
    KDRequestConfigEntry get;
    KDReplyConfigEntry config;
    // The first half reads the seed's configuration through a reply, so the strings must also
    // survive being written and parsed.
    ASSERT_EQ(parseInto(config, ask(model, get).reply), 0);
    EXPECT_TRUE(config.getQuestion() == u"Couleur préférée ?");
    EXPECT_TRUE(config.getAnswerHash256()
                == u"651d0cb418a3c5d75eaa47a6c92fbbe23b355923913d7edd7d5aed539beda845");
    EXPECT_TRUE(config.getAnswerHash() == u"KVg/G3kEWL9n+lGlVeLAzZjgmyY=");
    EXPECT_TRUE(config.getAnswerSalt() == u"ECAwQA==");
    EXPECT_TRUE(config.getEmail() == u"parent@example.org");
    EXPECT_EQ(config.getAllowStatistic(), 1);

    KDRequestChangeQuestionAnswer qa;
    qa.setQuestion(u"Ville natale ?");
    qa.setAnswer(u"abc");
    KDReplyAnswer answer;
    // The reply hands back the hashes of the new answer, which the client then has without a
    // second request.
    ASSERT_EQ(parseInto(answer, ask(model, qa).reply), 0);
    // SHA-256 of "abc" as UTF-16LE with its NUL.
    const kdsim::SimConfig stored = model.config();
    EXPECT_TRUE(answer.getAnswerHash256()
                == u"54f0a6ab7fb3d5cec5075b63ab8756fdb01634129601bf5103b3f3e424509cdc");
    EXPECT_TRUE(answer.getAnswerHash256() == stored.answerHash256);
    // The Base64 form depends on a salt made for this change, so it has no fixed value to compare
    // with; it must agree with what the model stored.
    EXPECT_TRUE(answer.getAnswerHash() == stored.answerHash);
    EXPECT_TRUE(stored.question == u"Ville natale ?");
    // 20 bytes of SHA-1 take 28 characters in Base64, padding included.
    EXPECT_EQ(stored.answerHash.size(), 28u);
    EXPECT_NE(stored.answerSalt, u"ECAwQA=="); // a fresh salt

    KDRequestChangeEmail email;
    // An address without "@" is refused, and so is an empty one.
    email.setEmail(u"sans-arobase");
    EXPECT_EQ(trueFalseOf(ask(model, email)), 0);
    email.setEmail(u"");
    EXPECT_EQ(trueFalseOf(ask(model, email)), 0);
    email.setEmail(u"autre@example.org");
    EXPECT_EQ(trueFalseOf(ask(model, email)), 1);
    EXPECT_TRUE(model.config().email == u"autre@example.org");

    KDRequestChangeStatistic statistic;
    statistic.setAllowStatistic(0);
    KDReplyAnswer empty;
    ASSERT_EQ(parseInto(empty, ask(model, statistic).reply), 0);
    // The reply has the same layout as the one for a changed answer, but no answer was changed
    // here, so both hashes are empty.
    EXPECT_TRUE(empty.getAnswerHash().empty() && empty.getAnswerHash256().empty());
    EXPECT_EQ(model.config().allowStatistic, 0);
    EXPECT_EQ(model.violations(), 0);
}
