// The log lines of every command, whole and in order, on each way it can
// end without the service's agreement: refused, no reply, a busy socket.
// Readers of the log (support, scripts) match these lines as they stand.
#include "DataManagerFixture.h"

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
#include "KDRequestDeleteUser.h"
#include "KDRequestDownloadUpdate.h"
#include "KDRequestEnableUser.h"
#include "KDRequestLoadProfileHistory.h"
#include "KDRequestModifyPlanning.h"
#include "KDRequestModifyQuota.h"
#include "KDRequestSetSafeSearch.h"
#include "KDRequestValidatePassword.h"

#include <QList>
#include <QRegularExpression>

#include <cstring>
#include <future>

using kdsim::SimFault;
using kdtest::DataManagerTest;

namespace {

using Lines = std::vector<std::string>;

// One row of the table that the three tests replay. Each test makes the call, drops the link's
// lines and compares the rest with `before`, then `written` if the request got as far as the
// socket, then an ending. Refused takes that ending from the row; the other two build theirs from
// `method`.
struct Command
{
    // The name as the traces print it, which need not be the method that `call` invokes: the
    // checkUserPassword row calls checkAdminPassword. A wrong spelling here breaks the lines built
    // by in() and out().
    const char *method;
    int code; // the request it sends
    std::function<bool(KDDataManager *)> call;
    Lines before;       // its lines before the request goes out
    Lines refused;      // its lines after a 200 saying no (the OUT line included)
    // Defaulted so that a row without such lines can leave it out. It is expected after a refusal
    // and after a spoilt reply, but not on a busy socket, where the request is not written.
    Lines written = {}; // the request's own lines as it is written out
};

// Gives the entry trace as linesOf() leaves it, starting at the level tag with no time stamp.
std::string in(const char *method)
{
    return std::string("[TRACE] KDDataManager::") + method + " IN";
}

// Gives the plain closing trace. Endings that carry more text than this are spelled out in the
// tests.
std::string out(const char *method)
{
    return std::string("[TRACE] KDDataManager::") + method + " OUT";
}

// Builds the table on the first call and hands out the same one afterwards. The rows share one
// cache and run in order, so they must suit a call that fails without changing it. User 6 fits
// changeLoggedUser because he is not the logged-in user; for that one the call returns true
// without a request.
const std::vector<Command> &commands()
{
    // Static storage lets the lambdas below use both arrays without capturing them, and keeps the
    // arrays alive after this function returns.
    static const uint8_t quota[7] = {1, 2, 3, 4, 5, 6, 7};
    static uint8_t planning[336] = {};
    // The 336 cells are logged as 7 rows of 48. All of them are zero here, so one string serves
    // for the seven lines of the modifyPlanning row.
    static const std::string planningRow = "[DEBUG]   " + std::string(48, '0');
    static const std::vector<Command> all = {
        {"addNewUser",
         KDRequestAddUser::Code,
         [](KDDataManager *dm) {
             int id = 0;
             KDNewUserInfo info;
             info.name = u"Nouveau";
             info.password = u"pw";
             info.level = KD::LevelChild;
             return dm->addNewUser(id, info);
         },
         {},
         {"[ INFO] Failed to add new user", out("addNewUser")}},
        {"changeLevel",
         KDRequestChangeLevel::Code,
         [](KDDataManager *dm) { return dm->changeLevel(6, KD::LevelChild); },
         {in("changeLevel")},
         {"[ INFO] Failed to change level user", out("changeLevel")}},
        {"changeLoggedUser",
         KDRequestChangeLoggedUser::Code,
         [](KDDataManager *dm) { return dm->changeLoggedUser(6, false); },
         {in("changeLoggedUser")},
         {"[FATAL] Failed to log into 6. Tom", out("changeLoggedUser")}},
        {"changePassword",
         KDRequestChangePassword::Code,
         [](KDDataManager *dm) { return dm->changePassword(6, u"nouveau"); },
         {in("changePassword")},
         {"[ INFO] Failed to change password of user", out("changePassword")}},
        {"changeUserName",
         KDRequestChangeUserName::Code,
         [](KDDataManager *dm) { return dm->changeUserName(6, u"Thomas"); },
         {in("changeUserName"), "[ INFO] Sending change-username request...", "[ INFO] - UserID: 6",
          "[ INFO] - Username: Thomas"},
         {"[ INFO] Failed to change username of user", out("changeUserName")}},
        {"checkUserPassword",
         KDRequestValidatePassword::Code,
         [](KDDataManager *dm) { return dm->checkAdminPassword(u"Parent1"); },
         {in("checkUserPassword")},
         {"[ INFO] User entered wrong admin password", out("checkUserPassword")}},
        {"deleteUser",
         KDRequestDeleteUser::Code,
         [](KDDataManager *dm) { return dm->deleteUser(6, false); },
         {in("deleteUser"), "[ INFO] Request delete user (userID = 6)"},
         {"[ INFO] Failed to delete user", out("deleteUser")}},
        {"enableUser",
         KDRequestEnableUser::Code,
         [](KDDataManager *dm) { return dm->enableUser(6, false); },
         {in("enableUser")},
         {"[ INFO] Failed to disable user", out("enableUser")}},
        {"modifyCategory",
         KDRequestAllowCategory::Code,
         [](KDDataManager *dm) {
             // One category gives one categoryID line and one isAllow line in `before`; a longer
             // list here would need its lines added there.
             return dm->modifyCategory(6, {KD::CategoryID(19)}, {false}, false);
         },
         {in("modifyCategory"), "[DEBUG]   userID: 6", "[DEBUG]   categoryID: 19",
          "[DEBUG]   isAllow: false"},
         {"[ INFO] Failed to modify category", out("modifyCategory")}},
        {"modifyPersonalList",
         KDRequestAddPersonalList::Code,
         [](KDDataManager *dm) {
             // The address is already in its unified form, so Before and After show the same text
             // and the request's own lines repeat it. Allow is true here, which the request
             // reports the other way round, as isBlackList: false.
             return dm->modifyPersonalList(6, {u"site.fr"}, {true}, {true}, false);
         },
         {in("unifyURL"), "[ INFO] Unifying URL...", "[ INFO] - Before: site.fr",
          "[ INFO] - After: site.fr", out("unifyURL"), in("modifyPersonalList"),
          "[ INFO] Request modify personal list", "[DEBUG] - userID: 6", "[DEBUG] - url: site.fr",
          "[DEBUG]   isAllow: true", "[DEBUG]   isAdd: true"},
         {"[ INFO] Failed to modify personal list", out("modifyPersonalList")},
         {"[TRACE] KDRequestAddPersonalList::toByteArray IN", "[DEBUG] Total size: 182",
          "[DEBUG] isAdd: true", "[DEBUG] isBlackList: false", "[DEBUG] urlSize: 16",
          "[DEBUG] url: site.fr", "[TRACE] KDRequestAddPersonalList::toByteArray OUT"}},
        {"modifyPlanning",
         KDRequestModifyPlanning::Code,
         [](KDDataManager *dm) { return dm->modifyPlanning(6, planning); },
         {in("modifyPlanning"), "[DEBUG]   userID: 6", planningRow, planningRow, planningRow,
          planningRow, planningRow, planningRow, planningRow},
         {"[ INFO] Failed to modify planning", out("modifyPlanning")}},
        {"modifyQuota",
         KDRequestModifyQuota::Code,
         [](KDDataManager *dm) { return dm->modifyQuota(6, quota); },
         {in("modifyQuota")},
         {"[ INFO] Failed to modify quota", out("modifyQuota")}},
        {"updateSafeSearchState",
         KDRequestSetSafeSearch::Code,
         [](KDDataManager *dm) { return dm->updateSafeSearchState(6, 1); },
         {in("updateSafeSearchState")},
         {"[ INFO] Failed to enable safeSearch", out("updateSafeSearchState")}},
        {"changeAllowStatistic",
         KDRequestChangeStatistic::Code,
         [](KDDataManager *dm) { return dm->changeAllowStatistic(false); },
         {in("changeAllowStatistic"), "[ INFO] - allowStatistic: false"},
         {"[ INFO] Failed to change allow statistic", out("changeAllowStatistic")}},
        {"changeEmail",
         KDRequestChangeEmail::Code,
         [](KDDataManager *dm) { return dm->changeEmail(u"autre@example.org"); },
         {in("changeEmail")},
         {"[ INFO] Failed to change email", out("changeEmail")}},
        {"changeQuestionAnswer",
         KDRequestChangeQuestionAnswer::Code,
         [](KDDataManager *dm) { return dm->changeQuestionAnswer(u"Animal ?", u"chat"); },
         {in("changeQuestionAnswer")},
         {"[ INFO] Failed to change question and answer", out("changeQuestionAnswer")}},
        {"requestDownloadUpdate",
         KDRequestDownloadUpdate::Code,
         [](KDDataManager *dm) { return dm->requestDownloadUpdate(); },
         {in("requestDownloadUpdate")},
         {"[ INFO] Failed to receive request download result from service!!!",
          out("requestDownloadUpdate")}},
        {"requestLoadProfileHistory",
         KDRequestLoadProfileHistory::Code,
         [](KDDataManager *dm) { return dm->requestLoadProfileHistory(6); },
         {in("requestLoadProfileHistory")},
         // A 200 is not the history: it does not read.
         {"[FATAL] KDDataManager::requestLoadProfileHistory FAIL: fromByteArray error code: 5"}},
    };
    return all;
}

// Lines of the link below the data manager (the socket's wait, the client,
// the socket, the port file) and of the simulator in this process: they are
// not the command's own.
bool isLinkLine(const std::string &line)
{
    // These are matched at the start of a line, and a match hides the line from every comparison.
    // A prefix that is too short would therefore hide a command's own lines: "[ WARN] " already
    // drops all warnings, and "[ INFO] Data" any info line that begins so. "[FATAL] Socket is
    // busy!!!" and "[FATAL] Send data failed" must stay out of the list, since the tests expect
    // them.
    static const char *const prefixes[] = {
        "[TRACE] KDSocket",
        "[TRACE]  Client received bytes: ",
        "[DEBUG] ----Get instance socketClient---",
        "[DEBUG] Check connection to the server",
        "[DEBUG] The connection is not exist",
        "[DEBUG] Connect",
        "[DEBUG] Request not sent",
        "[DEBUG] Timeout. Received nothing.",
        "[DEBUG] Package #",
        "[DEBUG]   sequenceNo: ",
        "[DEBUG]   size: ",
        "[DEBUG]   timeStamp: ",
        "[DEBUG]   totalPackage: ",
        "[DEBUG]   type: ",
        "[ INFO] Waiting for socket available....",
        "[ INFO] Socket is being used...",
        "[ INFO] - Sending ",
        "[ INFO] Connected successful to ",
        "[ INFO] Found the file '",
        "[ INFO] The ",
        "[ INFO] Received data",
        "[ INFO] Read ",
        "[ INFO] Data",
        "[ INFO] Package total size: ",
        "[FATAL] Time out",
        "[FATAL] Can not parse header",
        "[FATAL] Exception: ",
        "[FATAL] Failed to connect to ",
        "[FATAL] Nothing listens on the ",
        "[FATAL] KDReply",
        "[ WARN] ",
    };
    for (const char *prefix : prefixes) {
        // A line shorter than the prefix just compares unequal, so no length check is needed
        // first.
        if (line.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    }
    // The number of bytes changes from request to request, so this line needs a pattern instead of
    // a prefix. It accepts "[ INFO] - 182 bytes sent" and also a negative count, and is anchored
    // at both ends so that longer lines stay visible.
    static const QRegularExpression sent(QStringLiteral("^\\[ INFO\\] - -?\\d+ bytes sent$"));
    return sent.match(QString::fromStdString(line)).hasMatch();
}

// Adds the cutting and joining of log lines to the shared fixture, whose `dm`, `model` and `sim`
// the tests below use.
class CommandLinesTest : public DataManagerTest
{
protected:
    // The lines a call writes, without their time stamps and the link's own.
    Lines linesOf(const std::function<void()> &call)
    {
        // Remembers the size of the log so that only what is appended during the call is split.
        // Lines that other threads write in that time are picked up too.
        const int start = logBytes().size();
        call();
        Lines lines;
        for (const QByteArray &raw : logBytes().mid(start).split('\n')) {
            // Log lines end in "\r\n"; splitting at '\n' leaves the '\r', which would spoil the
            // comparison.
            const QByteArray text = raw.trimmed();
            // Everything before the first '[' is the time stamp. A piece without a '[', such as
            // the empty one after the last line end, is skipped.
            const int tag = text.indexOf('[');
            if (tag < 0)
                continue;
            const std::string line = text.mid(tag).toStdString();
            if (!isLinkLine(line))
                lines.push_back(line);
        }
        return lines;
    }

    // Takes `first` by value, so the row's own vectors stay as they are for the next test.
    static Lines joined(Lines first, const Lines &then)
    {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    }
};

// The service answers each command with a 200 that says no. The command must return false, write
// its refusal lines and send its request once, with no second try.
TEST_F(CommandLinesTest, Refused)
{
    importAll();
    for (const Command &c : commands()) {
        // The fault is tied to this row's request code and lasts for one request, so it is used up
        // before the next row runs.
        model->addFault(c.code, SimFault::False, 1);
        // Starts as true, so that a call which never set it would fail the check.
        bool result = true;
        const Lines lines = linesOf([&] { result = c.call(dm); });
        EXPECT_FALSE(result) << c.method;
        EXPECT_EQ(lines, joined(joined(c.before, c.written), c.refused)) << c.method;
        EXPECT_EQ(model->count(c.code), 1) << c.method;
        // Empties the model's list of requests, not the text log that linesOf() reads.
        model->clearLog();
    }
}

// The reply arrives but cannot be parsed, so the command ends as if none had come. By then the
// request has been written out, which is why `written` is expected here as well.
TEST_F(CommandLinesTest, NoReply)
{
    importAll();
    for (const Command &c : commands()) {
        model->addFault(c.code, SimFault::BadMagic, 1);
        bool result = true;
        const Lines lines = linesOf([&] { result = c.call(dm); });
        EXPECT_FALSE(result) << c.method;
        Lines lost;
        // Building a std::string makes this compare the text and not two pointers. These two
        // commands close with a FATAL line of their own instead of the common pair.
        if (c.method == std::string("requestDownloadUpdate"))
            lost = {"[FATAL] KDDataManager::requestDownloadUpdate OUT - [KDW-5597] Send "
                    "requestDownloadUpdate failed"};
        else if (c.method == std::string("requestLoadProfileHistory"))
            lost = {"[FATAL] KDDataManager::requestLoadProfileHistory failed - received 0 data."};
        else
            lost = {"[FATAL] Send data failed", out(c.method)};
        EXPECT_EQ(lines, joined(joined(c.before, c.written), lost)) << c.method;
        // A spoilt reply is not taken as the service hanging.
        KDSocketClient *client = KDSocketClient::getInstance();
        // The next row starts only when the client reports no hang, so that one row's spoilt reply
        // cannot change the lines of the next.
        ASSERT_TRUE(waitUntil([client] { return !client->isServiceHung(); }, 4000));
    }

    // The check for updates wants no reply: only a service that is gone fails it.
    KDSocketClient *client = KDSocketClient::getInstance();
    // The check must not start before the client has noticed the loss: a send on a connection
    // still taken as open could succeed.
    sim->stop();
    ASSERT_TRUE(waitUntil([client] { return !client->isConnected(); }));
    bool result = true;
    const Lines lines = linesOf([&] { result = dm->requestCheckUpdate(); });
    EXPECT_FALSE(result);
    EXPECT_EQ(lines, (Lines{"[TRACE] KDDataManager::requestCheckUpdate IN: [KDW-5597]",
                            "[FATAL] KDDataManager::requestCheckUpdate OUT - [KDW-5597] Send "
                            "requestCheckUpdate failed"}));
    // The client is one shared instance, so the service is brought back before the test ends.
    ASSERT_TRUE(sim->start());
    client->serviceSeen();
}

// While one thread waits for a slow reply, each other command must give up with the busy line and
// return false, without writing its request.
TEST_F(CommandLinesTest, BusySocket)
{
    importAll();
    // Another thread holds the socket for the whole test.
    kdsim::SimFaultRule slow;
    slow.code = KDRequestChangeEmail::Code;
    slow.mode = SimFault::Delay;
    // The holder keeps the socket for this long, so all the calls below have to finish within it.
    slow.delayMs = 1500;
    model->addFault(slow);
    // std::launch::async forces a real thread. The default policy may put the call off until
    // get(), and then nothing would hold the socket.
    auto holder
        = std::async(std::launch::async, [this] { return dm->changeEmail(u"autre@example.org"); });
    // The request being recorded by the service proves that the holder has the socket; only then
    // do the other commands start.
    ASSERT_TRUE(waitUntil([this] { return model->count(KDRequestChangeEmail::Code) == 1; }));
    {
        // Without this, every command would really sleep through its wait and the holder could
        // finish first. The block ends its effect before the holder is waited for.
        kdtest::SleepRecorder sleeps; // the polls of the wait, without their time
        for (const Command &c : commands()) {
            // The holder is already running this command, and the count at the end must show its
            // single request.
            if (c.code == KDRequestChangeEmail::Code)
                continue;
            bool result = true;
            const Lines lines = linesOf([&] { result = c.call(dm); });
            EXPECT_FALSE(result) << c.method;
            EXPECT_EQ(lines, joined(c.before, {"[FATAL] Socket is busy!!!", out(c.method)}))
                << c.method;
        }
        bool result = true;
        const Lines lines = linesOf([&] { result = dm->requestCheckUpdate(); });
        EXPECT_FALSE(result);
        EXPECT_EQ(lines,
                  (Lines{"[TRACE] KDDataManager::requestCheckUpdate IN: [KDW-5597]",
                         "[FATAL] Socket is busy!!!",
                         "[TRACE] KDDataManager::requestCheckUpdate OUT [KDW-5597] ----- result: "
                         "socket is busy"}));
    }
    // The holder's own command still succeeds: the failed attempts did not disturb the reply it
    // was waiting for.
    EXPECT_TRUE(holder.get());
    EXPECT_EQ(model->count(KDRequestChangeEmail::Code), 1);
}

} // namespace
