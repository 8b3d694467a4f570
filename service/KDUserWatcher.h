// Watches the data manager's user list on a thread of its own and reports
// each change: a first look after a pause, then one every step. On a change
// it first keeps a suitable profile logged in (three tries, re-importing the
// user ids between them), then reports the list as it read it. Only the copy
// of the program that runs for the user of the active session watches.
//
// A look that finds nothing changed makes no system call: the session's and
// the program's users are read again only after the files they come from
// changed (the kernel tells, see KdFileChanges.h), and the list is copied and
// compared only after the data manager's change count moved.
#pragma once

#include "../platform/KdStopEvent.h"
#include "KDUserInfo.h"

#include <QMetaType>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace kdwin {
class FileChanges;
}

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
    // The watcher's thread: a plain thread that sleeps until its next look
    // is due (one wake-up and one system call a look, no event loop to
    // serve).
    void run(int firstDelayMs, int stepMs);
    // One look, on the watcher's thread.
    void check();
    // Whether this copy of the program runs for the active session's user;
    // read again only when the files it comes from may have changed.
    bool sessionIsOurs();
    bool stopRequested();

    kdwin::StopEvent stop;
    std::mutex lastMutex;
    UserList last;
    // Set when the list to compare with was replaced: the next look compares
    // whatever the change count says.
    std::atomic<bool> compareAgain{true};
    // The watcher's thread alone uses these.
    std::unique_ptr<kdwin::FileChanges> sessionSources;
    uint64_t seenSourceChanges = 0;
    bool sessionKnown = false;
    bool sessionOurs = false;
    uint64_t seenListChanges = 0;
    std::thread thread;
};

Q_DECLARE_METATYPE(KDUserWatcher::UserList)

namespace KD {
// Equal when both lists hold the same ids with the same name, level, RID,
// flags, password kind and password hash.
bool sameUserLists(const std::map<int, KDUserInfo> &a, const std::map<int, KDUserInfo> &b);
} // namespace KD
