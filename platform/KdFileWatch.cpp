/*
 * Decides from one stat call whether a file must be read again, by comparing its status with the
 * one kept from the last call that answered true.
 */
#include "KdFileWatch.h"

#include <atomic>
#include <ctime>
#include <sys/stat.h>

namespace kdwin {

namespace {
std::atomic<int> g_settleMs{2000};
std::atomic<int> g_statusReads{0};

int64_t nanoseconds(const struct timespec &t)
{
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}
} // namespace

namespace detail {

bool FileWatch::changed(const std::string &filePath)
{
    Status now;
    g_statusReads.fetch_add(1, std::memory_order_relaxed);
    struct stat st;
    if (::stat(filePath.c_str(), &st) == 0) {
        now.exists = true;
        now.device = st.st_dev;
        now.inode = st.st_ino;
        now.size = st.st_size;
        now.modifiedNs = nanoseconds(st.st_mtim);
        now.changedNs = nanoseconds(st.st_ctim);
    }
    if (known && settled && filePath == path && now == last)
        return false;
    path = filePath;
    last = now;
    known = true;
    struct timespec clock;
    ::clock_gettime(CLOCK_REALTIME, &clock);
    const int64_t settleNs = static_cast<int64_t>(g_settleMs.load()) * 1000000;
    // With 2000 ms, a file changed at 10 s and checked at 11 s stays unsettled, so the next call
    // answers true again; checked at 12.5 s it settles, and the same status then gives false. A
    // missing file settles at once, as its appearance flips exists.
    settled = !now.exists || now.changedNs + settleNs < nanoseconds(clock);
    return true;
}

} // namespace detail

namespace testing {
int setFileSettleTime(int milliseconds)
{
    return g_settleMs.exchange(milliseconds);
}

int fileStatusReads()
{
    return g_statusReads.load();
}
} // namespace testing

} // namespace kdwin
