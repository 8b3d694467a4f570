// Counts the changes of a few files as the kernel reports them (inotify), so
// that a step that runs often learns that nothing changed from one atomic
// load, without a system call. A thread of its own sleeps until a watched
// folder reports one of the files created, written, moved or removed, then
// bumps the count; it costs no wake-up while the files stay as they are.
//
// Each file is watched through its folder, which must exist when the watch
// starts; a change made through a symbolic link's target elsewhere is not
// seen. The count grows some time after the change (the thread must run
// first): readers that need the file's content at once read it themselves.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kdwin {

class FileChanges
{
public:
    explicit FileChanges(const std::vector<std::string> &paths);
    // Ends the thread at once.
    ~FileChanges();
    FileChanges(const FileChanges &) = delete;
    FileChanges &operator=(const FileChanges &) = delete;

    // Grows by at least one after each change seen since the watch began.
    uint64_t count() const { return changes.load(std::memory_order_acquire); }
    // False when a file cannot be watched (no inotify, a missing folder, a
    // folder removed or moved since): the count then tells nothing and the
    // caller must look at the files itself.
    bool watching() const { return reliable.load(std::memory_order_acquire); }

private:
    void run();
    void take(const char *events, long length);

    int notifyFd = -1;
    int stopFd = -1;
    std::map<int, std::set<std::string>> namesByWatch; // watch -> file names in its folder
    std::atomic<uint64_t> changes{0};
    std::atomic<bool> reliable{false};
    std::thread thread;
};

} // namespace kdwin
