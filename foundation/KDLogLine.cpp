#include "KDLogLine.h"

#include "KDTextConversion.h"
#include "KdPlatform.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

int KDLogLine::maxLevel = 5;
// Never destroyed, so a line written while the program's statics end still
// goes to the log file.
std::string &KDLogLine::filePath = *new std::string("C:\\bloat\\filter.txt");

namespace {
constexpr off_t kRestartSize = 0x200000; // 2 MiB

const char *tagFor(int level)
{
    switch (level) {
    case 1:
        return "[FATAL] ";
    case 2:
        return "[ WARN] ";
    case 3:
        return "[ INFO] ";
    case 4:
        return "[DEBUG] ";
    case 5:
        return "[TRACE] ";
    default:
        return "     ";
    }
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The log file kept open between lines. Lines come from several threads: the
// mutex keeps each line whole and the descriptor consistent. Never destroyed,
// like the path, so lines written while statics end still arrive.
struct OpenLog
{
    std::mutex mutex;
    std::string windowsPath; // the file path the native one was made from
    int rootGeneration = -1;
    std::string nativePath;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;

    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // The descriptor of the file now at the log's path, with its size; -1
    // when it cannot be opened. A file moved or removed since the last line
    // is let go of, so the line goes to the path, as when it was opened anew.
    int fileAtPath(off_t *size)
    {
        if (windowsPath != KDLogLine::filePath || rootGeneration != kdwin::rootGeneration()) {
            close();
            windowsPath = KDLogLine::filePath;
            rootGeneration = kdwin::rootGeneration();
            nativePath = kdwin::nativePathUtf8(windowsPath);
        }
        struct stat st;
        const bool exists = ::stat(nativePath.c_str(), &st) == 0;
        if (fd >= 0 && (!exists || st.st_dev != device || st.st_ino != inode))
            close();
        if (fd < 0) {
            fd = ::open(nativePath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0 || ::fstat(fd, &st) != 0) {
                close();
                return -1;
            }
            device = st.st_dev;
            inode = st.st_ino;
        }
        *size = st.st_size;
        return fd;
    }
};

OpenLog &openLog()
{
    static OpenLog *log = new OpenLog();
    return *log;
}
} // namespace

KDLogLine::KDLogLine(int level) : enabled(level <= maxLevel)
{
    if (enabled)
        text = prefix(std::chrono::system_clock::now(), level);
}

KDLogLine::~KDLogLine()
{
    if (!enabled)
        return;
    text += "\r\n";
    OpenLog &log = openLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    off_t size = 0;
    const int fd = log.fileAtPath(&size);
    if (fd < 0)
        return; // an unwritable log must never stop the program
    if (size >= kRestartSize && ::ftruncate(fd, 0) != 0) {
        log.close();
        return;
    }
    // One write per line: the line reaches the file before the statement ends.
    writeAll(fd, text.data(), text.size());
}

void KDLogLine::setMaxLevel(int level)
{
    maxLevel = level;
}

void KDLogLine::setFilePath(const std::string &path)
{
    OpenLog &log = openLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    filePath = path;
}

std::string KDLogLine::prefix(std::chrono::system_clock::time_point when, int level)
{
    using namespace std::chrono;
    // 100-ns ticks since 1970, then whole seconds and the milliseconds of that second.
    const int64_t ticks = duration_cast<microseconds>(when.time_since_epoch()).count() * 10;
    int64_t seconds = ticks / 10000000;
    int64_t millis = ticks / 10000 - seconds * 1000;
    if (millis < 0) { // instants before 1970 round toward the earlier second
        seconds -= 1;
        millis += 1000;
    }
    const time_t t = static_cast<time_t>(seconds);
    struct tm local = {};
    localtime_r(&t, &local);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%d %02d:%02d:%02d.%03d ", local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return std::string(buffer) + tagFor(level);
}

KDLogLine &KDLogLine::operator<<(const char *item)
{
    if (enabled && item)
        text += item;
    return *this;
}

KDLogLine &KDLogLine::operator<<(const std::string &item)
{
    if (enabled)
        text += item;
    return *this;
}

KDLogLine &KDLogLine::operator<<(const char16_t *item)
{
    if (enabled && item)
        text += KD::WinHelper::toUtf8(item);
    return *this;
}

KDLogLine &KDLogLine::operator<<(const std::u16string &item)
{
    if (enabled)
        text += KD::WinHelper::toUtf8(item);
    return *this;
}

KDLogLine &KDLogLine::operator<<(bool value)
{
    if (enabled)
        text += value ? "true" : "false";
    return *this;
}

KDLogLine &KDLogLine::operator<<(unsigned short value)
{
    return *this << static_cast<unsigned long long>(value);
}
KDLogLine &KDLogLine::operator<<(int value)
{
    return *this << static_cast<long long>(value);
}
KDLogLine &KDLogLine::operator<<(unsigned int value)
{
    return *this << static_cast<unsigned long long>(value);
}
KDLogLine &KDLogLine::operator<<(long value)
{
    return *this << static_cast<long long>(value);
}
KDLogLine &KDLogLine::operator<<(unsigned long value)
{
    return *this << static_cast<unsigned long long>(value);
}

KDLogLine &KDLogLine::operator<<(long long value)
{
    if (enabled)
        text += std::to_string(value);
    return *this;
}

KDLogLine &KDLogLine::operator<<(unsigned long long value)
{
    if (enabled)
        text += std::to_string(value);
    return *this;
}

KDLogLine &KDLogLine::operator<<(const std::system_error &error)
{
    if (enabled)
        text += std::string(error.what()) + " - " + std::to_string(error.code().value());
    return *this;
}
