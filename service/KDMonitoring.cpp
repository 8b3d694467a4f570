#include "KDMonitoring.h"

#include "KDLogLine.h"
#include "KDSocketStructure.h"
#include "KDTextConversion.h"
#include "KDWinRegistry.h"
#include "KdPlatform.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace KD {

namespace {
constexpr char kDefaultFileName[] = "service.bin";

int64_t nowMillisecondsFromTicks()
{
    using namespace std::chrono;
    const int64_t ticks
        = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() * 10;
    return ticks / 10000;
}
} // namespace

void MonitoringRecord::clear()
{
    timestamp = 0;
    code = 0;
    codeAgain = 0;
    reserved = 0;
    userId = 0;
    value = 0;
}

Monitoring::Monitoring() : block(new Block()), fileName(kDefaultFileName)
{
    for (MonitoringRecord &entry : block->records)
        entry.clear();
    clear();
}

Monitoring::~Monitoring() = default;

void Monitoring::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    block->recordCount = 0;
    block->startTimeCount = 0;
    block->reserved = 0;
}

void Monitoring::record(const KDSocketStructure &message, int userId, uint8_t value)
{
    MonitoringRecord entry;
    entry.timestamp = message.getTimestamp();
    entry.code = message.getType();
    entry.codeAgain = message.getType();
    entry.reserved = 0;
    entry.userId = userId;
    entry.value = value;
    addRecord(entry);
}

void Monitoring::addRecord(const MonitoringRecord &entry)
{
    std::lock_guard<std::mutex> lock(mutex);
    block->records[block->recordCount % RecordSlots] = entry;
    ++block->recordCount;
}

void Monitoring::recordStartTime()
{
    addStartTime(nowMillisecondsFromTicks());
}

void Monitoring::addStartTime(int64_t time)
{
    std::lock_guard<std::mutex> lock(mutex);
    block->startTimes[block->startTimeCount % StartTimeSlots] = time;
    ++block->startTimeCount;
}

std::string Monitoring::getProgramDataFolder()
{
    try {
        std::u16string folder = WinHelper::getProgramDataFolder();
        WinHelper::addTrailingBackslash(folder);
        return WinHelper::toUtf8(folder);
    } catch (const std::system_error &error) {
        KDLogLine::fatal() << "SHGetFolderPathA failed - "
                           << static_cast<int32_t>(error.code().value());
        KDLogLine::trace() << "KD::Monitoring::getProgramDataFolder"
                           << " OUT";
        return std::string();
    }
}

std::string Monitoring::filePath(const std::string &name)
{
    return kdwin::nativePathUtf8(getProgramDataFolder() + name);
}

void Monitoring::load()
{
    KDLogLine::trace() << "KD::Monitoring::load"
                       << " IN";
    const std::string path = filePath(getFileName());
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A link planted in the shared folder must not choose what we read.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            char *bytes = reinterpret_cast<char *>(block.get());
            size_t done = 0;
            while (done < FileSize) {
                const ssize_t n = ::read(fd, bytes + done, FileSize - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            ::close(fd);
        }
    }
    KDLogLine::trace() << "KD::Monitoring::load"
                       << " OUT";
}

void Monitoring::saveTo(const std::string &name)
{
    const std::string path = filePath(name);
    std::lock_guard<std::mutex> lock(mutex);
    // The folder is shared by every account: never follow a link planted in
    // place of the file (the write truncates), and keep a new file private.
    const int fd
        = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const char *bytes = reinterpret_cast<const char *>(block.get());
    size_t done = 0;
    while (done < FileSize) {
        const ssize_t n = ::write(fd, bytes + done, FileSize - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

void Monitoring::save()
{
    saveTo(getFileName());
}

std::string Monitoring::getFileName() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return fileName;
}

void Monitoring::setFileName(const std::string &name)
{
    std::lock_guard<std::mutex> lock(mutex);
    fileName = name;
}

} // namespace KD
