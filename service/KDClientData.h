// The interface's copy of what the filtering service knows: every profile
// with its filter settings, and the parent account's configuration. It is
// read and written by the GUI thread and the home screen's worker thread at
// once, so one readers-writer lock guards all of it; every operation takes
// the lock for its own run only and hands out copies.
#pragma once

#include "KDCodeTables.h"
#include "KDReadWriteLock.h"
#include "KDUserInfo.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

struct KDCategoryState
{
    uint8_t isAllow = 1;    // 1 allowed, 0 blocked
    uint8_t isDisabled = 0; // 1 when the profile may not change it

    bool operator==(const KDCategoryState &other) const
    {
        return isAllow == other.isAllow && isDisabled == other.isDisabled;
    }
    bool operator!=(const KDCategoryState &other) const { return !(*this == other); }
};

using KDCategoryMap = std::map<KD::CategoryID, KDCategoryState>;
// Site address (unified form) to 1 allowed, 0 blocked.
using KDPersonalList = std::map<std::u16string, uint8_t>;

struct KDUserData
{
    static constexpr size_t PlanningSize = 336;
    static constexpr size_t QuotaSize = 7;

    KDUserInfo info;
    KDPersonalList personalList;
    KDCategoryMap categories;
    uint8_t planning[PlanningSize]; // half-hours from Sunday 00:00, 1 allowed
    uint8_t quota[QuotaSize];       // hours, Monday first, 24 unlimited
    // Off until an import or a query says otherwise.
    int32_t safeSearch = 0;

    KDUserData();

    static void initPlanning(uint8_t *planning);
    static void initQuota(uint8_t *quota);
    static KDCategoryMap getDefaultCategories(int level);
};

struct KDConfigEntry
{
    std::u16string question;
    std::u16string answerHash;
    std::u16string answerHash256;
    std::u16string answerSalt;
    std::u16string email;
    uint8_t allowStatistic = 1;
};

// A profile query's answer: the id (0 when nothing matched) and a copy.
using KDUserEntry = std::pair<int, KDUserData>;

class KDClientData
{
public:
    // Guards of the one cache lock; each releases on the thread that took it.
    class ReadLock
    {
    public:
        explicit ReadLock(KDReadWriteLock &lock);
        virtual ~ReadLock();
        ReadLock(const ReadLock &) = delete;
        ReadLock &operator=(const ReadLock &) = delete;

    private:
        KDReadWriteLock &lock;
    };

    class WriteLock
    {
    public:
        explicit WriteLock(KDReadWriteLock &lock);
        virtual ~WriteLock();
        WriteLock(const WriteLock &) = delete;
        WriteLock &operator=(const WriteLock &) = delete;

    private:
        KDReadWriteLock &lock;
    };

    KDClientData();
    KDClientData(const KDClientData &) = delete;
    KDClientData &operator=(const KDClientData &) = delete;

    // Shared side. Per-user reads of an id that is not cached give the
    // defaults of a new entry and never create one.
    std::u16string getQuestion() const;
    std::u16string getAnswerHash() const;
    std::u16string getAnswerHash256() const;
    std::u16string getAnswerSalt() const;
    std::u16string getEmail() const;
    uint8_t getAllowStatistic() const;
    uint8_t getServiceStatus() const;
    KDUserInfo getUserInfo(int userId) const;
    bool findUserInfo(int userId, KDUserInfo &out) const;
    std::map<int, KDUserInfo> getUserInfoList() const;
    // Grows with every change of what getUserInfoList returns (an entry added,
    // removed or replaced; a name, level, flag or password changed), so that
    // a watcher can tell the list unchanged without a copy or the lock. Read
    // it before the list: a change made in between shows at the next read.
    uint64_t getUserListChangeCount() const;
    KDPersonalList getPersonalList(int userId) const;
    KDCategoryMap getCategoryList(int userId) const;
    void getPlanning(int userId, uint8_t *out) const;
    void getQuota(int userId, uint8_t *out) const;
    int32_t getSafeSearch(int userId) const;
    bool isLogged(int userId) const;
    int getNumberOfNormalUsers() const;
    KDUserEntry getDefaultUser() const;
    KDUserEntry getAdminUser() const;
    KDUserEntry getOfflineUser() const;
    KDUserEntry getLoggedUser() const;
    KDUserEntry getUserByRID(uint32_t rid) const;

    // Exclusive side.
    bool setQuestion(const std::u16string &text);
    bool setAnswerHash(const std::u16string &text);
    bool setAnswerHash256(const std::u16string &text);
    bool setAnswerSalt(const std::u16string &text);
    bool setEmail(const std::u16string &text);
    bool setAllowStatistic(uint8_t value);
    bool setServiceStatus(uint8_t value);
    bool setUserInfo(int userId, const KDUserInfo &info);
    bool addUser(int userId, const std::u16string &name, KD::UserLevel level, uint32_t rid);
    bool deleteUser(int userId);
    bool setUserName(int userId, const std::u16string &name);
    bool setLevel(int userId, KD::UserLevel level);
    bool setDefaultCategories(int userId, KD::UserLevel level);
    bool addCategory(int userId, KD::CategoryID categoryId, uint8_t isAllow, uint8_t isDisabled);
    bool addPersonalListItem(int userId, const std::u16string &url, uint8_t allowed);
    bool removePersonalListItem(int userId, const std::u16string &url);
    bool setPlanning(int userId, const uint8_t *planning);
    bool setQuota(int userId, const uint8_t *quota);
    void setSafeSearch(int userId, int32_t value);
    bool setDisabled(int userId, bool disabled);
    bool setLogged(int userId);
    bool setPasswordHash(const std::u16string &hash, uint8_t passwordType, uint32_t salt);

    // Back to the state of a new cache; for tests that share the process's
    // one data manager.
    void clear();

private:
    KDUserEntry findFirst(bool (*match)(const KDUserInfo &, uint32_t), uint32_t arg) const;
    // Callers hold the write lock and changed the user list.
    void userListChanged() { userListChanges.fetch_add(1, std::memory_order_release); }

    std::map<int, KDUserData> users;
    KDConfigEntry config;
    uint8_t serviceStatus = 0;
    mutable KDReadWriteLock rwLock;
    std::atomic<uint64_t> userListChanges{0};
};
