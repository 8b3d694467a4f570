// Tells whether a file may have changed since it was last read, from its
// status alone (device, inode, size, modification and change times), so a
// stand-in can keep what it parsed from a file that is read often and changes
// seldom.
#pragma once

#include <cstdint>
#include <string>

namespace kdwin {
namespace detail {

class FileWatch
{
public:
    // True when the file at path must be read again: the first time, after
    // its status changed, and while its last change is too recent for a
    // further change to show in its times. A missing file counts as a status
    // too. Call it before reading the file, so that a change made during the
    // read shows at the next call.
    bool changed(const std::string &path);
    // Forgets what was seen: the next call answers true.
    void reset() { known = false; }

private:
    struct Status
    {
        bool exists = false;
        uint64_t device = 0, inode = 0;
        int64_t size = 0;
        int64_t modifiedNs = 0, changedNs = 0;
        bool operator==(const Status &o) const
        {
            return exists == o.exists && device == o.device && inode == o.inode && size == o.size
                   && modifiedNs == o.modifiedNs && changedNs == o.changedNs;
        }
    };

    std::string path;
    Status last;
    bool known = false;
    bool settled = false;
};

} // namespace detail

namespace testing {
// How long after a file's last change its times are trusted to show a further
// change (file systems stamp times coarsely: a rewrite of the same size within
// the same tick leaves them as they were). Default 2000 ms; returns the
// previous value.
int setFileSettleTime(int milliseconds);
// How many times a file's status was read to tell whether it changed.
int fileStatusReads();
} // namespace testing

} // namespace kdwin
