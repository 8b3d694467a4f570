// Imports that fill the cache from the service, and the conversions of a
// profile's configuration object into the cache's forms.
#include "KDDataManager.h"

#include "CXRParamList.h"
#include "CXRRestriction.h"
#include "KDLogLine.h"
#include "KDReplyConfigEntry.h"
#include "KDReplyUser.h"
#include "KDReplyUserIDList.h"
#include "KDReplyUserInfo.h"
#include "KDRequestConfigEntry.h"
#include "KDRequestUser.h"
#include "KDRequestUserIDList.h"
#include "KDRequestUserInfo.h"
#include "KdPlatform.h"

#include <chrono>
#include <set>

namespace {

// The same GUID is used for each restriction looked up here, and the number next to it picks the
// normal, AFNOR or personal one.
const char16_t *const kRestrictionGuid = u"d30cc34f-835b-455f-ac1b-63e7ca25bcd6";
constexpr int32_t kNormalRestriction = 1;
constexpr int32_t kAfnorRestriction = 3;
constexpr int32_t kPersonalRestriction = 4;
// 7 * 24 * 60 minutes, which is 336 half-hour slots.
constexpr uint32_t kWeekMinutes = 10080;
// 0 is never a profile and ids from 1000 on belong to something else.
constexpr int32_t kFirstProfileId = 1;
constexpr int32_t kLastProfileId = 999;

// Returns null when the profile has no such restriction, so callers have to test the result before
// passing it to findLists.
const CXRRestriction *findRestriction(const CXRProfile &profile, int32_t number)
{
    return profile.getRestriction(CXRResID(kRestrictionGuid, number), 1);
}

// The first block list and the first allow list of a restriction, chosen by
// their option bits; `ignored` are bits that rule a list out, READONLY
// included or not as the restriction needs.
struct ListPair
{
    // Either pointer stays null when no fitting list was found. The lists belong to the
    // restriction, so the pair must not be used after the profile it came from is gone.
    const CXRParamList *block = nullptr;
    const CXRParamList *allow = nullptr;
};

// Walks the lists in order and stops once it has one of each kind. Given a hidden block list,
// block list A, allow list B and block list C, with HIDDEN among the ignored bits, the result is A
// and B. The restriction must not be null.
ListPair findLists(const CXRRestriction *restriction, uint32_t ignored)
{
    ListPair found;
    for (size_t i = 0; i < restriction->listCount() && !(found.block && found.allow); ++i) {
        const CXRParamList *list = restriction->listAt(i);
        if (!list || (list->Options & ignored) != 0)
            continue;
        // A list without the WHITELIST bit counts as a block list, as there is no third kind here.
        if (list->Options & CXRParamList::WHITELIST) {
            if (!found.allow)
                found.allow = list;
        } else if (!found.block) {
            found.block = list;
        }
    }
    return found;
}

// A category id written as a decimal integer of 32 bits; false otherwise.
bool parseCategoryId(const std::u16string &text, int32_t &id)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (negative)
        i = 1;
    // Rejects empty text and a lone minus sign. Ten digits are enough for any 32-bit number and
    // cannot overflow the 64-bit sum below. Leading zeros count as digits, so eleven characters
    // fail even when the value is small.
    if (i >= text.size() || text.size() - i > 10)
        return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        value = value * 10 + (text[i] - u'0');
    }
    if (negative)
        value = -value;
    // Checked after the sign is applied, because the range is not symmetric: -2147483648 passes
    // and 2147483648 does not. On failure id keeps its former value.
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    id = int32_t(value);
    return true;
}

} // namespace

// A failed configuration import does not stop the user list from being read, but the result is
// true only when both succeeded. The report tells the caller which half failed.
bool KDDataManager::importData(ImportReport *report)
{
    KDLogLine::trace() << "KDDataManager::importData IN";
    const bool config = importConfig();
    if (!config)
        KDLogLine::trace() << "Import config failed!!!";
    const bool users = importUserIDList(report);
    // This must come after importUserIDList, which resets the whole report at its start and would
    // wipe a value set earlier.
    if (report)
        report->configRead = config;
    traceOut("importData");
    return config && users;
}

// The cache is written only after the reply has been decoded, so without a readable answer the
// settings read before remain in place.
bool KDDataManager::importConfig()
{
    static const char *const method = "importConfig";
    traceIn(method);
    KDRequestConfigEntry request;
    Exchange how;
    how.tries = 6;
    std::vector<char> bytes;
    if (send(method, request, 0, 0, &bytes, how) != Sent::Replied)
        return false;
    KDReplyConfigEntry reply;
    if (reply.fromByteArray(bytes.data(), uint32_t(bytes.size())) != 0)
        return false;
    transport.recordMessage(reply, 0, 0);
    cache.setQuestion(reply.getQuestion());
    cache.setAnswerHash(reply.getAnswerHash());
    cache.setAnswerHash256(reply.getAnswerHash256());
    cache.setAnswerSalt(reply.getAnswerSalt());
    cache.setEmail(reply.getEmail());
    cache.setAllowStatistic(reply.getAllowStatistic());
    traceOut(method);
    return true;
}

// Reads the list of ids, then fetches the profile record for each valid one. The report sorts the
// ids into read and unread. True requires that the list arrived and that no id was left unread, so
// a list without any valid id also counts as success.
bool KDDataManager::importUserIDList(ImportReport *report)
{
    // Stands in when the caller wants no report, so the code below can write to got without
    // testing for null.
    ImportReport ignored;
    ImportReport &got = report ? *report : ignored;
    // Clears what an earlier import left in the caller's report. It happens before the first
    // return, so a failed import does not show old results.
    got = ImportReport();
    if (!transport.waitForSocket()) {
        KDLogLine::fatal() << "Socket is busy!!!";
        return false;
    }
    KDRequestUserIDList request;
    transport.recordMessage(request, 0, 0);
    std::vector<char> bytes;
    const int received = transport.exchange(request, bytes, 4);
    if (received == 0)
        return false;
    KDReplyUserIDList reply;
    if (reply.fromByteArray(bytes.data(), uint32_t(received)) != 0)
        return false;
    transport.recordMessage(reply, 0, 0);
    const std::vector<int32_t> ids = reply.getIds();
    KDLogLine::info() << "User list ID: " << uint64_t(ids.size());
    {
        // The list and its counter change under one lock, so lastListedUserIds returns a pair that
        // belongs together. The ids are kept as received, before the range and duplicate checks
        // below.
        std::lock_guard<std::mutex> lock(listedMutex);
        listedIds = ids;
        ++listsRead;
    }
    got.listReceived = true;
    std::set<int32_t> seen;
    bool stopped = false;
    for (int32_t id : ids) {
        // The list comes from the peer: each request costs a wait, so only
        // profile ids are asked for (and logged), each once.
        if (id < kFirstProfileId || id > kLastProfileId || !seen.insert(id).second)
            continue;
        // After a stop the remaining ids are still walked and noted as unread, so the report
        // accounts for each valid id in the list.
        if (stopped) {
            got.unread.push_back(id);
            continue;
        }
        KDLogLine::info() << "- " << id;
        UserInfoImport outcome = UserInfoImport::Refused;
        // A quick failure gets one more try after 5 ms. A silent service does not, since that
        // would cost another full wait. The second call sets outcome afresh, so the checks below
        // judge the last try.
        if (!importUserInfo(id, &outcome) && outcome != UserInfoImport::NoReply) {
            kdwin::Sleep(5);
            importUserInfo(id, &outcome);
        }
        if (outcome == UserInfoImport::Imported) {
            got.read.push_back(id);
            continue;
        }
        got.unread.push_back(id);
        if (outcome == UserInfoImport::NoReply) {
            // A service that lets a request go unanswered would hold the walk
            // for its tries on every id; the next import asks again. A profile
            // refused, closed on or answered unreadably costs no such wait, and
            // the walk goes on with the next one.
            KDLogLine::warn() << "No reply for user " << id << "; user list import stopped";
            stopped = true;
        }
    }
    // A profile that could not be read leaves its entry as it was: the import
    // is not whole.
    return got.unread.empty();
}

// Returns a copy, so the caller can use it without the lock. The optional counter lets a caller
// notice that the list has been received again since its last call, even when the ids are the
// same.
std::vector<int32_t> KDDataManager::lastListedUserIds(uint64_t *read)
{
    std::lock_guard<std::mutex> lock(listedMutex);
    if (read)
        *read = listsRead;
    return listedIds;
}

bool KDDataManager::importUserInfo(int userId)
{
    return importUserInfo(userId, nullptr);
}

// Fetches one profile record and stores it in the cache. The outcome is optional and starts as
// Refused, which therefore covers a busy socket, a quick failure and an unreadable reply. Only a
// long silence changes it to NoReply, and only a stored record to Imported.
bool KDDataManager::importUserInfo(int userId, UserInfoImport *outcome)
{
    if (outcome)
        *outcome = UserInfoImport::Refused;
    KDRequestUserInfo request;
    request.setUserId(userId);
    transport.recordMessage(request, 0, 0);
    if (!transport.waitForSocket()) {
        KDLogLine::fatal() << "Socket is busy!!!";
        return false;
    }
    std::vector<char> bytes;
    // Only a service that stayed silent for a whole wait counts as giving no
    // reply; a refused connection or one closed at once fails fast.
    const auto started = std::chrono::steady_clock::now();
    const int received = transport.exchange(request, bytes, 4);
    if (received == 0) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        // The clock is a steady one, so a change of the system time during the exchange cannot
        // make a quick failure look like a long wait.
        if (outcome && waited.count() >= KDServiceTransport::receiveTimeoutMs())
            *outcome = UserInfoImport::NoReply;
        return false;
    }
    KDReplyUserInfo reply;
    if (reply.fromByteArray(bytes.data(), uint32_t(received)) != 0)
        return false;
    transport.recordMessage(reply, 0, 0);
    cache.setUserInfo(userId, reply.getUserInfo());
    if (outcome)
        *outcome = UserInfoImport::Imported;
    return true;
}

// Fetches the full configuration of one profile and lets the parse methods write it to the cache.
// False means that the profile did not arrive or could not be decoded. Once it has been decoded
// the result is true, even if a single part could not be parsed.
bool KDDataManager::importUser(int userId)
{
    static const char *const method = "importUser";
    traceIn(method);
    // A timer on a thread that is already inside this import's exchange would
    // wait for the import lock forever: it takes the busy road first.
    if (KDServiceTransport::isBusyOnThisThread())
        return waitOrGiveUp(method);
    // Held until the method returns, so the cache writes of two imports do not mix. The wait for
    // the socket comes after it, because the import that held the lock before may have been using
    // the socket.
    std::lock_guard<std::mutex> importLock(importUserMutex);
    if (!waitOrGiveUp(method))
        return false;
    KDRequestUser request;
    request.setUserId(userId);
    transport.recordMessage(request, 0, 0);
    std::vector<char> bytes;
    const int received = transport.exchange(request, bytes, 6, true);
    if (received == 0) {
        KDLogLine::fatal() << "Send data failed";
        traceOut(method);
        return false;
    }
    KDReplyUser reply;
    if (reply.fromByteArray(bytes.data(), uint32_t(received)) != 0) {
        KDLogLine::fatal() << "Receive user failed!!!";
        traceOut(method);
        return false;
    }
    transport.recordMessage(reply, 0, 0);
    KDLogLine::debug() << "Parsing data ...";
    KDUserInfo info;
    // The record itself is not used further; the lookup only tests that the profile is still
    // cached. If it is not, the reply is dropped and this counts as success.
    if (!cache.findUserInfo(userId, info)) {
        traceOut(method);
        return true;
    }
    // Kept in a local variable because the parse methods work with pointers to lists inside the
    // profile, which must outlive them.
    const CXRProfile profile = reply.getProfile();
    struct Step
    {
        const char *name;
        bool (KDDataManager::*parse)(int, const CXRProfile &);
    };
    static const Step steps[] = {
        {"Parsing personal list", &KDDataManager::parsePersonalList},
        {"Parsing category list", &KDDataManager::parseCategoryList},
        {"Parsing planning data", &KDDataManager::parsePlanningData},
        {"Parsing quota data", &KDDataManager::parseQuotaData},
        {"Parsing safe search", &KDDataManager::parseSafeSearch},
    };
    // A step that fails is logged and the next one still runs, so a profile without a personal
    // list still gets its planning and quota.
    for (const Step &step : steps) {
        const bool ok = (this->*step.parse)(userId, profile);
        KDLogLine::debug() << step.name << (ok ? " ... OK" : " FAILED!!!");
    }
    traceOut(method);
    return true;
}

// Addresses go to the cache as the profile spells them, without unifyURL. That is why
// modifyPersonalList looks for an exact match before it unifies an address to be removed. The
// result is false only if the personal restriction is missing; an absent block or allow list is
// merely logged.
bool KDDataManager::parsePersonalList(int userId, const CXRProfile &profile)
{
    static const char *const method = "parsePersonalList";
    traceIn(method);
    const CXRRestriction *restriction = findRestriction(profile, kPersonalRestriction);
    if (!restriction) {
        KDLogLine::fatal() << " Can't find restriction";
        traceOut(method);
        return false;
    }
    const ListPair lists = findLists(restriction, CXRParamList::READONLY | CXRParamList::HIDDEN);
    if (lists.block) {
        KDLogLine::info() << uint64_t(lists.block->size()) << " URLs in black list:";
        for (const CXRParam &param : *lists.block) {
            KDLogLine::info() << "- " << param.Start;
            cache.addPersonalListItem(userId, param.Start, 0);
        }
    } else {
        KDLogLine::debug() << "No URLs in black list";
    }
    if (lists.allow) {
        KDLogLine::info() << uint64_t(lists.allow->size()) << " URLs in white list:";
        for (const CXRParam &param : *lists.allow) {
            KDLogLine::debug() << "- " << param.Start;
            cache.addPersonalListItem(userId, param.Start, 1);
        }
    } else {
        KDLogLine::debug() << "No URLs in white list";
    }
    traceOut(method);
    return true;
}

// Either restriction may be missing: its lists then stay null and are skipped below, and the
// result is still true.
bool KDDataManager::parseCategoryList(int userId, const CXRProfile &profile)
{
    KDLogLine::trace() << "KDDataManager::parseCategoryList IN";
    ListPair normal;
    ListPair afnor;
    if (const CXRRestriction *restriction = findRestriction(profile, kNormalRestriction))
        normal = findLists(restriction, CXRParamList::READONLY | CXRParamList::HIDDEN);
    else
        KDLogLine::debug() << "Can't find normal restriction";
    if (const CXRRestriction *restriction = findRestriction(profile, kAfnorRestriction))
        afnor = findLists(restriction, CXRParamList::HIDDEN);
    else
        KDLogLine::debug() << "Can't find AFNOR restriction";

    // Entries from AFNOR lists are stored as disabled and normal ones as not disabled. The order
    // counts for an id found in several lists: the normal passes come last, so theirs is the final
    // write.
    const struct
    {
        const CXRParamList *list;
        uint8_t isAllow;
        uint8_t isDisabled;
    } passes[] = {
        {afnor.block, 0, 1},
        {afnor.allow, 1, 1},
        {normal.block, 0, 0},
        {normal.allow, 1, 0},
    };
    for (const auto &pass : passes) {
        if (!pass.list)
            continue;
        for (const CXRParam &param : *pass.list) {
            int32_t id = 0;
            if (!parseCategoryId(param.Start, id)) {
                // One bad entry must not cost the profile its other categories.
                KDLogLine::warn() << "Category id is not a number, skipped: " << param.Start;
                continue;
            }
            cache.addCategory(userId, KD::CategoryID(id), pass.isAllow, pass.isDisabled);
        }
    }
    traceOut("parseCategoryList");
    return true;
}

// Turns the runs of minutes in the profile into a table of 336 half-hour slots. The table starts
// from the default week, so slots that no run reaches keep that default.
bool KDDataManager::parsePlanningData(int userId, const CXRProfile &profile)
{
    KDLogLine::trace() << "KDDataManager::parsePlanningData IN";
    uint8_t table[KDUserData::PlanningSize];
    KDUserData::initPlanning(table);
    const CXRPlanning planning = profile.getPlanning();
    uint32_t minute = 0;
    while (minute < kWeekMinutes) {
        uint8_t value = 0;
        uint8_t next = 0;
        const uint32_t run = planning.getRunLength(minute, &value, &next);
        if (run == 0) {
            // A planning that does not advance would hold this thread forever.
            KDLogLine::warn() << "Planning run of 0 minutes at minute " << minute
                              << "; the rest of the week stays allowed";
            break;
        }
        // A run of 90 minutes from minute 480 gives first = 16 and count = 3, which sets slots 16,
        // 17 and 18.
        const uint64_t first = minute / 30;
        const uint64_t count = run / 30;
        // The second condition keeps a run that extends past the end of the week from writing
        // outside the table.
        for (uint64_t i = first; i < first + count && i < KDUserData::PlanningSize; ++i)
            table[i] = value != 0 ? 1 : 0;
        // Added in 64 bits, because a huge run would wrap in 32: 30 + 4294967295 would come out as
        // 29 and send the loop back. Capping at the length of the week ends the loop.
        minute = uint32_t(std::min<uint64_t>(uint64_t(minute) + run, kWeekMinutes));
    }
    KDLogLine::info() << "Planning data: ";
    for (int day = 0; day < 7; ++day) {
        std::string row;
        for (int half = 0; half < 48; ++half)
            row += table[day * 48 + half] ? '1' : '0';
        KDLogLine::info() << "  " << KD::dayName(day) << " " << row;
    }
    cache.setPlanning(userId, table);
    traceOut("parsePlanningData");
    return true;
}

// The profile holds minutes per day starting with Sunday, while the cache takes whole hours
// starting with Monday, so both the unit and the order are converted here.
bool KDDataManager::parseQuotaData(int userId, const CXRProfile &profile)
{
    KDLogLine::trace() << "KDDataManager::parseQuotaData IN";
    const int32_t minutes[7] = {
        profile.getQuotaSunday(),    profile.getQuotaMonday(),   profile.getQuotaTuesday(),
        profile.getQuotaWednesday(), profile.getQuotaThursday(), profile.getQuotaFriday(),
        profile.getQuotaSaturday(),
    };
    static const char *const names[7] = {
        "sunday quota: ",   "monday quota: ", "tuesday quota: ",  "wednesday quota: ",
        "thursday quota: ", "friday quota: ", "saturday quota: ",
    };
    uint8_t hours[7]; // Sunday first here
    for (int day = 0; day < 7; ++day) {
        // The division drops the remainder: 150 minutes become 2 hours.
        hours[day] = uint8_t(minutes[day] / 60);
        KDLogLine::info() << names[day] << int(hours[day]);
    }
    // Moves Sunday from the front to the end, which is the order modifyQuota also uses for the
    // cache.
    const uint8_t mondayFirst[7]
        = {hours[1], hours[2], hours[3], hours[4], hours[5], hours[6], hours[0]};
    cache.setQuota(userId, mondayFirst);
    traceOut("parseQuotaData");
    return true;
}

bool KDDataManager::parseSafeSearch(int userId, const CXRProfile &profile)
{
    KDLogLine::trace() << "KDDataManager::parseSafeSearch IN";
    KDLogLine::trace() << "profile.safeSearch():" << profile.safeSearch();
    cache.setSafeSearch(userId, profile.safeSearch());
    traceOut("parseSafeSearch");
    return true;
}
