#include "KDUserWatcher.h"

#include "KDDataManager.h"
#include "KDLogLine.h"
#include "KDWinProcess.h"
#include "KdAccounts.h"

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
    thread = std::thread([this, firstDelayMs, stepMs] { run(firstDelayMs, stepMs); });
}

KDUserWatcher::~KDUserWatcher()
{
    {
        std::lock_guard<std::mutex> lock(stopMutex);
        stopping = true;
    }
    stopWake.notify_all();
    if (thread.joinable())
        thread.join();
}

bool KDUserWatcher::stopRequested()
{
    std::lock_guard<std::mutex> lock(stopMutex);
    return stopping;
}

void KDUserWatcher::run(int firstDelayMs, int stepMs)
{
    pthread_setname_np(pthread_self(), "KDUserWatcher");
    using Clock = std::chrono::steady_clock;
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(firstDelayMs);
    std::unique_lock<std::mutex> lock(stopMutex);
    for (;;) {
        // An absolute deadline on the steady clock: one precise wake-up,
        // however often the wait is woken for nothing.
        if (stopWake.wait_until(lock, due, [this] { return stopping; }))
            return;
        lock.unlock();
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
        lock.lock();
    }
}

void KDUserWatcher::check()
{
    std::u16string sessionUser;
    try {
        sessionUser = KD::WinHelper::getSessionUserName(KD::WinHelper::getActiveSessionId());
    } catch (const std::system_error &error) {
        KDLogLine::debug() << "KDHome::updateUserList: no session user: " << error;
        return;
    }
    // The program's user does not change during a run.
    static const std::u16string ownUser = programUserName();
    if (!ownUser.empty() && ownUser != sessionUser)
        return;

    KDDataManager *data = KDDataManager::instance();
    const UserList fresh = data->getUserInfoList();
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
    setCurrentList(fresh);
    emit userListChanged(fresh);
}

void KDUserWatcher::setCurrentList(const UserList &users)
{
    std::lock_guard<std::mutex> lock(lastMutex);
    last = users;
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
