// Watches the data manager's user list on a thread of its own and reports
// each change: a first look after a pause, then one every step. A look that
// finds the list as it was costs one copy and one comparison. On a change it
// first keeps a suitable profile logged in (three tries, re-importing the
// user ids between them), then reports the list as it read it. Only the copy
// of the program that runs for the user of the active session watches.
#pragma once

#include "KDUserInfo.h"

#include <QMetaType>
#include <QObject>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

class KDUserWatcher : public QObject
{
    Q_OBJECT

public:
    using UserList = std::map<int, KDUserInfo>;

    // A first delay below 0 keeps the watcher idle.
    KDUserWatcher(int firstDelayMs, int stepMs, QObject *parent = nullptr);
    // Stops the thread after the look in progress; a pause ends at once.
    ~KDUserWatcher() override;

    // The list shown now, when it was taken from elsewhere: the next look
    // compares with it. Safe from any thread.
    void setCurrentList(const UserList &users);

signals:
    // The list changed; emitted on the watcher's thread.
    void userListChanged(const KDUserWatcher::UserList &users);
    // The user ids were imported afresh while no profile could be logged in.
    void userIdsReimported();

private:
    // The watcher's thread: a plain thread that sleeps on a condition until
    // its next look is due (one wake-up a look, no event loop to serve).
    void run(int firstDelayMs, int stepMs);
    // One look, on the watcher's thread.
    void check();
    bool stopRequested();

    std::mutex stopMutex;
    std::condition_variable stopWake;
    bool stopping = false; // guarded by stopMutex
    std::mutex lastMutex;
    UserList last;
    std::thread thread;
};

Q_DECLARE_METATYPE(KDUserWatcher::UserList)

namespace KD {
// Equal when both lists hold the same ids with the same name, level, RID,
// flags, password kind and password hash.
bool sameUserLists(const std::map<int, KDUserInfo> &a, const std::map<int, KDUserInfo> &b);
} // namespace KD
