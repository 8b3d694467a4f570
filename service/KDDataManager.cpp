#include "KDDataManager.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"

// Bodies arrive with the service link.

KDDataManager *KDDataManager::instance()
{
    static KDDataManager manager;
    return &manager;
}

KDDataManager::KDDataManager() {}
KDDataManager::~KDDataManager() {}

KD::Monitoring * KDDataManager::getMonitoring()
{
    return &recorder;
}

bool KDDataManager::waitForSocket()
{
    return false;
}

bool KDDataManager::importData()
{
    return false;
}

bool KDDataManager::importConfig()
{
    return false;
}

bool KDDataManager::importUserIDList()
{
    return false;
}

bool KDDataManager::importUserInfo(int userId)
{
    return false;
}

bool KDDataManager::importUser(int userId)
{
    return false;
}

bool KDDataManager::parsePersonalList(int userId, CXRProfile profile)
{
    return false;
}

bool KDDataManager::parseCategoryList(int userId, CXRProfile profile)
{
    return false;
}

bool KDDataManager::parsePlanningData(int userId, CXRProfile profile)
{
    return false;
}

bool KDDataManager::parseQuotaData(int userId, CXRProfile profile)
{
    return false;
}

bool KDDataManager::parseSafeSearch(int userId, CXRProfile profile)
{
    return false;
}

bool KDDataManager::getUserInfo(int userId, KDUserInfo &out)
{
    return false;
}

std::map<int, KDUserInfo> KDDataManager::getUserInfoList()
{
    return {};
}

bool KDDataManager::getLoggedUser(KDUserEntry &out)
{
    return false;
}

bool KDDataManager::getLoggedUserInfo(KDUserInfo &out)
{
    return false;
}

bool KDDataManager::getDefaultUser(KDUserEntry &out)
{
    return false;
}

bool KDDataManager::getDefaultUserID(int &userId)
{
    return false;
}

bool KDDataManager::getOfflineUserID(int &userId)
{
    return false;
}

int KDDataManager::getNumberOfNormalUsers()
{
    return 0;
}

KDPersonalList KDDataManager::getPersonalList(int userId)
{
    return {};
}

KDCategoryMap KDDataManager::getCategoryList(int userId)
{
    return {};
}

void KDDataManager::getPlanning(int userId, uint8_t *planning)
{
    
}

void KDDataManager::getQuota(int userId, uint8_t *quota)
{
    
}

int32_t KDDataManager::getSafeSearchValue(int userId)
{
    return 0;
}

std::u16string KDDataManager::getQuestion()
{
    return {};
}

std::u16string KDDataManager::getAnswerHash()
{
    return {};
}

std::u16string KDDataManager::getAnswerHash256()
{
    return {};
}

std::u16string KDDataManager::getAnswerSalt()
{
    return {};
}

std::u16string KDDataManager::getEmail()
{
    return {};
}

uint8_t KDDataManager::getAllowStatistic()
{
    return 0;
}

uint8_t KDDataManager::getServiceStatusValue()
{
    return 0;
}

KDProfileHistory KDDataManager::getProfileHistory()
{
    return {};
}

std::vector<KDCategoryGroupRecord> KDDataManager::getAllCategory()
{
    return {};
}

bool KDDataManager::getSafeSearch(int userId)
{
    return false;
}

bool KDDataManager::getServiceStatus()
{
    return false;
}

std::u16string KDDataManager::getTokenUserSid(kdwin::HANDLE token)
{
    return {};
}

int KDDataManager::listAllWindowsAccountRID(std::vector<std::string> &rids)
{
    return 0;
}

bool KDDataManager::logIntoSuitableUser()
{
    return false;
}

bool KDDataManager::addNewUser(int &userId, KDNewUserInfo info)
{
    return false;
}

bool KDDataManager::changeLevel(int userId, KD::UserLevel level)
{
    return false;
}

bool KDDataManager::changeLoggedUser(int userId, bool localOnly)
{
    return false;
}

bool KDDataManager::changePassword(int userId, const std::u16string &newPassword)
{
    return false;
}

bool KDDataManager::changeUserName(int userId, const std::u16string &name)
{
    return false;
}

bool KDDataManager::checkUserPassword(int userId, const std::u16string &password)
{
    return false;
}

bool KDDataManager::checkAdminPassword(const std::u16string &password)
{
    return false;
}

bool KDDataManager::deleteUser(int userId, bool localOnly)
{
    return false;
}

bool KDDataManager::enableUser(int userId, bool enable)
{
    return false;
}

bool KDDataManager::checkCurrentLoggedOnWindowsAccount(std::u16string &rid)
{
    return false;
}

bool KDDataManager::modifyCategory(int userId, const std::vector<KD::CategoryID> &ids, const std::vector<bool> &allowed, bool localOnly)
{
    return false;
}

bool KDDataManager::modifyPersonalList(int userId, const std::vector<std::u16string> &urls, std::vector<bool> allowed, std::vector<bool> add, bool localOnly)
{
    return false;
}

bool KDDataManager::modifyPlanning(int userId, const uint8_t *planning)
{
    return false;
}

bool KDDataManager::modifyQuota(int userId, const uint8_t *quota)
{
    return false;
}

bool KDDataManager::updateSafeSearchState(int userId, int state)
{
    return false;
}

bool KDDataManager::unifyURL(std::u16string &url)
{
    return false;
}

bool KDDataManager::changeAllowStatistic(bool allow)
{
    return false;
}

bool KDDataManager::changeEmail(const std::u16string &email)
{
    return false;
}

bool KDDataManager::changeQuestionAnswer(const std::u16string &question, const std::u16string &answer)
{
    return false;
}

void KDDataManager::updateAdminPasswordHash(const std::u16string &newPassword)
{
    
}

bool KDDataManager::requestCheckUpdate()
{
    return false;
}

bool KDDataManager::requestDownloadUpdate()
{
    return false;
}

bool KDDataManager::requestLoadProfileHistory(int userId)
{
    return false;
}

bool KDDataManager::setServiceStatus(bool on, int unused)
{
    return false;
}
