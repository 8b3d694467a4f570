/*
 * Answers the interface's questions from the cache, talks to the filtering service when the cache
 * is not enough, and picks the profile to log into for the current Windows account. The cache
 * queries are thin: they send nothing and hand out copies, so changing a result does not change
 * the cache. Anything that talks to the service first waits for the socket, then exchanges bytes
 * through the transport, then parses the reply; requests and parsed replies also go to the traffic
 * recorder. The Windows account's RID, read through a replaceable reader, names the recorder's
 * file and drives the log-on selection.
 */
#include "KDDataManager.h"

#include "KDLocalAccounts.h"
#include "KDLogLine.h"
#include "KDReplyCategoryList.h"
#include "KDReplySafeSearch.h"
#include "KDRequestCategoryList.h"
#include "KDRequestSafeSearch.h"
#include "KDTextConversion.h"
#include "KDWinProcess.h"
#include "KdAccounts.h"
#include "KdPlatform.h"
#include "KdToken.h"

#include <QDebug>

#include <atomic>
#include <exception>
#include <mutex>

void KDDataManager::traceIn(const char *method)
{
    KDLogLine::trace() << "KDDataManager::" << method << " IN";
}

void KDDataManager::traceOut(const char *method)
{
    KDLogLine::trace() << "KDDataManager::" << method << " OUT";
}

// busyOut is written straight after the method's name, so it has to bring its own leading space,
// as the default " OUT" does. A caller that gets false must return without writing another OUT
// line, because this one has already been written.
bool KDDataManager::waitOrGiveUp(const char *method, const char *busyOut)
{
    if (transport.waitForSocket())
        return true;
    KDLogLine::fatal() << "Socket is busy!!!";
    KDLogLine::trace() << "KDDataManager::" << method << busyOut;
    return false;
}

KDDataManager::Sent KDDataManager::send(const char *method, KDSocketStructure &request, int userId,
                                        uint8_t level, std::vector<char> *reply,
                                        const Exchange &how)
{
    // Recorded before the wait, so a request that never leaves because the socket stayed busy
    // still shows in the recorder.
    transport.recordMessage(request, userId, level);
    if (!waitOrGiveUp(method, how.busyOut))
        return Sent::Busy;
    // The two calls report success differently: an exchange succeeds on any result other than 0,
    // while a write without reply succeeds only above 0. A null reply pointer selects the plain
    // write.
    const bool done = reply ? transport.exchange(request, *reply, how.tries) != 0
                            : transport.sendWithoutReply(request) > 0;
    if (done)
        return reply ? Sent::Replied : Sent::Written;
    // A noReply text replaces both the "Send data failed" line and the OUT line, so it has to
    // carry the end of the method's trace itself.
    if (how.noReply) {
        KDLogLine::fatal() << "KDDataManager::" << method << how.noReply;
    } else {
        KDLogLine::fatal() << "Send data failed";
        traceOut(method);
    }
    return Sent::NoReply;
}

KDDataManager *KDDataManager::instance()
{
    // A function-local static is built on the first call, and the language makes that safe when
    // two threads arrive together. The constructor therefore runs on whichever thread asks first.
    static KDDataManager manager;
    return &manager;
}

KDDataManager::KDDataManager()
{
    profileHistory.id = 0;
    // The name must be set before load, which has nothing else here to tell it which file to read.
    // The start time is recorded last, on top of what was loaded.
    recorder.setFileName(recorderFileName());
    recorder.load();
    recorder.recordStartTime();
}

KDDataManager::~KDDataManager() = default;

namespace {

std::mutex ridReaderMutex;
KDDataManager::RidReader ridReader = [] { return KD::WinHelper::getCurrentUserRid(); };

std::u16string readRid()
{
    KDDataManager::RidReader reader;
    {
        // Only the copy is made under the mutex. The reader runs after the lock is released, so a
        // slow reader blocks nobody and one that calls setRidReader does not deadlock.
        std::lock_guard<std::mutex> lock(ridReaderMutex);
        reader = ridReader;
    }
    return reader();
}

} // namespace

KDDataManager::RidReader KDDataManager::setRidReader(RidReader reader)
{
    std::lock_guard<std::mutex> lock(ridReaderMutex);
    // After the swap the parameter holds the previous reader, which is returned so that a test can
    // put it back. The constructor asks for the recorder's name only once, so a reader meant to
    // affect that name must be set before the first call of instance().
    std::swap(ridReader, reader);
    return reader;
}

std::string KDDataManager::recorderFileName()
{
    // The recorder must work even when the account cannot be read: a start-up
    // that throws here would take the whole interface down with it.
    try {
        const std::u16string rid = readRid();
        // An empty RID is treated like one that cannot be read and falls through to the shared
        // "UI_unknown.bin".
        if (!rid.empty())
            return "UI_" + KD::WinHelper::toUtf8(rid) + ".bin";
    } catch (const std::exception &error) {
        KDLogLine::fatal() << "KDDataManager - can't read the Windows account RID: "
                           << error.what();
    }
    return "UI_unknown.bin";
}

KD::Monitoring *KDDataManager::getMonitoring()
{
    return &recorder;
}

bool KDDataManager::waitForSocket()
{
    return transport.waitForSocket();
}

uint8_t KDDataManager::cachedLevel(int userId)
{
    // A user the cache does not hold is recorded with level 0 (undefined).
    KDUserInfo info;
    return getUserInfo(userId, info) ? uint8_t(info.level) : uint8_t(0);
}

// ---- cache queries ---------------------------------------------------------

bool KDDataManager::getUserInfo(int userId, KDUserInfo &out)
{
    return cache.findUserInfo(userId, out);
}

std::map<int, KDUserInfo> KDDataManager::getUserInfoList()
{
    return cache.getUserInfoList();
}

bool KDDataManager::getLoggedUser(KDUserEntry &out)
{
    // The output is overwritten even when nobody is logged in; its id is then 0. getLoggedUserInfo
    // differs: it leaves the caller's object untouched when it gives false.
    out = cache.getLoggedUser();
    KDLogLine::debug() << "userid- " << out.first;
    return out.first != 0;
}

bool KDDataManager::getLoggedUserInfo(KDUserInfo &out)
{
    const KDUserEntry logged = cache.getLoggedUser();
    if (logged.first == 0)
        return false;
    out = logged.second.info;
    return true;
}

bool KDDataManager::getDefaultUser(KDUserEntry &out)
{
    out = cache.getDefaultUser();
    return out.first != 0;
}

bool KDDataManager::getDefaultUserID(int &userId)
{
    const KDUserEntry found = cache.getDefaultUser();
    if (found.first == 0)
        return false;
    userId = found.first;
    return true;
}

bool KDDataManager::getOfflineUserID(int &userId)
{
    KDLogLine::debug() << "KDDataManager::getOfflineUserID ";
    // Unlike getDefaultUserID, this writes 0 into the caller's variable when there is no offline
    // user, so an earlier value does not survive a failure.
    userId = cache.getOfflineUser().first;
    return userId != 0;
}

int KDDataManager::getNumberOfNormalUsers()
{
    return cache.getNumberOfNormalUsers();
}

KDPersonalList KDDataManager::getPersonalList(int userId)
{
    return cache.getPersonalList(userId);
}

KDCategoryMap KDDataManager::getCategoryList(int userId)
{
    return cache.getCategoryList(userId);
}

void KDDataManager::getPlanning(int userId, uint8_t *planning)
{
    cache.getPlanning(userId, planning);
}

void KDDataManager::getQuota(int userId, uint8_t *quota)
{
    cache.getQuota(userId, quota);
}

int32_t KDDataManager::getSafeSearchValue(int userId)
{
    return cache.getSafeSearch(userId);
}

std::u16string KDDataManager::getQuestion()
{
    return cache.getQuestion();
}

std::u16string KDDataManager::getAnswerHash()
{
    return cache.getAnswerHash();
}

std::u16string KDDataManager::getAnswerHash256()
{
    return cache.getAnswerHash256();
}

std::u16string KDDataManager::getAnswerSalt()
{
    return cache.getAnswerSalt();
}

std::u16string KDDataManager::getEmail()
{
    return cache.getEmail();
}

uint8_t KDDataManager::getAllowStatistic()
{
    return cache.getAllowStatistic();
}

uint8_t KDDataManager::getServiceStatusValue()
{
    return cache.getServiceStatus();
}

KDProfileHistory KDDataManager::getProfileHistory()
{
    return profileHistory;
}

// ---- queries that act ------------------------------------------------------

std::vector<KDCategoryGroupRecord> KDDataManager::getAllCategory()
{
    static const char *const method = "getAllCategory";
    traceIn(method);
    if (!waitOrGiveUp(method))
        return {};
    KDRequestCategoryList request;
    transport.recordMessage(request, 0, 0);
    std::vector<char> bytes;
    const int received = transport.exchange(request, bytes, 4);
    if (received == 0) {
        KDLogLine::trace() << "KDDataManager::getAllCategory"
                           << " OUT - (0 == received)";
        return {};
    }
    KDReplyCategoryList reply;
    if (reply.fromByteArray(bytes.data(), uint32_t(received)) != 0)
        return {};
    transport.recordMessage(reply, 0, 0);
    traceOut(method);
    return reply.getCategoryGroups();
}

// Refreshes the cached value from the service, while getSafeSearchValue only reads the cache. The
// cache is written after the reply has parsed, so each failure path leaves the earlier value in
// place.
bool KDDataManager::getSafeSearch(int userId)
{
    static const char *const method = "getSafeSearch";
    traceIn(method);
    if (!waitOrGiveUp(method))
        return false;
    KDRequestSafeSearch request;
    request.setUserId(userId);
    transport.recordMessage(request, 0, 0);
    KDLogLine::debug() << "Sending request...";
    std::vector<char> bytes;
    const int received = transport.exchange(request, bytes, 6);
    KDLogLine::debug() << "Sending request... DONE";
    if (received == 0) {
        KDLogLine::fatal() << "Send data failed";
        traceOut(method);
        return false;
    }
    KDReplySafeSearch reply;
    if (reply.fromByteArray(bytes.data(), uint32_t(received)) != 0) {
        KDLogLine::fatal() << "Receive user failed!!!";
        return false;
    }
    transport.recordMessage(reply, 0, 0);
    KDLogLine::debug() << "SafeSearch:" << reply.getState();
    cache.setSafeSearch(userId, reply.getState());
    traceOut(method);
    return true;
}

// Sends no request: it stores 1 as the cached status and gives true. getServiceStatusValue reads
// that value back.
bool KDDataManager::getServiceStatus()
{
    KDLogLine::trace() << "KDDataManager::getServiceStatus IN";
    cache.setServiceStatus(1);
    return true;
}

std::u16string KDDataManager::getTokenUserSid(kdwin::HANDLE token)
{
    static const std::u16string unknown = u"Unknown";
    kdwin::DWORD needed = 0;
    // The first call passes no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER while
    // filling in the needed size; only another error ends the method here.
    if (!kdwin::GetTokenInformation(token, kdwin::TokenUser, nullptr, 0, &needed)
        && kdwin::GetLastError() != kdwin::ERROR_INSUFFICIENT_BUFFER)
        return unknown;
    if (needed == 0)
        return unknown;
    void *buffer = kdwin::LocalAlloc(kdwin::LPTR, needed);
    if (!buffer)
        return unknown;
    std::u16string text = unknown;
    if (kdwin::GetTokenInformation(token, kdwin::TokenUser, buffer, needed, &needed)) {
        kdwin::WCHAR *sidText = nullptr;
        // The SID pointer leads into the buffer just filled, so the buffer must stay allocated
        // until the conversion is done. The text is a separate allocation made by Windows and
        // needs its own LocalFree.
        if (kdwin::ConvertSidToStringSidW(static_cast<kdwin::TOKEN_USER *>(buffer)->User.Sid,
                                          &sidText)
            && sidText) {
            text = sidText;
            kdwin::LocalFree(sidText);
        }
    }
    kdwin::LocalFree(buffer);
    return text;
}

int KDDataManager::listAllWindowsAccountRID(std::vector<std::string> &rids)
{
    KDLogLine::trace() << "KDDataManager::listAllWindowsAccountRID"
                       << "IN";
    rids.clear();
    KD::forEachEnabledLocalAccount([&rids](const kdwin::NET_DISPLAY_USER &account) {
        rids.push_back(std::to_string(account.usri1_user_id));
    });

    qDebug("List windows account RID:");
    KDLogLine::trace() << "List windows account RID:";
    for (const std::string &rid : rids) {
        qDebug("RID:%s", rid.c_str());
        KDLogLine::trace() << "RID:" << rid;
    }
    KDLogLine::trace() << "KDDataManager::listAllWindowsAccountRID"
                       << "OUT";
    return int(rids.size());
}

// ---- log-on selection ------------------------------------------------------

namespace {

// The process user's RID as a number; false when it cannot be read or is not
// an unsigned 32-bit decimal number.
bool currentRid(uint32_t &rid)
{
    std::u16string text;
    try {
        text = readRid();
    } catch (const std::exception &) {
        return false;
    }
    // Ten digits are enough for the largest 32-bit value, 4294967295. The limit also keeps the
    // 64-bit sum below from overflowing, since ten digits reach 9999999999 at most.
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + uint64_t(c - u'0');
    }
    // Catches ten-digit numbers that are too large: "4294967296" passes the length and digit
    // checks but is refused here. The caller's rid is written only on success.
    if (value > 0xFFFFFFFFull)
        return false;
    rid = uint32_t(value);
    return true;
}

} // namespace

// Tries the candidates in order: the enabled profile bound to this Windows RID; then, if normal
// users exist, the current user or else the offline one; otherwise the default user. False covers
// both a failed change and the cases where the current log-on is deliberately left alone.
bool KDDataManager::logIntoSuitableUser()
{
    static const char *const method = "logIntoSuitableUser";
    traceIn(method);
    uint32_t rid = 0;
    if (!currentRid(rid)) {
        // The caller is the home screen's worker thread: answer, never throw.
        KDLogLine::fatal() << "Can't read the Windows account RID: no profile chosen";
        traceOut(method);
        return false;
    }

    const KDUserEntry bound = cache.getUserByRID(rid);
    const bool boundDisabled = (bound.second.info.flags & KDUserInfo::FlagDisabled) != 0;
    KDLogLine::debug() << "Associate windows user ID: " << bound.first;
    KDLogLine::debug() << "- Name: " << bound.second.info.getName();
    KDLogLine::debug() << "- Disable: " << boundDisabled;

    KDUserEntry logged;
    getLoggedUser(logged);
    KDLogLine::info() << "getLoggedUser: " << logged.first;

    // A bound profile that is disabled counts as no binding and falls through to the choices
    // below. With an enabled one, a logged user with id 1 is not replaced.
    if (bound.first != 0 && !boundDisabled) {
        if (logged.first == 1)
            return false;
        return changeLoggedUser(bound.first, false);
    }

    const int normalUsers = getNumberOfNormalUsers();
    KDLogLine::debug() << "Number of normal users: " << normalUsers;
    const uint16_t loggedFlags = logged.second.info.flags;
    if (normalUsers > 0) {
        KDLogLine::info() << "Default user: " << ((loggedFlags & KDUserInfo::FlagDefault) != 0);
        // The current user is kept only if none of the bits in 0x3d is set. The mask skips bit
        // 0x02: flags of 0x02 alone still pass, while 0x04 sends the selection on to the offline
        // user.
        if (logged.first != 0 && (loggedFlags & 0x3d) == 0) {
            KDLogLine::info() << "Gonna log into current user (ID = " << logged.first << ")";
            return changeLoggedUser(logged.first, false);
        }
        int offline = 0;
        if (getOfflineUserID(offline)) {
            KDLogLine::info() << "Gonna log into offline user (ID = " << offline << ")";
            return changeLoggedUser(offline, false);
        }
        KDLogLine::fatal() << "Can't find offline user";
        traceOut(method);
        return false;
    }

    // Reached only when there are no normal users. A logged parent stays logged in; otherwise the
    // default user is taken, if the cache has one.
    if (loggedFlags & KDUserInfo::FlagParent)
        return false;
    int defaultId = 0;
    if (getDefaultUserID(defaultId))
        return changeLoggedUser(defaultId, false);
    return false;
}
