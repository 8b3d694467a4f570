/*
 * Holds the client's copy of the service's state in memory: settings, the service status and, per
 * user id, the info, categories, personal list, planning and quota. Getters return copies made
 * under a shared lock, and setters change the data under an exclusive one, so no reference into
 * the map leaves the class. Setters for one user mostly refuse an unknown id instead of creating
 * it; setUserInfo and addUser create entries. Changes to user info also call userListChanged,
 * while changes to categories, lists and tables do not.
 */
#include "KDClientData.h"

#include "KDLogLine.h"
#include "KDTextConversion.h"

#include <QDebug>
#include <QString>

#include <algorithm>
#include <vector>

namespace {

// Names are cut to one unit less than KDUserInfo::NameUnits before they are stored.
constexpr size_t kMaxNameUnits = KDUserInfo::NameUnits - 1;

// The values are in the order isAllow, isDisabled, as addCategory fills them.
const KDCategoryState kLocked{0, 1};
const KDCategoryState kOpen{1, 0};

} // namespace

// A new entry has both tables filled, so they are readable before any setPlanning or setQuota.
KDUserData::KDUserData()
{
    initPlanning(planning);
    initQuota(quota);
}

// Static, so that getPlanning can fill a caller's buffer with the same defaults when the user is
// unknown. The table must have room for PlanningSize bytes.
void KDUserData::initPlanning(uint8_t *table)
{
    std::fill(table, table + PlanningSize, uint8_t(1));
}

void KDUserData::initQuota(uint8_t *table)
{
    std::fill(table, table + QuotaSize, uint8_t(24));
}

// Builds the starting category map for a level. LevelTeenager, for example, gets six entries: 103,
// 111, 112 and 113 locked, 104 and 105 explicitly open. Ids that are not listed get no entry, and
// a level without a case gives an empty map.
KDCategoryMap KDUserData::getDefaultCategories(int level)
{
    std::vector<int> locked;
    std::vector<int> open;
    switch (level) {
    case KD::LevelChild:
        locked = {100, 101, 102, 103, 104, 105, 106, 107, 111, 112, 113, 114};
        break;
    case KD::LevelPreTeenager:
        locked = {100, 103, 104, 105, 111, 112, 113, 114};
        break;
    case KD::LevelTeenager:
        locked = {103, 111, 112, 113};
        open = {104, 105};
        break;
    case KD::LevelChild6Years:
        locked = {100, 101, 102, 103, 104, 105, 111, 112, 113, 114};
        break;
    default:
        break;
    }
    KDCategoryMap map;
    for (int id : locked)
        map[KD::CategoryID(id)] = kLocked;
    for (int id : open)
        map[KD::CategoryID(id)] = kOpen;
    return map;
}

// Holds the shared lock for the guard's scope. A getter's return value is built before the guard
// is destroyed, so the copy is still made under the lock. The guard keeps a reference, so the lock
// must outlive it.
KDClientData::ReadLock::ReadLock(KDReadWriteLock &l) : lock(l)
{
    lock.lockShared();
}

KDClientData::ReadLock::~ReadLock()
{
    lock.unlockShared();
}

// The exclusive counterpart, released on early returns as well. Methods here do not call another
// locking method while they hold a guard; keep it so, as nesting could deadlock.
KDClientData::WriteLock::WriteLock(KDReadWriteLock &l) : lock(l)
{
    lock.lock();
}

KDClientData::WriteLock::~WriteLock()
{
    lock.unlock();
}

KDClientData::KDClientData() = default;

// Users, settings and status are reset under one hold of the lock, so no getter runs between the
// steps.
void KDClientData::clear()
{
    WriteLock guard(rwLock);
    users.clear();
    userListChanged();
    config = KDConfigEntry();
    serviceStatus = 0;
}

// ---- shared side -----------------------------------------------------------

std::u16string KDClientData::getQuestion() const
{
    ReadLock guard(rwLock);
    return config.question;
}

std::u16string KDClientData::getAnswerHash() const
{
    ReadLock guard(rwLock);
    return config.answerHash;
}

std::u16string KDClientData::getAnswerHash256() const
{
    ReadLock guard(rwLock);
    return config.answerHash256;
}

std::u16string KDClientData::getAnswerSalt() const
{
    ReadLock guard(rwLock);
    return config.answerSalt;
}

std::u16string KDClientData::getEmail() const
{
    ReadLock guard(rwLock);
    return config.email;
}

uint8_t KDClientData::getAllowStatistic() const
{
    ReadLock guard(rwLock);
    return config.allowStatistic;
}

uint8_t KDClientData::getServiceStatus() const
{
    ReadLock guard(rwLock);
    return serviceStatus;
}

// An unknown id gives a default KDUserInfo, which the caller cannot tell from a stored one;
// findUserInfo reports the difference.
KDUserInfo KDClientData::getUserInfo(int userId) const
{
    ReadLock guard(rwLock);
    auto it = users.find(userId);
    return it == users.end() ? KDUserInfo() : it->second.info;
}

// When the id is unknown, out keeps its old value.
bool KDClientData::findUserInfo(int userId, KDUserInfo &out) const
{
    ReadLock guard(rwLock);
    auto it = users.find(userId);
    if (it == users.end())
        return false;
    out = it->second.info;
    return true;
}

// Reads an atomic without taking rwLock, so a caller can poll for changes without waiting for a
// writer and copy the list only when the count differs from the one it remembers.
uint64_t KDClientData::getUserListChangeCount() const
{
    return userListChanges.load(std::memory_order_acquire);
}

// Copies just the info part of each user; categories, lists and tables are left out.
std::map<int, KDUserInfo> KDClientData::getUserInfoList() const
{
    ReadLock guard(rwLock);
    std::map<int, KDUserInfo> list;
    for (const auto &entry : users)
        list.emplace_hint(list.end(), entry.first, entry.second.info);
    return list;
}

KDPersonalList KDClientData::getPersonalList(int userId) const
{
    ReadLock guard(rwLock);
    auto it = users.find(userId);
    return it == users.end() ? KDPersonalList() : it->second.personalList;
}

KDCategoryMap KDClientData::getCategoryList(int userId) const
{
    ReadLock guard(rwLock);
    auto it = users.find(userId);
    return it == users.end() ? KDCategoryMap() : it->second.categories;
}

// The caller owns out, which must hold PlanningSize bytes. It is filled in either case, with
// defaults for an unknown id.
void KDClientData::getPlanning(int userId, uint8_t *out) const
{
    ReadLock guard(rwLock);
    auto it = users.find(userId);
    if (it == users.end())
        KDUserData::initPlanning(out);
    else
        std::copy(it->second.planning, it->second.planning + KDUserData::PlanningSize, out);
}

void KDClientData::getQuota(int userId, uint8_t *out) const
{
    ReadLock guard(rwLock);
    auto it = users.find(userId);
    if (it == users.end())
        KDUserData::initQuota(out);
    else
        std::copy(it->second.quota, it->second.quota + KDUserData::QuotaSize, out);
}

int32_t KDClientData::getSafeSearch(int userId) const
{
    ReadLock guard(rwLock);
    auto it = users.find(userId);
    // The default is taken from a fresh KDUserData, so it is defined in one place.
    return it == users.end() ? KDUserData().safeSearch : it->second.safeSearch;
}

// Tests the logged flag alone; getLoggedUser is stricter and passes over offline, disabled and
// special users.
bool KDClientData::isLogged(int userId) const
{
    ReadLock guard(rwLock);
    auto it = users.find(userId);
    return it != users.end() && (it->second.info.flags & KDUserInfo::FlagLogged) != 0;
}

int KDClientData::getNumberOfNormalUsers() const
{
    ReadLock guard(rwLock);
    return int(std::count_if(users.begin(), users.end(), [](const auto &entry) {
        // A user counts as normal when none of the mask's bits is set; one such bit is enough to
        // leave the user out.
        return (entry.second.info.flags & KDUserInfo::NotNormalMask) == 0;
    }));
}

// Returns a copy of the first matching entry in the map's order, or id 0 with default data when
// nothing matches. match is a plain function pointer and cannot capture, so arg carries the flag
// or rid to look for. It runs under the shared lock and must not call back into this class.
KDUserEntry KDClientData::findFirst(bool (*match)(const KDUserInfo &, uint32_t), uint32_t arg) const
{
    ReadLock guard(rwLock);
    for (const auto &entry : users) {
        if (match(entry.second.info, arg))
            return entry;
    }
    return KDUserEntry(0, KDUserData());
}

namespace {

bool hasFlag(const KDUserInfo &info, uint32_t flag)
{
    return (info.flags & flag) != 0;
}

// The unnamed parameter is there to fit findFirst's signature. A user with both the logged and the
// disabled flag does not match.
bool isLoggedIn(const KDUserInfo &info, uint32_t)
{
    const uint16_t excluded
        = KDUserInfo::FlagOffline | KDUserInfo::FlagDisabled | KDUserInfo::FlagSpecial;
    return (info.flags & KDUserInfo::FlagLogged) != 0 && (info.flags & excluded) == 0;
}

bool hasRid(const KDUserInfo &info, uint32_t rid)
{
    return info.rid == rid;
}

} // namespace

// This and the next lookups take no lock themselves, because findFirst does.
KDUserEntry KDClientData::getDefaultUser() const
{
    return findFirst(hasFlag, KDUserInfo::FlagDefault);
}

KDUserEntry KDClientData::getAdminUser() const
{
    KDUserEntry found = findFirst(hasFlag, KDUserInfo::FlagParent);
    // Id 0 is how findFirst reports no match, so a real user must not be stored under 0.
    if (found.first == 0)
        KDLogLine::fatal() << "Can't get admin user";
    return found;
}

KDUserEntry KDClientData::getOfflineUser() const
{
    return findFirst(hasFlag, KDUserInfo::FlagOffline);
}

KDUserEntry KDClientData::getLoggedUser() const
{
    return findFirst(isLoggedIn, 0);
}

// An rid of 0 matches the first user stored without one, since addUser keeps 0 for those.
KDUserEntry KDClientData::getUserByRID(uint32_t rid) const
{
    return findFirst(hasRid, rid);
}

// ---- exclusive side --------------------------------------------------------

bool KDClientData::setQuestion(const std::u16string &text)
{
    WriteLock guard(rwLock);
    config.question = text;
    return true;
}

bool KDClientData::setAnswerHash(const std::u16string &text)
{
    WriteLock guard(rwLock);
    config.answerHash = text;
    return true;
}

bool KDClientData::setAnswerHash256(const std::u16string &text)
{
    WriteLock guard(rwLock);
    config.answerHash256 = text;
    return true;
}

bool KDClientData::setAnswerSalt(const std::u16string &text)
{
    WriteLock guard(rwLock);
    config.answerSalt = text;
    return true;
}

bool KDClientData::setEmail(const std::u16string &text)
{
    WriteLock guard(rwLock);
    config.email = text;
    return true;
}

bool KDClientData::setAllowStatistic(uint8_t value)
{
    WriteLock guard(rwLock);
    config.allowStatistic = value;
    return true;
}

bool KDClientData::setServiceStatus(uint8_t value)
{
    WriteLock guard(rwLock);
    serviceStatus = value;
    return true;
}

// Replaces the whole entry, not just the info: the personal list, planning, quota and safe search
// return to their defaults and the categories to those of info.level. Call it before the setters
// for these parts, or their values are lost.
bool KDClientData::setUserInfo(int userId, const KDUserInfo &info)
{
    KDUserData entry;
    entry.info = info;
    entry.categories = KDUserData::getDefaultCategories(info.level);
    // Taken after the new entry is built, which keeps the exclusive hold short.
    WriteLock guard(rwLock);
    users[userId] = std::move(entry);
    userListChanged();
    return true;
}

// Like setUserInfo, this overwrites an existing entry with the same id. The flags start from the
// defaults, and a nonzero rid also marks the user as bound.
bool KDClientData::addUser(int userId, const std::u16string &name, KD::UserLevel level,
                           uint32_t rid)
{
    KDUserData entry;
    entry.info.setName(name.substr(0, kMaxNameUnits));
    entry.info.level = level;
    entry.info.rid = rid;
    if (rid != 0)
        entry.info.flags |= KDUserInfo::FlagBound;
    entry.categories = KDUserData::getDefaultCategories(level);
    WriteLock guard(rwLock);
    users[userId] = std::move(entry);
    userListChanged();
    return true;
}

bool KDClientData::deleteUser(int userId)
{
    WriteLock guard(rwLock);
    // An unknown id leaves the map as it was, so no change is signalled.
    if (users.erase(userId) == 0)
        return false;
    userListChanged();
    return true;
}

bool KDClientData::setUserName(int userId, const std::u16string &name)
{
    WriteLock guard(rwLock);
    auto it = users.find(userId);
    if (it == users.end())
        return false;
    it->second.info.setName(name.substr(0, kMaxNameUnits));
    userListChanged();
    return true;
}

// Changes the level alone. The categories stay as they are until setDefaultCategories is called
// with the new level.
bool KDClientData::setLevel(int userId, KD::UserLevel level)
{
    WriteLock guard(rwLock);
    auto it = users.find(userId);
    if (it == users.end())
        return false;
    it->second.info.level = level;
    userListChanged();
    return true;
}

// Replaces the whole map, so categories set earlier through addCategory are dropped. The stored
// level is not touched.
bool KDClientData::setDefaultCategories(int userId, KD::UserLevel level)
{
    KDCategoryMap defaults = KDUserData::getDefaultCategories(level);
    WriteLock guard(rwLock);
    auto it = users.find(userId);
    if (it == users.end())
        return false;
    it->second.categories = std::move(defaults);
    return true;
}

bool KDClientData::addCategory(int userId, KD::CategoryID categoryId, uint8_t isAllow,
                               uint8_t isDisabled)
{
    WriteLock guard(rwLock);
    auto it = users.find(userId);
    if (it == users.end())
        return false;
    // Inserts the category or overwrites its earlier state, so the last call for an id wins.
    it->second.categories[categoryId] = KDCategoryState{isAllow, isDisabled};
    return true;
}

bool KDClientData::addPersonalListItem(int userId, const std::u16string &url, uint8_t allowed)
{
    WriteLock guard(rwLock);
    auto it = users.find(userId);
    if (it == users.end())
        return false;
    // The URL is the key exactly as given; adding the same text again just replaces its allowed
    // value.
    it->second.personalList[url] = allowed;
    return true;
}

// Returns true for a known user even when the URL was not in the list; false means the user is
// unknown.
bool KDClientData::removePersonalListItem(int userId, const std::u16string &url)
{
    WriteLock guard(rwLock);
    auto it = users.find(userId);
    if (it == users.end())
        return false;
    it->second.personalList.erase(url);
    return true;
}

// No length is passed, so planning must point to at least PlanningSize readable bytes; the data is
// copied and the caller keeps its buffer.
bool KDClientData::setPlanning(int userId, const uint8_t *planning)
{
    WriteLock guard(rwLock);
    auto it = users.find(userId);
    if (it == users.end())
        return false;
    std::copy(planning, planning + KDUserData::PlanningSize, it->second.planning);
    return true;
}

bool KDClientData::setQuota(int userId, const uint8_t *quota)
{
    WriteLock guard(rwLock);
    auto it = users.find(userId);
    if (it == users.end())
        return false;
    std::copy(quota, quota + KDUserData::QuotaSize, it->second.quota);
    return true;
}

// Returns nothing, so an unknown id is ignored without a sign to the caller.
void KDClientData::setSafeSearch(int userId, int32_t value)
{
    WriteLock guard(rwLock);
    auto it = users.find(userId);
    if (it != users.end())
        it->second.safeSearch = value;
}

bool KDClientData::setDisabled(int userId, bool disabled)
{
    WriteLock guard(rwLock);
    auto it = users.find(userId);
    if (it == users.end())
        return false;
    uint16_t &flags = it->second.info.flags;
    // Disabling also clears the logged flag, and enabling does not bring it back: a user with just
    // the logged flag ends with just the disabled flag, and with neither after being enabled
    // again. The casts narrow the int that the bit operations produce.
    if (disabled)
        flags = uint16_t((flags | KDUserInfo::FlagDisabled) & ~KDUserInfo::FlagLogged);
    else
        flags = uint16_t(flags & ~KDUserInfo::FlagDisabled);
    userListChanged();
    return true;
}

// Moves the logged flag to one user, so at most one user has it afterwards.
bool KDClientData::setLogged(int userId)
{
    KDLogLine::trace() << "KDClientData::setLogged"
                       << " IN";
    KDLogLine::debug() << "- UserID = " << userId;
    bool found;
    {
        WriteLock guard(rwLock);
        found = users.count(userId) != 0;
        // The id is checked before any flag is cleared, so an unknown id leaves the current login
        // alone; it also means that users[userId] below cannot create an entry.
        if (found) {
            for (auto &entry : users)
                entry.second.info.flags &= uint16_t(~KDUserInfo::FlagLogged);
            users[userId].info.flags |= KDUserInfo::FlagLogged;
            userListChanged();
        }
    }
    // Logged after the guard's block has ended, so log output does not delay other threads.
    if (!found)
        KDLogLine::warn() << "No user with input ID = " << userId;
    KDLogLine::trace() << "KDClientData::setLogged"
                       << " OUT";
    return found;
}

// Stores the hash for the first user with the parent flag, the same one getAdminUser finds, and
// stops there. Returns false when no user has that flag.
bool KDClientData::setPasswordHash(const std::u16string &hash, uint8_t passwordType, uint32_t salt)
{
    WriteLock guard(rwLock);
    // Ids only: names are the family's settings and stay off the debug output.
    qDebug() << "Print user list:";
    for (const auto &entry : users)
        qDebug() << "UserID: " << entry.first;
    for (auto &entry : users) {
        KDUserInfo &info = entry.second.info;
        if ((info.flags & KDUserInfo::FlagParent) == 0)
            continue;
        // Cut to one unit less than PasswordHashUnits, like the names.
        info.setPasswordHash(hash.substr(0, KDUserInfo::PasswordHashUnits - 1));
        info.passwordType = passwordType;
        // The salt is stored just for type 2; with another type the argument is ignored and the
        // stored salt stays.
        if (passwordType == 2)
            info.passwordSalt = salt;
        userListChanged();
        return true;
    }
    return false;
}
