// Fault injection, the request log and counters, protocol violations, the
// requests answered by broadcast only, and the lock around the state.
#include "SimTestSupport.h"

#include "SimFixture.h"

#include "KdPlatform.h"

#include "KDReplyAddUser.h"
#include "KDReplyConfigEntry.h"
#include "KDReplyUser.h"
#include "KDReplyUserInfo.h"
#include "KDRequestAddUser.h"
#include "KDRequestAllowCategory.h"
#include "KDRequestBroadcast.h"
#include "KDRequestChangeLevel.h"
#include "KDRequestCheckUpdate.h"
#include "KDRequestConfigEntry.h"
#include "KDRequestDeleteUser.h"
#include "KDRequestDownloadUpdate.h"
#include "KDRequestUser.h"
#include "KDRequestUserIDList.h"
#include "KDRequestUserInfo.h"

#include <QFile>

#include <gtest/gtest.h>

#include <thread>

using namespace kdtest;
using kdsim::SimFault;
using kdsim::SimServiceModel;

namespace {

// Returns the raw answer to one user-info request, logged under code 127, so a test can check its
// bytes or pass it to parseUserInfo.
kdsim::SimAnswer userInfo(SimServiceModel &model, int32_t id)
{
    KDRequestUserInfo r;
    r.setUserId(id);
    return ask(model, r);
}

// Gives the reader's own result for the reply: 0 when it parses, otherwise one of the PARSE_
// codes. The other parts of the answer, such as delay or broadcasts, are not looked at.
int parseUserInfo(const kdsim::SimAnswer &a)
{
    KDReplyUserInfo reply;
    return parseInto(reply, a.reply);
}

} // namespace

TEST(SimModelFaults, RulesMatchCodeAndUserAndRunOut)
{
    SimServiceModel model;
    // One 2 is the number of uses, the other the user id. The request for user 1 passes without
    // using the rule up, the next two for user 2 are spoiled, and the third for user 2 parses
    // again.
    model.addFault(127, SimFault::WrongType, 2, 2);
    EXPECT_EQ(parseUserInfo(userInfo(model, 1)), 0); // another user: untouched
    EXPECT_EQ(parseUserInfo(userInfo(model, 2)), KDSocketStructure::PARSE_WRONG_TYPE);
    EXPECT_EQ(parseUserInfo(userInfo(model, 2)), KDSocketStructure::PARSE_WRONG_TYPE);
    EXPECT_EQ(parseUserInfo(userInfo(model, 2)), 0);
    EXPECT_EQ(model.faultsLeft(), 0);

    // Spoiled requests are logged like the others: one for user 1 plus three for user 2 makes 4.
    EXPECT_EQ(model.count(127), 4);
    EXPECT_EQ(model.count(127, 2), 3);
    EXPECT_EQ(model.count(127, 1), 1);
    std::vector<int32_t> order;
    for (const kdsim::SimRequest &request : model.requests(127))
        order.push_back(*request.userId);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 2, 2}));
    // An injected fault damages the answer, not the request, so it must not count as a violation.
    EXPECT_EQ(model.violations(), 0);
}

TEST(SimModelFaults, EveryModeOnTheWire)
{
    // The checks get the raw answer instead of a parsed reply, because several modes leave nothing
    // that would parse.
    struct Case
    {
        SimFault mode;
        std::function<void(const kdsim::SimAnswer &)> check;
    };
    const Case cases[] = {
        {SimFault::False, [](const kdsim::SimAnswer &a) { EXPECT_EQ(trueFalseOf(a), 0); }},
        {SimFault::WrongType,
         [](const kdsim::SimAnswer &a) { EXPECT_EQ(headerOf(a.reply).type, 212u); }},
        {SimFault::Silent,
         [](const kdsim::SimAnswer &a) { EXPECT_FALSE(a.hasReply || a.closeConnection); }},
        {SimFault::Close, [](const kdsim::SimAnswer &a) { EXPECT_TRUE(a.closeConnection); }},
        {SimFault::BadMagic,
         [](const kdsim::SimAnswer &a) {
             // parseHeader is called directly because its return code is the thing under test; h
             // only receives the output.
             KDSocketHeader h;
             EXPECT_EQ(
                 KDSocketStructure::parseHeader(a.reply.constData(), uint32_t(a.reply.size()), h),
                 KDSocketStructure::PARSE_BAD_MAGIC);
         }},
        {SimFault::BadCheck,
         [](const kdsim::SimAnswer &a) {
             // Same call as for the bad magic, but a different code must come back, so the reader
             // can tell the two kinds of damage apart.
             KDSocketHeader h;
             EXPECT_EQ(
                 KDSocketStructure::parseHeader(a.reply.constData(), uint32_t(a.reply.size()), h),
                 KDSocketStructure::PARSE_BAD_CHECK);
         }},
        {SimFault::Truncated,
         [](const kdsim::SimAnswer &a) {
             // Only the 152 header bytes are left, and the size field agrees with them. The header
             // is therefore consistent and just the body is absent, which trueFalseOf reports as
             // -1, not as the 0 of a false answer.
             EXPECT_EQ(a.reply.size(), 152);
             EXPECT_EQ(headerOf(a.reply).size, 152u);
             EXPECT_EQ(trueFalseOf(a), -1);
         }},
    };
    for (const Case &c : cases) {
        // A new model for each mode, so that the level, the remaining rules and the violation
        // count start from the same state.
        SimServiceModel model;
        // Without a count or user the rule still catches this request for user 6, and it serves
        // once: the second ask below is answered normally.
        model.addFault(117, c.mode);
        KDRequestChangeLevel r;
        r.setUserId(6);
        r.setLevel(KD::LevelChild);
        const kdsim::SimAnswer a = ask(model, r);
        c.check(a);
        // A faulted request is not carried out.
        EXPECT_EQ(model.user(6).value().level, 3) << int(c.mode);
        // The next one is.
        EXPECT_EQ(trueFalseOf(ask(model, r)), 1);
        EXPECT_EQ(model.violations(), 0);
    }

    SimServiceModel model;
    // The rule is filled in field by field here because the delay travels in delayMs. It is handed
    // on in the answer, and the reply itself stays whole and parses.
    kdsim::SimFaultRule delay;
    delay.code = 121;
    delay.mode = SimFault::Delay;
    delay.delayMs = 1500;
    model.addFault(delay);
    KDRequestConfigEntry config;
    kdsim::SimAnswer a = ask(model, config);
    EXPECT_EQ(a.delayMs, 1500);
    KDReplyConfigEntry parsed;
    EXPECT_EQ(parseInto(parsed, a.reply), 0);

    // A truncated multi-package reply parses short; a bad user record is rejected.
    model.addFault(126, SimFault::Truncated);
    // Rules for the same code are used up in the order they were added: the first request is
    // truncated, the second gets the bad record, the third is answered normally.
    model.addFault(126, SimFault::BadUserBlob);
    KDRequestUser user;
    user.setUserId(6);
    KDReplyUser reply;
    EXPECT_EQ(parseInto(reply, ask(model, user).reply), KDSocketStructure::PARSE_TOO_SHORT);
    EXPECT_EQ(parseInto(reply, ask(model, user).reply), KDSocketStructure::PARSE_BAD_DATA);
    EXPECT_EQ(parseInto(reply, ask(model, user).reply), 0);
}

TEST(SimModelFaults, AddUserFalseAndIdOverride)
{
    SimServiceModel model;
    model.addFault(100, SimFault::False);
    kdsim::SimFaultRule minusOne;
    minusOne.code = 100;
    minusOne.mode = SimFault::IdOverride;
    minusOne.value = -1;
    model.addFault(minusOne);
    KDRequestAddUser r;
    r.setName(u"Nina");
    r.setLevel(KD::LevelChild);
    KDReplyAddUser reply;
    ASSERT_EQ(parseInto(reply, ask(model, r).reply), 0);
    // A refusal is still a well-formed reply: it parses with 0 and carries the refusal in getOk.
    EXPECT_EQ(reply.getOk(), 0);
    ASSERT_EQ(parseInto(reply, ask(model, r).reply), 0);
    EXPECT_EQ(reply.getOk(), 1);
    // The override changes the id but leaves the reply marked as successful, so a client that
    // looks at getOk alone would accept -1.
    EXPECT_EQ(reply.getUserId(), -1);
    // Still the six users the model starts with: neither the refused request nor the one with the
    // overridden id stored anybody.
    EXPECT_EQ(model.userIds().size(), 6u);

    // Forced ids for the client's acceptance rule.
    model.setNextId(999);
    ASSERT_EQ(parseInto(reply, ask(model, r).reply), 0);
    EXPECT_EQ(reply.getUserId(), 999);
    EXPECT_TRUE(model.user(999));
    // The forced id also moves the counter, so the next user added gets 999 + 1 = 1000.
    r.setName(u"Nino");
    ASSERT_EQ(parseInto(reply, ask(model, r).reply), 0);
    EXPECT_EQ(reply.getUserId(), 1000);
}

TEST(SimModelFaults, ProtocolViolationsAreCounted)
{
    // The model is kept through the whole test, so its count adds up: two bad sizes, the long
    // list, the unknown code, the named header and the bad relay make the 6 checked below.
    SimServiceModel model;
    // Longer than its layout (the header's size matches the bytes).
    KDRequestDeleteUser del;
    del.setUserId(5);
    // The plain request is 156 bytes: 152 of header and a 4-byte id. Four more make 160, which
    // goes into byte 24, the low byte of the header's size field.
    QByteArray longer = wire(del) + QByteArray(4, '\0');
    longer[24] = char(160);
    kdsim::SimAnswer a = model.answer(longer, 1);
    EXPECT_TRUE(a.violation);
    EXPECT_EQ(model.violations(), 1);

    // The header's size disagrees with the bytes.
    QByteArray lying = wire(del);
    // One more than the 156 bytes really sent.
    lying[24] = char(157);
    EXPECT_TRUE(model.answer(lying, 1).violation);

    // Over 200 items: the reader refuses, the answer is false.
    KDRequestAllowCategory many;
    many.setUserId(6);
    many.addItem(1, true);
    QByteArray tooMany = wire(many);
    // The item count follows the user id, at 152 + 4. Only its low byte is changed, so the packet
    // claims 201 items while holding one. The user's list must stay empty, which shows that the
    // item present was not applied either.
    tooMany[156] = char(201);
    a = model.answer(tooMany, 1);
    EXPECT_TRUE(a.violation);
    EXPECT_EQ(trueFalseOf(a), 0);
    ASSERT_TRUE(model.user(6));
    EXPECT_TRUE(model.user(6).value().normalAllow.empty());

    // A code this program never sends, and a name in the header.
    KDRequestConfigEntry config;
    QByteArray unknown = wire(config);
    // Byte 28 is the low byte of the type, so code 121 becomes 102 and the rest of the packet
    // stays valid.
    unknown[28] = char(102);
    a = model.answer(unknown, 1);
    EXPECT_TRUE(a.violation);
    EXPECT_EQ(trueFalseOf(a), 0);
    KDRequestUserIDList named;
    // The qualified call selects the base class's setName, which fills the name in the header.
    named.KDSocketStructure::setName(u"x");
    EXPECT_TRUE(model.answer(wire(named), 1).violation);

    // 128 with a type that is no broadcast.
    KDRequestBroadcast relay;
    relay.setBroadcastType(12);
    a = ask(model, relay);
    EXPECT_TRUE(a.violation && !a.hasReply && a.broadcasts.isEmpty());
    EXPECT_EQ(model.violations(), 6);

    // Clears the logged requests and the violation count together.
    model.clearLog();
    EXPECT_EQ(model.violations(), 0);
    EXPECT_TRUE(model.requests().empty());
}

TEST(SimModelFaults, RequestsAnsweredByBroadcast)
{
    SimServiceModel model;
    KDRequestBroadcast relay;
    // A relayed type comes back as a broadcast of the same type, with no direct reply.
    relay.setBroadcastType(416);
    kdsim::SimAnswer a = ask(model, relay);
    EXPECT_FALSE(a.hasReply);
    ASSERT_EQ(a.broadcasts.size(), 1);
    EXPECT_EQ(broadcastType(a), 416u);

    kdsim::SimUpdate update;
    update.checkResult = 2;
    update.versionText = u"8.0.1.0";
    update.checkDelayMs = 30;
    update.announceCheck = true;
    update.downloadDelayMs = 100;
    model.setUpdate(update);
    KDRequestCheckUpdate check;
    a = ask(model, check);
    EXPECT_FALSE(a.hasReply);
    ASSERT_EQ(a.broadcasts.size(), 2);
    EXPECT_EQ(broadcastType(a), 417u);
    const QByteArray result = a.broadcasts.at(1).message;
    EXPECT_EQ(headerOf(result).type, 423u);
    // The delays set the order: the 423 result has to come later than the 417 announcement.
    EXPECT_GT(a.broadcasts.at(1).delayMs, a.broadcasts.at(0).delayMs);
    // text "8.0.1.0" (14 bytes) at 173, intValue6 at 217 + 14.
    EXPECT_EQ(le32(result, 169), 14u);
    EXPECT_EQ(result.mid(173, 14), utf16(u"8.0.1.0"));
    EXPECT_EQ(le32(result, 231), 2u);

    // Silence on 139: the result never comes.
    model.addFault(139, SimFault::Silent);
    EXPECT_TRUE(ask(model, check).broadcasts.isEmpty());

    KDRequestDownloadUpdate download;
    a = ask(model, download);
    // Unlike the check, a download is answered directly as well, and the broadcasts for start and
    // end follow.
    EXPECT_EQ(trueFalseOf(a), 1);
    ASSERT_EQ(a.broadcasts.size(), 2);
    EXPECT_EQ(broadcastType(a), 418u);
    const QByteArray finished = a.broadcasts.at(1).message;
    EXPECT_EQ(headerOf(finished).type, 419u);
    EXPECT_EQ(a.broadcasts.at(1).delayMs, 100);
    const QString path = QString::fromUtf16(
        reinterpret_cast<const ushort *>(finished.constData() + 173), int(le32(finished, 169) / 2));
    // No setupFilePath was set in this update, yet the path announced must name a file that
    // exists.
    EXPECT_TRUE(QFile::exists(kdwin::nativePath(path))) << path.toStdString();

    update.downloadFinishes = false;
    update.setupFilePath = "/nonexistent/setup.exe";
    model.setUpdate(update);
    a = ask(model, download);
    ASSERT_EQ(a.broadcasts.size(), 2);
    // The download is still accepted and announced; only the second broadcast changes, from 419 to
    // 420.
    EXPECT_EQ(broadcastType(a, 1), 420u);
    // The path has 22 characters, so 44 bytes.
    EXPECT_EQ(le32(a.broadcasts.at(1).message, 169), 44u);
    EXPECT_EQ(a.broadcasts.at(1).message.mid(173, 44), utf16(u"/nonexistent/setup.exe"));

    update.downloadAccept = false;
    model.setUpdate(update);
    a = ask(model, download);
    EXPECT_EQ(trueFalseOf(a), 0);
    EXPECT_TRUE(a.broadcasts.isEmpty());
    EXPECT_EQ(model.violations(), 0);
}

TEST(SimModelFaults, StateIsSafeToUseWhileRequestsArrive)
{
    SimServiceModel model;
    // The thread holds the model by reference, so it must be joined before the model goes out of
    // scope.
    std::thread service([&model] {
        for (int i = 0; i < 100; ++i) {
            KDRequestUserIDList list;
            ask(model, list, 2);
            KDRequestUser user;
            user.setUserId(6);
            ask(model, user, 2);
        }
    });
    for (int i = 0; i < 100; ++i) {
        // tom is a copy, changed here and put back with setUser. The other thread only queries, so
        // no update can be lost between the two calls.
        kdsim::SimUser tom = *model.user(6);
        tom.normalBlock.insert(i % 50);
        model.setUser(tom);
        // The service thread sends no request with code 999, so the rules are changed beside it
        // without spoiling its answers.
        model.addFault(999, SimFault::False, 0);
        (void)model.count(126, 6);
    }
    service.join();
    // Exact only after the join. Inside the loop the count depends on how far the thread has come,
    // so its value is thrown away there.
    EXPECT_EQ(model.count(126, 6), 100);
    EXPECT_EQ(model.violations(), 0);
}
