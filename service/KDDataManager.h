// The one object through which every screen reaches the filtering service
// and the interface's cached copy of its data. It owns the cache and the
// traffic recorder; requests go through the process-wide KDSocketClient.
#pragma once

#include "../platform/KdHandle.h"
#include "CXRProfile.h"
#include "KDCategoryRecord.h"
#include "KDClientData.h"
#include "KDCodeTables.h"
#include "KDMonitoring.h"
#include "KDNewUserInfo.h"
#include "KDProfileHistory.h"
#include "KDServiceTransport.h"
#include "KDUserInfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class KDSocketStructure;

class KDReplyAnswer;

// Where a data manager method's exchange is written down otherwise than
// most: the texts follow "KDDataManager::" and the method's name on one line.
struct KDExchangeForm
{
    int tries = 1;
    // The trace line's end after "Socket is busy!!!".
    const char *busyOut = " OUT";
    // A fatal line written in place of "Send data failed" and the OUT line.
    const char *noReply = nullptr;
    // Whether the reply goes to the traffic recorder.
    bool recordReply = true;
    // Whether the OUT line follows a Yes (a call that sends in several
    // requests ends after its last).
    bool outAfterYes = true;
};

class KDDataManager
{
public:
    // Created on the first call, destroyed when the program exits.
    static KDDataManager *instance();

    virtual ~KDDataManager();
    KDDataManager(const KDDataManager &) = delete;
    KDDataManager &operator=(const KDDataManager &) = delete;

    KD::Monitoring *getMonitoring();
    // True when the socket client is free, false when it stayed busy for the
    // whole wait of about one second.
    bool waitForSocket();

    // What one import read. `listReceived` is false when the service's user
    // list never came; otherwise `read` and `unread` split the profile ids it
    // named, in its order: an unread profile keeps its cached entry as it was.
    // `configRead` is set by importData only.
    struct ImportReport
    {
        bool configRead = false;
        bool listReceived = false;
        std::vector<int32_t> read;
        std::vector<int32_t> unread;
    };

    // Imports. A user-list import that could not read every listed profile
    // gives false; `report` tells a caller which profiles it did read.
    bool importData(ImportReport *report = nullptr);
    bool importConfig();
    bool importUserIDList(ImportReport *report = nullptr);
    bool importUserInfo(int userId);
    bool importUser(int userId);
    bool parsePersonalList(int userId, const CXRProfile &profile);
    bool parseCategoryList(int userId, const CXRProfile &profile);
    bool parsePlanningData(int userId, const CXRProfile &profile);
    bool parseQuotaData(int userId, const CXRProfile &profile);
    bool parseSafeSearch(int userId, const CXRProfile &profile);

    // Cache queries.
    bool getUserInfo(int userId, KDUserInfo &out);
    std::map<int, KDUserInfo> getUserInfoList();
    // See KDClientData::getUserListChangeCount.
    uint64_t getUserListChangeCount() const { return cache.getUserListChangeCount(); }
    bool getLoggedUser(KDUserEntry &out);
    bool getLoggedUserInfo(KDUserInfo &out);
    bool getDefaultUser(KDUserEntry &out);
    bool getDefaultUserID(int &userId);
    bool getOfflineUserID(int &userId);
    int getNumberOfNormalUsers();
    KDPersonalList getPersonalList(int userId);
    KDCategoryMap getCategoryList(int userId);
    // 336 bytes, Sunday 00:00 first.
    void getPlanning(int userId, uint8_t *planning);
    // 7 bytes, Monday first.
    void getQuota(int userId, uint8_t *quota);
    int32_t getSafeSearchValue(int userId);
    std::u16string getQuestion();
    std::u16string getAnswerHash();
    std::u16string getAnswerHash256();
    std::u16string getAnswerSalt();
    std::u16string getEmail();
    uint8_t getAllowStatistic();
    uint8_t getServiceStatusValue();
    KDProfileHistory getProfileHistory();

    // Queries that act.
    std::vector<KDCategoryGroupRecord> getAllCategory();
    bool getSafeSearch(int userId);
    bool getServiceStatus();
    std::u16string getTokenUserSid(kdwin::HANDLE token);
    int listAllWindowsAccountRID(std::vector<std::string> &rids);

    // Log-on selection.
    bool logIntoSuitableUser();

    // Profile commands.
    bool addNewUser(int &userId, KDNewUserInfo info);
    bool changeLevel(int userId, KD::UserLevel level);
    bool changeLoggedUser(int userId, bool localOnly);
    bool changePassword(int userId, const std::u16string &newPassword);
    bool changeUserName(int userId, const std::u16string &name);
    bool checkUserPassword(int userId, const std::u16string &password);
    bool checkAdminPassword(const std::u16string &password);
    bool deleteUser(int userId, bool localOnly);
    bool enableUser(int userId, bool enable);
    bool checkCurrentLoggedOnWindowsAccount(std::u16string &rid);

    // Filter setting commands. Only the first n items count, n being the
    // length of the shortest sequence.
    bool modifyCategory(int userId, const std::vector<KD::CategoryID> &ids,
                        const std::vector<bool> &allowed, bool localOnly);
    bool modifyPersonalList(int userId, const std::vector<std::u16string> &urls,
                            std::vector<bool> allowed, std::vector<bool> add, bool localOnly);
    // 336 bytes, Sunday 00:00 first.
    bool modifyPlanning(int userId, const uint8_t *planning);
    // 7 bytes, hours, Monday first.
    bool modifyQuota(int userId, const uint8_t *quota);
    bool updateSafeSearchState(int userId, int state);
    bool unifyURL(std::u16string &url);

    // Parent account, update and history commands.
    bool changeAllowStatistic(bool allow);
    bool changeEmail(const std::u16string &email);
    bool changeQuestionAnswer(const std::u16string &question, const std::u16string &answer);
    void updateAdminPasswordHash(const std::u16string &newPassword);
    bool requestCheckUpdate();
    bool requestDownloadUpdate();
    bool requestLoadProfileHistory(int userId);
    bool setServiceStatus(bool on, int unused);

    // The ids of the last user list the service sent, and how many lists have
    // been read so far: after an outage the broadcasts that removed profiles
    // were missed, and only the list tells which cached entries are gone.
    std::vector<int32_t> lastListedUserIds(uint64_t *listsRead = nullptr);

    // The cache itself, for tests that need to arrange or inspect it.
    KDClientData &clientData() { return cache; }

    // Where the process user's RID text comes from (the account's SID by
    // default); tests put a reader of their own and get the previous one back.
    using RidReader = std::function<std::u16string()>;
    static RidReader setRidReader(RidReader reader);
    // "UI_" + the RID + ".bin"; "UI_unknown.bin" when the RID cannot be read.
    static std::string recorderFileName();

private:
    KDDataManager();

    // How importUserInfo ended: NoReply when no try brought a reply (the wait
    // ran out, or what came was no message), Refused for a busy socket or a
    // reply that is not the record.
    enum class UserInfoImport { Imported, Refused, NoReply };
    bool importUserInfo(int userId, UserInfoImport *outcome);

    // How a request ended before its reply was looked at: Written when no
    // reply was wanted and the request went out.
    enum class Sent { Busy, NoReply, Replied, Written };
    // How a command answered by true or false ended: Lost when no reply came
    // (the socket stayed busy or the exchange failed).
    enum class Answer { Lost, No, Yes };

    using Exchange = KDExchangeForm;

    // Every IN and OUT line of a method that talks to the service is written
    // here, never by the transport: TRACE "KDDataManager::" + method + " IN"
    // (or " OUT").
    static void traceIn(const char *method);
    static void traceOut(const char *method);
    // The wait; on a busy socket writes "Socket is busy!!!" and the method's
    // OUT line.
    bool waitOrGiveUp(const char *method, const char *busyOut = " OUT");
    // The request recorded with the user id and level, the wait, then one
    // exchange; without `reply`, the request is only written. When it gives
    // no reply the method's lines are written ("Socket is busy!!!" or "Send
    // data failed", then its OUT line).
    Sent send(const char *method, KDSocketStructure &request, int userId, uint8_t level,
              std::vector<char> *reply, const Exchange &how = {});
    // send(), then the reply read into `reply` and recorded (also when it
    // does not read): Yes when it read, No when not, Lost when none came.
    Answer exchange(const char *method, KDSocketStructure &request, int userId, uint8_t level,
                    KDSocketStructure &reply, const Exchange &how = {});
    // A command answered by true or false; a reply that does not read is No.
    Answer ask(const char *method, KDSocketStructure &request, int userId, uint8_t level,
               const Exchange &how = {});
    // A command from its send to the method's OUT line: on No `refused`
    // writes its line, on Yes `agreed` writes its line and follows in the
    // cache; the OUT line comes last.
    bool command(const char *method, KDSocketStructure &request, int userId, uint8_t level,
                 const std::function<void()> &refused, const std::function<void()> &agreed,
                 const Exchange &how = {});
    // The same with an INFO line for each answer: `refusedText` on No,
    // `agreedText` on Yes before `follow` (when given) changes the cache.
    bool command(const char *method, KDSocketStructure &request, int userId, uint8_t level,
                 const char *refusedText, const char *agreedText,
                 const std::function<void()> &follow, const Exchange &how = {});
    // A command answered by a 207: recorded, sent once; a 200 saying no is
    // recorded, logged with `failText` and gives false.
    bool sendForAnswer(const char *method, KDSocketStructure &request, const char *failText,
                       KDReplyAnswer &reply);
    uint8_t cachedLevel(int userId);

    KDClientData cache;
    KDProfileHistory profileHistory;
    KD::Monitoring recorder;
    KDServiceTransport transport{recorder};
    std::mutex importUserMutex;
    std::mutex listedMutex; // guards listedIds and listsRead
    std::vector<int32_t> listedIds;
    uint64_t listsRead = 0;
};
