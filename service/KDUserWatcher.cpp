#include "KDUserWatcher.h"

#include "KDDataManager.h"
#include "KDLogLine.h"
#include "KDWinProcess.h"
#include "KdAccounts.h"
#include "KdFileChanges.h"
#include "KdSession.h"

#include <pthread.h>

#include <chrono>
#include <exception>
#include <system_error>

namespace {

// The program's user, or an empty text when it cannot be read.
std::u16string programUserName()
{
    kdwin::WCHAR buffer[257] = {};
    kdwin::DWORD size = 257;
    if (!kdwin::GetUserNameW(buffer, &size))
        return {};
    return std::u16string(buffer);
}

} // namespace

KDUserWatcher::KDUserWatcher(int firstDelayMs, int stepMs, QObject *parent) : QObject(parent)
{
    qRegisterMetaType<KDUserWatcher::UserList>();
    if (firstDelayMs < 0)
        return;
    // Before the thread starts, so that no change after this point is missed.
    sessionSources = std::make_unique<kdwin::FileChanges>(kdwin::sessionSourceFiles());
    thread = std::thread([this, firstDelayMs, stepMs] { run(firstDelayMs, stepMs); });
}

KDUserWatcher::~KDUserWatcher()
{
    stop.set();
    if (thread.joinable())
        thread.join();
}

bool KDUserWatcher::stopRequested()
{
    return stop.isSet();
}

void KDUserWatcher::run(int firstDelayMs, int stepMs)
{
    pthread_setname_np(pthread_self(), "KDUserWatcher");
    using Clock = std::chrono::steady_clock;
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(firstDelayMs);
    for (;;) {
        // An absolute deadline on the steady clock: one precise wake-up.
        if (stop.waitUntil(due))
            return;
        // Session and account functions can throw; one failed look must not
        // end the watch.
        try {
            check();
        } catch (const std::system_error &error) {
            KDLogLine::fatal() << "KDHome::updateUserList failed: " << error;
        } catch (const std::exception &error) {
            KDLogLine::fatal() << "KDHome::updateUserList failed: " << error.what();
        } catch (...) {
            KDLogLine::fatal() << "KDHome::updateUserList failed";
        }
        due = Clock::now() + std::chrono::milliseconds(stepMs);
    }
}

bool KDUserWatcher::sessionIsOurs()
{
    const bool watching = sessionSources && sessionSources->watching();
    // Taken before the files are read: a change made during the read shows
    // at the next look.
    const uint64_t changes = watching ? sessionSources->count() : 0;
    if (watching && sessionKnown && changes == seenSourceChanges)
        return sessionOurs;
    sessionKnown = false;
    std::u16string sessionUser;
    try {
        sessionUser = KD::WinHelper::getSessionUserName(KD::WinHelper::getActiveSessionId());
    } catch (const std::system_error &error) {
        KDLogLine::debug() << "KDHome::updateUserList: no session user: " << error;
        sessionOurs = false;
        sessionKnown = true;
        seenSourceChanges = changes;
        return false;
    }
    const std::u16string ownUser = programUserName();
    sessionOurs = ownUser.empty() || ownUser == sessionUser;
    sessionKnown = true;
    seenSourceChanges = changes;
    return sessionOurs;
}

void KDUserWatcher::check()
{
    if (!sessionIsOurs())
        return;

    KDDataManager *data = KDDataManager::instance();
    // The count before the copy: a change made during the copy shows at the
    // next look.
    const uint64_t listChanges = data->getUserListChangeCount();
    if (!compareAgain.exchange(false) && listChanges == seenListChanges)
        return;
    const UserList fresh = data->getUserInfoList();
    seenListChanges = listChanges;
    {
        std::lock_guard<std::mutex> lock(lastMutex);
        if (KD::sameUserLists(fresh, last))
            return;
    }

    for (int attempt = 1; attempt <= 3 && !stopRequested(); ++attempt) {
        const bool loggedIn = data->logIntoSuitableUser();
        KDLogLine::info() << "Do logIntoSuitableUser() with the time(s): " << attempt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (loggedIn)
            break;
        KDLogLine::info() << "Can not log into a profile! ==> We should re-import data from "
                             "service...";
        // Entries read anew lost a shown child's settings, even when another
        // profile could not be read.
        KDDataManager::ImportReport report;
        if (data->importUserIDList(&report) || !report.read.empty())
            emit userIdsReimported();
    }

    // The list as read before the tries: a change they made is seen by the
    // next look.
    {
        std::lock_guard<std::mutex> lock(lastMutex);
        last = fresh;
    }
    emit userListChanged(fresh);
}

void KDUserWatcher::setCurrentList(const UserList &users)
{
    {
        std::lock_guard<std::mutex> lock(lastMutex);
        last = users;
    }
    compareAgain.store(true);
}

namespace KD {

bool sameUserLists(const std::map<int, KDUserInfo> &a, const std::map<int, KDUserInfo> &b)
{
    if (a.size() != b.size())
        return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        const KDUserInfo &p = x->second;
        const KDUserInfo &q = y->second;
        if (x->first != y->first || p.getName() != q.getName() || p.level != q.level
            || p.rid != q.rid || p.flags != q.flags || p.passwordType != q.passwordType
            || p.getPasswordHash() != q.getPasswordHash())
            return false;
    }
    return true;
}

} // namespace KD
