// Commands that change the service's configuration and, once the service
// agreed, the cache.
#include "KDDataManager.h"

#include "CHash.h"
#include "CUCryptText.h"
#include "CXRUser.h"
#include "KDLogLine.h"
#include "KDReplyAddUser.h"
#include "KDReplyAnswer.h"
#include "KDReplyLoadProfileHistory.h"
#include "KDReplyTrueFalse.h"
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
#include "KDRequestCheckUpdate.h"
#include "KDRequestDeleteUser.h"
#include "KDRequestDownloadUpdate.h"
#include "KDRequestEnableUser.h"
#include "KDRequestLoadProfileHistory.h"
#include "KDRequestModifyPlanning.h"
#include "KDRequestModifyQuota.h"
#include "KDRequestSetSafeSearch.h"
#include "KDRequestValidatePassword.h"
#include "KdProcess.h"
#include "KdToken.h"

#include <QChar>

#include <algorithm>

namespace {

// Exclusive bound on the id a new profile may get: 999 is accepted, 1000 is not. The comparison
// casts the id to uint32_t, so -1 becomes 4294967295 and is turned away by the same test.
constexpr uint32_t kFirstRejectedId = 1000;

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// A reply of type 200 whose result byte is 0: the service said no. Replies
// of other types (the one the command expects) do not count as a refusal.
bool isRefusal(const std::vector<char> &bytes)
{
    // Both conditions matter: the bytes must decode as a true/false reply and its result must be
    // 0. Bytes that do not decode give false here, which leaves the caller to read them as the
    // reply type it expected.
    KDReplyTrueFalse reply;
    return reply.fromByteArray(bytes.data(), uint32_t(bytes.size())) == 0 && !reply.getResult();
}

// Calls `send(from, to)` for the slices of [0, n) of at most `maxItems`, in
// order, until one fails; once with an empty slice when n is 0.
template<typename Send>
bool inSlices(size_t n, size_t maxItems, Send send)
{
    // With n = 250 and maxItems = 100 the calls are [0, 100), [100, 200) and [200, 250). maxItems
    // must be above 0, or start would stay where it is and the loop would not end for a non-empty
    // range.
    size_t start = 0;
    do {
        const size_t end = std::min(n, start + maxItems);
        // Stopping here does not undo the slices sent before, so a false result can still mean
        // that the first part was accepted and applied.
        if (!send(start, end))
            return false;
        start = end;
    } while (start < n);
    return true;
}

} // namespace

// Sends the request and decodes the bytes into the reply type the caller passed in. Lost means
// there was no reply to decode, No means the bytes did not decode as that type, and Yes means only
// that they did. What the reply says is left to the caller, as in ask and addNewUser.
KDDataManager::Answer KDDataManager::exchange(const char *method, KDSocketStructure &request,
                                              int userId, uint8_t level, KDSocketStructure &reply,
                                              const Exchange &how)
{
    std::vector<char> bytes;
    if (send(method, request, userId, level, &bytes, how) != Sent::Replied)
        return Answer::Lost;
    const bool decoded = reply.fromByteArray(bytes.data(), uint32_t(bytes.size())) == 0;
    // The reply is recorded before the decode result is returned, so one that failed to decode is
    // recorded too, unless the caller switched recording off.
    if (how.recordReply)
        transport.recordMessage(reply, userId, level);
    return decoded ? Answer::Yes : Answer::No;
}

// Narrows the Yes of exchange to a reply whose result is set. An explicit refusal and a reply that
// cannot be decoded both come back as No, so callers cannot tell them apart, while Lost passes
// through unchanged.
KDDataManager::Answer KDDataManager::ask(const char *method, KDSocketStructure &request, int userId,
                                         uint8_t level, const Exchange &how)
{
    KDReplyTrueFalse reply;
    const Answer read = exchange(method, request, userId, level, reply, how);
    if (read == Answer::Yes && !reply.getResult())
        return Answer::No;
    return read;
}

// Common path of the commands answered by a plain true/false. The cache change belongs in agreed,
// which runs only after the service said yes, so a refused or unanswered request leaves the cache
// as it was. On Lost neither callback runs and nothing is traced here. Both callbacks return
// nothing, so a failure inside agreed does not alter the true that is returned.
bool KDDataManager::command(const char *method, KDSocketStructure &request, int userId,
                            uint8_t level, const std::function<void()> &refused,
                            const std::function<void()> &agreed, const Exchange &how)
{
    switch (ask(method, request, userId, level, how)) {
    case Answer::Lost:
        return false;
    case Answer::No:
        refused();
        traceOut(method);
        return false;
    case Answer::Yes:
        break;
    }
    agreed();
    // A command split into several requests clears outAfterYes on all but the last one, so that a
    // single OUT is traced for the whole command. A refusal traces OUT regardless, because it ends
    // the command.
    if (how.outAfterYes)
        traceOut(method);
    return true;
}

// Wraps two log texts and an optional follow-up into the callbacks of the overload above. The
// success text is logged before follow runs, and an empty follow is skipped. The lambda may
// capture by reference because the callbacks are run before this call returns.
bool KDDataManager::command(const char *method, KDSocketStructure &request, int userId,
                            uint8_t level, const char *refusedText, const char *agreedText,
                            const std::function<void()> &follow, const Exchange &how)
{
    return command(
        method, request, userId, level, [refusedText] { KDLogLine::info() << refusedText; },
        [&] {
            KDLogLine::info() << agreedText;
            if (follow)
                follow();
        },
        how);
}

// ---- profile commands ------------------------------------------------------

bool KDDataManager::addNewUser(int &userId, KDNewUserInfo info)
{
    // userId works in both directions: on entry it is the user in whose name the request is sent,
    // and on success it is overwritten with the id the service assigned. On each failure path it
    // keeps its old value.
    static const char *const method = "addNewUser";
    KDRequestAddUser request;
    request.setName(info.name);
    request.setPassword(info.password);
    request.setRid(info.rid);
    request.setLevel(info.level);
    request.setQuotas(info.quota);
    request.setPlanning(info.planning);
    KDReplyAddUser reply;
    // This goes through exchange and not command because the answer is a KDReplyAddUser, which
    // carries the new id as well as the ok flag.
    const Answer read = exchange(method, request, userId, cachedLevel(userId), reply);
    if (read == Answer::Lost)
        return false;
    // Read before the reply is known to be good, so the value must not be used until the check
    // below has passed.
    const int32_t newId = reply.getUserId();
    // Ids from 1000 on (and negative ones, read unsigned) are not profiles.
    if (read == Answer::No || !reply.getOk() || uint32_t(newId) >= kFirstRejectedId) {
        KDLogLine::info() << "Failed to add new user";
        traceOut(method);
        return false;
    }
    KDLogLine::info() << "Add new user successfully";
    KDLogLine::info() << "- User ID: " << newId;
    userId = newId;
    // The cache gets the same name, level, rid, quota and planning as the request carried, filed
    // under the id from the reply and not under the one the caller passed in.
    cache.addUser(newId, info.name, info.level, uint32_t(info.rid));
    cache.setQuota(newId, info.quota);
    cache.setPlanning(newId, info.planning);
    traceOut(method);
    return true;
}

// The level sent along with the request is the one cached before the change, since cachedLevel is
// evaluated before the service is asked.
bool KDDataManager::changeLevel(int userId, KD::UserLevel level)
{
    static const char *const method = "changeLevel";
    traceIn(method);
    KDRequestChangeLevel request;
    request.setUserId(userId);
    request.setLevel(level);
    return command(method, request, userId, cachedLevel(userId), "Failed to change level user",
                   "Change level of user successfully", [&] {
                       // A level change also resets the categories to the defaults of the new
                       // level, in the cache only. No category request is sent for them from here.
                       cache.setLevel(userId, level);
                       cache.setDefaultCategories(userId, level);
                   });
}

// Marks a user as the logged one, with three ways out that need no request: the cache already has
// the user as logged, the caller wants a local change only, or the user's record carries the
// logged flag. Only the remaining case asks the service, and the cache is then marked after its
// yes.
bool KDDataManager::changeLoggedUser(int userId, bool localOnly)
{
    static const char *const method = "changeLoggedUser";
    if (cache.isLogged(userId))
        return true;
    // The local path does not look the user up first, so here a caller gets true without the
    // existence check that the service path makes.
    if (localOnly) {
        cache.setLogged(userId);
        return true;
    }
    traceIn(method);
    // This local copy supplies the level for the request and the name for both log texts, so the
    // callbacks need no second look into the cache.
    KDUserInfo info;
    if (!cache.findUserInfo(userId, info)) {
        KDLogLine::fatal() << "Request user does not exist. User ID = " << userId;
        traceOut(method);
        return false;
    }
    // This flag sits in the user's record and is tested apart from cache.isLogged. The method
    // reports success and leaves the cache unchanged.
    if (info.flags & KDUserInfo::FlagLogged) {
        KDLogLine::warn() << "User is already logged. User ID = " << userId;
        traceOut(method);
        return true;
    }
    KDRequestChangeLoggedUser request;
    request.setUserId(userId);
    return command(
        method, request, userId, uint8_t(info.level),
        [&] { KDLogLine::fatal() << "Failed to log into " << userId << ". " << info.getName(); },
        [&] {
            KDLogLine::info() << "Successfully log into " << userId << ". " << info.getName();
            cache.setLogged(userId);
        });
}

// True means that the service accepted the new password. The import that follows runs inside the
// agreed callback and its result is dropped, so a failed read-back does not turn the answer into
// false.
bool KDDataManager::changePassword(int userId, const std::u16string &newPassword)
{
    static const char *const method = "changePassword";
    traceIn(method);
    KDRequestChangePassword request;
    request.setUserId(userId);
    // The request has a field for the old password, and it is sent empty because this method is
    // not given one.
    request.setOldPassword(std::u16string());
    request.setPassword(newPassword);
    return command(method, request, userId, cachedLevel(userId),
                   "Failed to change password of user", "Change password of user successfully",
                   [&] {
                       // The cache is not edited: the service's hashes are read back instead.
                       if (userId != 0)
                           importData();
                       else
                           importConfig();
                   });
}

// The cached name is replaced only after the service agreed, and with exactly the text that was
// sent.
bool KDDataManager::changeUserName(int userId, const std::u16string &name)
{
    static const char *const method = "changeUserName";
    traceIn(method);
    KDRequestChangeUserName request;
    request.setUserId(userId);
    request.setName(name);
    KDLogLine::info() << "Sending change-username request...";
    KDLogLine::info() << "- UserID: " << userId;
    KDLogLine::info() << "- Username: " << name;
    return command(method, request, userId, cachedLevel(userId),
                   "Failed to change username of user", "Change username of user successfully",
                   [&] { cache.setUserName(userId, name); });
}

// Decides in one of two ways: a record with a Sha256 hash is checked locally with its own salt,
// and any other kind is sent to the service. User 0 stands for the parent. False can mean a wrong
// password, an id that is not in the cache, or no reply from the service.
bool KDDataManager::checkUserPassword(int userId, const std::u16string &password)
{
    static const char *const method = "checkUserPassword";
    traceIn(method);
    std::u16string name;
    KDUserInfo info;
    if (userId != 0) {
        if (!cache.findUserInfo(userId, info)) {
            KDLogLine::debug() << "No user found with ID = " << userId;
            traceOut(method);
            return false;
        }
        name = info.getName();
        if (info.level == KD::LevelChild && password.empty()) {
            KDLogLine::debug() << "Child 3+ user without password" << userId;
            traceOut(method);
            return true;
        }
    } else {
        // Without a cached parent the record stays empty, its kind is not
        // the local one, and the service (which knows the parent) decides.
        const KDUserEntry admin = cache.getAdminUser();
        if (admin.first != 0)
            info = admin.second.info;
    }

    bool result;
    // For Sha256 the answer comes without any request, so it works while the service cannot be
    // reached.
    if (info.passwordType == CXRUser::Sha256) {
        result = CXRUser::checkPassword(password, info.passwordType, info.getPasswordHash(),
                                        info.passwordSalt);
    } else {
        KDRequestValidatePassword request;
        // For user 0 the name was not filled in above, so the request goes out with an empty one.
        request.setName(name);
        request.setPassword(password);
        const Answer answer = ask(method, request, userId, uint8_t(info.level));
        // Without a reply nothing is known about the password, so the method leaves before the log
        // lines below could call it wrong.
        if (answer == Answer::Lost)
            return false;
        // No also covers a reply that could not be decoded, and it is logged as a wrong password
        // like a real refusal.
        result = answer == Answer::Yes;
    }

    if (userId == 0)
        KDLogLine::info() << (result ? "User entered correct admin password"
                                     : "User entered wrong admin password");
    else
        KDLogLine::info() << (result ? "User entered correct password for "
                                     : "User entered wrong password for ")
                          << userId << ". " << name;
    traceOut(method);
    return result;
}

bool KDDataManager::checkAdminPassword(const std::u16string &password)
{
    return checkUserPassword(0, password);
}

// With localOnly the entry is dropped from the cache and the service is not told. Otherwise the
// entry goes only after the service agreed, and the level for the request is read while the entry
// is still there.
bool KDDataManager::deleteUser(int userId, bool localOnly)
{
    static const char *const method = "deleteUser";
    traceIn(method);
    KDLogLine::info() << "Request delete user (userID = " << userId << ")";
    if (localOnly) {
        cache.deleteUser(userId);
        traceOut(method);
        return true;
    }
    KDRequestDeleteUser request;
    request.setUserId(userId);
    return command(method, request, userId, cachedLevel(userId), "Failed to delete user",
                   "Delete user successfully", [&] { cache.deleteUser(userId); });
}

// The request carries the enabled state while the cache keeps the disabled one, hence the negation
// when the cache is updated.
bool KDDataManager::enableUser(int userId, bool enable)
{
    static const char *const method = "enableUser";
    traceIn(method);
    KDRequestEnableUser request;
    request.setUserId(userId);
    request.setEnabled(enable ? 1 : 0);
    return command(method, request, userId, cachedLevel(userId),
                   enable ? "Failed to enable user" : "Failed to disable user",
                   enable ? "Enable user successfully" : "Disable user successfully",
                   [&] { cache.setDisabled(userId, !enable); });
}

// Returns in rid the last part of the SID of the account this process runs under, for example "18"
// for S-1-5-18. If the token cannot be opened the result is false and rid is left untouched. An
// SID without a dash, an empty one included, gives true with an empty rid.
bool KDDataManager::checkCurrentLoggedOnWindowsAccount(std::u16string &rid)
{
    KDLogLine::trace() << "KDDataManager::checkCurrentLoggedOnWindowsAccount IN";
    // Threads here never impersonate another account, so the thread token
    // that Windows would try first is always the process's own.
    kdwin::HANDLE token = nullptr;
    if (!kdwin::OpenProcessToken(kdwin::GetCurrentProcess(), kdwin::TOKEN_QUERY, &token))
        return false;
    const std::u16string sid = getTokenUserSid(token);
    // Cleared first so that a value from the caller does not survive when no rid can be cut out of
    // the SID.
    rid.clear();
    const size_t dash = sid.rfind(u'-');
    if (dash != std::u16string::npos && dash > 0)
        rid = sid.substr(dash + 1);
    KDLogLine::trace() << "Current windows account ID:" << sid << ":" << rid;
    // The handle from OpenProcessToken belongs to this method. The only earlier return is the one
    // where no token was obtained, so a new return added in between would have to close it as
    // well.
    kdwin::CloseHandle(token);
    return true;
}

// ---- filter setting commands -----------------------------------------------

bool KDDataManager::modifyCategory(int userId, const std::vector<KD::CategoryID> &ids,
                                   const std::vector<bool> &allowed, bool localOnly)
{
    static const char *const method = "modifyCategory";
    // When the two vectors differ in length, the surplus entries of the longer one are ignored
    // instead of being read past the end of the shorter.
    const size_t n = std::min(ids.size(), allowed.size());
    // The local path writes straight to the cache, with no request and no trace. Each entry goes
    // in with 1 for allowed or 0 for blocked, and a last argument of 0.
    if (localOnly) {
        for (size_t i = 0; i < n; ++i)
            cache.addCategory(userId, ids[i], allowed[i] ? 1 : 0, 0);
        return true;
    }
    traceIn(method);
    KDLogLine::debug() << "  userID: " << userId;
    for (size_t i = 0; i < n; ++i) {
        KDLogLine::debug() << "  categoryID: " << ids[i];
        KDLogLine::debug() << "  isAllow: " << boolText(allowed[i]);
    }
    // One request carries at most MaxItems pairs; more go in further
    // requests, and the cache follows each one the service accepted.
    return inSlices(n, KDRequestAllowCategory::MaxItems, [&](size_t start, size_t end) {
        KDRequestAllowCategory request;
        request.setUserId(userId);
        for (size_t i = start; i < end; ++i)
            request.addItem(ids[i], allowed[i]);
        Exchange how;
        // Only the slice that reaches n traces OUT after a yes. With no items at all, the single
        // empty slice has end == n == 0 and traces it too.
        how.outAfterYes = end == n;
        return command(
            method, request, userId, cachedLevel(userId), "Failed to modify category",
            "Modify category successfully",
            [&] {
                // Runs after this slice was accepted and touches only its own items, so when a
                // later slice fails the cache still agrees with what the service has taken.
                for (size_t i = start; i < end; ++i) {
                    // A failed cache write is logged, but the command still reports success
                    // because the service has already made the change.
                    if (!cache.addCategory(userId, ids[i], allowed[i] ? 1 : 0, 0))
                        KDLogLine::fatal() << " - addCategory failed";
                }
            },
            how);
    });
}

bool KDDataManager::modifyPersonalList(int userId, const std::vector<std::u16string> &urls,
                                       std::vector<bool> allowed, std::vector<bool> add,
                                       bool localOnly)
{
    static const char *const method = "modifyPersonalList";
    // The shortest of the three vectors sets the number of items, so a length mismatch drops the
    // tail and no index runs out of range.
    const size_t n = std::min({urls.size(), allowed.size(), add.size()});
    // A removal of an address stored exactly as given goes as given: a stored
    // address that is not in the unified form could otherwise never be erased.
    const KDPersonalList stored = cache.getPersonalList(userId);
    // A copy is needed because the original spelling is looked up in the stored list, while the
    // unified one is what gets logged, sent and cached.
    std::vector<std::u16string> unified = urls;
    for (size_t i = 0; i < n; ++i) {
        // Additions are unified without exception, and so are removals with no exact match in the
        // list. If "ABC/" is stored in that form, removing "ABC/" keeps the spelling, whereas
        // unifying would turn it into "abc" and miss the entry.
        if (add[i] || !stored.count(urls[i]))
            unifyURL(unified[i]);
    }
    // Shared by the local path, which applies the whole range at once, and by the service path,
    // which applies one slice after each yes. It uses the unified spelling, so the cache and the
    // service are given the same text.
    auto applyToCache = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (add[i])
                cache.addPersonalListItem(userId, unified[i], allowed[i] ? 1 : 0);
            else
                cache.removePersonalListItem(userId, unified[i]);
        }
    };
    if (localOnly) {
        applyToCache(0, n);
        return true;
    }
    traceIn(method);
    KDLogLine::info() << "Request modify personal list";
    KDLogLine::debug() << "- userID: " << userId;
    for (size_t i = 0; i < n; ++i) {
        KDLogLine::debug() << "- url: " << unified[i];
        KDLogLine::debug() << "  isAllow: " << boolText(allowed[i]);
        KDLogLine::debug() << "  isAdd: " << boolText(add[i]);
    }
    return inSlices(n, KDRequestAddPersonalList::MaxItems, [&](size_t start, size_t end) {
        KDRequestAddPersonalList request;
        request.setUserId(userId);
        for (size_t i = start; i < end; ++i)
            request.addItem(unified[i], add[i], !allowed[i]);
        Exchange how;
        // As in modifyCategory, only the last slice traces OUT after a yes.
        how.outAfterYes = end == n;
        return command(
            method, request, userId, cachedLevel(userId), "Failed to modify personal list",
            "Modify personal list successfully", [&] { applyToCache(start, end); }, how);
    });
}

// planning must point to 336 bytes, 7 days of 48 half hours, one day after the other: half hour 10
// of day 2 is byte 2 * 48 + 10 = 106. The buffer has to stay valid for the whole call, because it
// is read again for the cache after the service has answered.
bool KDDataManager::modifyPlanning(int userId, const uint8_t *planning)
{
    static const char *const method = "modifyPlanning";
    traceIn(method);
    KDLogLine::debug() << "  userID: " << userId;
    for (int day = 0; day < 7; ++day) {
        std::string row = "  ";
        // Each byte is logged as 1 when it is not zero, so the log does not show other values as
        // they are.
        for (int half = 0; half < 48; ++half)
            row += planning[day * 48 + half] ? '1' : '0';
        KDLogLine::debug() << row;
    }
    KDRequestModifyPlanning request;
    request.setUserId(userId);
    request.setPlanning(planning);
    return command(method, request, userId, cachedLevel(userId), "Failed to modify planning",
                   "Modify planning successfully", [&] { cache.setPlanning(userId, planning); });
}

// quota must hold seven bytes with Monday first and Sunday last, the order in which parseQuotaData
// fills the cache. The same array is read again after the reply, so it must outlive the exchange.
bool KDDataManager::modifyQuota(int userId, const uint8_t *quota)
{
    static const char *const method = "modifyQuota";
    traceIn(method);
    KDRequestModifyQuota request;
    request.setUserId(userId);
    request.setMonday(quota[0]);
    request.setTuesday(quota[1]);
    request.setWednesday(quota[2]);
    request.setThursday(quota[3]);
    request.setFriday(quota[4]);
    request.setSaturday(quota[5]);
    request.setSunday(quota[6]);
    return command(method, request, userId, cachedLevel(userId), "Failed to modify quota",
                   "Modify quota successfully", [&] { cache.setQuota(userId, quota); });
}

// Only state 1 is logged as enabling, and every other value is logged as disabling. The request
// and the cache receive the number unchanged.
bool KDDataManager::updateSafeSearchState(int userId, int state)
{
    static const char *const method = "updateSafeSearchState";
    traceIn(method);
    KDRequestSetSafeSearch request;
    request.setUserId(userId);
    request.setState(state);
    return command(method, request, userId, cachedLevel(userId),
                   state == 1 ? "Failed to enable safeSearch" : "Failed to disable safeSearch",
                   state == 1 ? "Enable safeSearch successfully"
                              : "Disable safeSearch successfully",
                   [&] { cache.setSafeSearch(userId, state); });
}

// Brings an address to the form used for comparing and storing, in place. The order of the steps
// matters: blanks go first, then the tail after a mark, then closing slashes, then case, and last
// the scheme. The result is true for any input, including text that ends up empty.
bool KDDataManager::unifyURL(std::u16string &url)
{
    KDLogLine::trace() << "KDDataManager::unifyURL IN";
    KDLogLine::info() << "Unifying URL...";
    KDLogLine::info() << "- Before: " << url;
    static const std::u16string blanks = u" \t\f\v\n\r";
    // Trailing blanks are cut first. Text made up only of blanks is emptied here, and the erase of
    // leading blanks that follows is harmless on an empty string.
    const size_t last = url.find_last_not_of(blanks);
    if (last == std::u16string::npos)
        url.clear();
    else
        url.erase(last + 1);
    url.erase(0, url.find_first_not_of(blanks));
    // The search runs from the end, so the cut is made at the last of the three marks: "a?b=1&c=2"
    // becomes "a?b=1".
    const size_t cut = url.find_last_of(u"#?&");
    if (cut != std::u16string::npos)
        url.erase(cut);
    // This has to come after the cut, which can expose a slash: "a/?x" becomes "a/" and then "a".
    // Several closing slashes are all removed.
    while (!url.empty() && url.back() == u'/')
        url.pop_back();
    for (char16_t &c : url) {
        // Lowercasing works on single UTF-16 units. Halves of a surrogate pair are not characters
        // by themselves, so they are left alone.
        if (!QChar::isSurrogate(c))
            c = QChar::toLower(c);
    }
    static const std::u16string scheme = u"http://";
    // The scheme is compared in lower case, so this must follow the lowercasing. The loop removes
    // repeated prefixes as well, and an address starting with https is not matched.
    while (url.compare(0, scheme.size(), scheme) == 0)
        url.erase(0, scheme.size());
    KDLogLine::info() << "- After: " << url;
    KDLogLine::trace() << "KDDataManager::unifyURL OUT";
    return true;
}

// ---- parent account, update and history ------------------------------------

bool KDDataManager::sendForAnswer(const char *method, KDSocketStructure &request,
                                  const char *failText, KDReplyAnswer &reply)
{
    // Serves the commands answered by a KDReplyAnswer and sends them as user 0 with level 0. A
    // refusal is already logged and traced out here, so callers just return false. After true they
    // update the cache and trace OUT themselves.
    std::vector<char> bytes;
    if (send(method, request, 0, 0, &bytes) != Sent::Replied)
        return false;
    // A 200 saying no is a refusal and must not be taken for a change.
    if (isRefusal(bytes)) {
        // isRefusal gives only a yes or no, so the bytes are decoded a second time to have a
        // message to record.
        KDReplyTrueFalse refusal;
        refusal.fromByteArray(bytes.data(), uint32_t(bytes.size()));
        transport.recordMessage(refusal, 0, 0);
        KDLogLine::info() << failText;
        traceOut(method);
        return false;
    }
    reply.fromByteArray(bytes.data(), uint32_t(bytes.size()));
    transport.recordMessage(reply, 0, 0);
    return true;
}

bool KDDataManager::changeAllowStatistic(bool allow)
{
    static const char *const method = "changeAllowStatistic";
    traceIn(method);
    KDRequestChangeStatistic request;
    request.setAllowStatistic(allow ? 1 : 0);
    KDLogLine::info() << "- allowStatistic: " << boolText(allow);
    // The content of the 207 does not matter here.
    KDReplyAnswer reply;
    if (!sendForAnswer(method, request, "Failed to change allow statistic", reply))
        return false;
    cache.setAllowStatistic(allow ? 1 : 0);
    traceOut(method);
    return true;
}

bool KDDataManager::changeEmail(const std::u16string &email)
{
    static const char *const method = "changeEmail";
    traceIn(method);
    KDRequestChangeEmail request;
    request.setEmail(email);
    return command(method, request, 0, 0, "Failed to change email", "Change email successfully",
                   [&] { cache.setEmail(email); });
}

// Only the question is cached from the arguments. The answer itself is not stored: both of its
// hashes are taken from the service's reply.
bool KDDataManager::changeQuestionAnswer(const std::u16string &question,
                                         const std::u16string &answer)
{
    static const char *const method = "changeQuestionAnswer";
    traceIn(method);
    KDRequestChangeQuestionAnswer request;
    request.setQuestion(question);
    request.setAnswer(answer);
    KDReplyAnswer reply;
    if (!sendForAnswer(method, request, "Failed to change question and answer", reply))
        return false;
    cache.setQuestion(question);
    cache.setAnswerHash(reply.getAnswerHash());
    cache.setAnswerHash256(reply.getAnswerHash256());
    traceOut(method);
    return true;
}

// Changes the cached hash only and sends nothing to the service. The password is hashed with
// SHA-256 and turned into hex text, and if any step fails the method returns with the old hash
// still in place. The type stored with it is the one that checkUserPassword checks locally.
void KDDataManager::updateAdminPasswordHash(const std::u16string &newPassword)
{
    cache.getAdminUser(); // writes "Can't get admin user" when there is none
    CHash hasher;
    if (hasher.Create(kdwin::CALG_SHA_256) < 0)
        return;
    CUBuffer data;
    data.AppendString(newPassword);
    CUBuffer digest;
    const kdwin::HRESULT hashed = hasher.Buffer(&data, digest);
    // The buffer holding the plain password is wiped before the hash result is tested, so it is
    // cleared on the failure path too.
    data.Wipe();
    if (hashed < 0)
        return;
    CUBuffer hexText;
    std::u16string hex;
    // Empty hex text counts as a failure, so it cannot replace a hash that is already stored.
    if (CUBinaryToHex(digest, hexText) < 0 || !hexText.ReadString(hex) || hex.empty())
        return;
    cache.setPasswordHash(hex, CXRUser::Sha256, 0);
}

// Passes no buffer for a reply and accepts Written as success. True therefore means that the
// request went out, and says nothing about whether an update exists.
bool KDDataManager::requestCheckUpdate()
{
    static const char *const method = "requestCheckUpdate";
    KDLogLine::trace() << "KDDataManager::requestCheckUpdate IN: [KDW-5597]";
    KDRequestCheckUpdate request;
    Exchange how;
    how.busyOut = " OUT [KDW-5597] ----- result: socket is busy";
    how.noReply = " OUT - [KDW-5597] Send requestCheckUpdate failed";
    if (send(method, request, 0, 0, nullptr, how) != Sent::Written)
        return false;
    traceOut(method);
    return true;
}

// The yes or no of the service is the whole result here: no follow-up is passed, so the cache is
// not touched, and the reply is left out of the recorded messages.
bool KDDataManager::requestDownloadUpdate()
{
    static const char *const method = "requestDownloadUpdate";
    traceIn(method);
    KDRequestDownloadUpdate request;
    Exchange how;
    how.noReply = " OUT - [KDW-5597] Send requestDownloadUpdate failed";
    how.recordReply = false;
    return command(
        method, request, 0, 0, "Failed to receive request download result from service!!!",
        "[KDW-5570] Receive request download result from service successfully!", nullptr, how);
}

// Replaces profileHistory only once a reply has been decoded. If there is no reply, or it cannot
// be read, the history loaded before stays available.
bool KDDataManager::requestLoadProfileHistory(int userId)
{
    static const char *const method = "requestLoadProfileHistory";
    traceIn(method);
    KDRequestLoadProfileHistory request;
    request.setUserId(uint32_t(userId));
    Exchange how;
    how.noReply = " failed - received 0 data.";
    std::vector<char> bytes;
    if (send(method, request, 0, 0, &bytes, how) != Sent::Replied)
        return false;
    KDReplyLoadProfileHistory reply;
    const int code = reply.fromByteArray(bytes.data(), uint32_t(bytes.size()));
    if (code != 0) {
        KDLogLine::fatal() << "KDDataManager::requestLoadProfileHistory"
                           << " FAIL: fromByteArray error code: " << code;
        return false;
    }
    // Filled as a local object and then moved, so the member is replaced in a single step.
    KDProfileHistory loaded;
    reply.getProfileHistory(loaded);
    profileHistory = std::move(loaded);
    traceOut(method);
    return true;
}

bool KDDataManager::setServiceStatus(bool, int)
{
    return true;
}
