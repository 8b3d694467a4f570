#include "KdFileChanges.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace kdwin {

namespace {

// What changes a file's content or replaces it: an atomic save renames a new
// file over the old one, an editor may remove and create it again.
constexpr uint32_t kEntryEvents
    = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
// The folder itself went away: its files can no longer be watched.
constexpr uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

} // namespace

FileChanges::FileChanges(const std::vector<std::string> &paths)
{
    notifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (notifyFd < 0 || stopFd < 0)
        return;
    bool all = true;
    for (const std::string &path : paths) {
        const std::size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string("/")
                                                              : path.substr(0, slash);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const int watch = ::inotify_add_watch(notifyFd, folder.c_str(),
                                              kEntryEvents | kFolderGone | IN_ONLYDIR);
        if (watch < 0 || name.empty()) {
            all = false;
            continue;
        }
        namesByWatch[watch].insert(name);
    }
    reliable.store(all, std::memory_order_release);
    thread = std::thread([this] { run(); });
}

FileChanges::~FileChanges()
{
    if (thread.joinable()) {
        const uint64_t one = 1;
        while (::write(stopFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread.join();
    }
    if (notifyFd >= 0)
        ::close(notifyFd);
    if (stopFd >= 0)
        ::close(stopFd);
}

void FileChanges::run()
{
    pthread_setname_np(pthread_self(), "KdFileChanges");
    // inotify_event holds an int first: the buffer is aligned for it.
    alignas(struct inotify_event) char buffer[4096];
    pollfd fds[2] = {{notifyFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            // The watch cannot go on: say so rather than go quiet.
            reliable.store(false, std::memory_order_release);
            changes.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        if (fds[1].revents)
            return;
        for (;;) {
            const long length = ::read(notifyFd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            take(buffer, length);
        }
    }
}

void FileChanges::take(const char *events, long length)
{
    bool changed = false;
    for (long at = 0; at + long(sizeof(inotify_event)) <= length;) {
        inotify_event event;
        std::memcpy(&event, events + at, sizeof event);
        const char *name = events + at + sizeof(inotify_event);
        at += long(sizeof(inotify_event)) + long(event.len);
        if (event.mask & IN_Q_OVERFLOW) {
            // Events were lost: any file may have changed.
            changed = true;
            continue;
        }
        const auto watched = namesByWatch.find(event.wd);
        if (watched == namesByWatch.end())
            continue;
        if (event.mask & kFolderGone) {
            reliable.store(false, std::memory_order_release);
            changed = true;
            continue;
        }
        if (event.len > 0 && watched->second.count(std::string(name, ::strnlen(name, event.len))))
            changed = true;
    }
    if (changed)
        changes.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace kdwin
