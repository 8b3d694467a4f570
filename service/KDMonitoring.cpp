/*
 * Traffic records and start times go into two rings in one memory block, and a save brings the
 * file up to date with it. Each addition takes the next slot, raises its counter and notes the
 * slot as changed; saveChanges then writes just those slots, or the whole block when fileInStep is
 * false. One mutex guards the block, the change lists and the kept descriptor. It is not
 * recursive, so public methods call each other, and resolvedFilePath, only while not holding it.
 * Call load before adding entries, since it reads over the block in memory.
 */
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
#include <sys/stat.h>
#include <unistd.h>

namespace KD {

namespace {
constexpr char kDefaultFileName[] = "service.bin";
// Beyond this many changed entries between two saves the whole block is
// written: one write is then cheaper than many small ones.
constexpr size_t kMaxChangedEntries = 64;
constexpr size_t kRecordCountOffset = offsetof(Monitoring::Block, recordCount);
constexpr size_t kStartTimesOffset = offsetof(Monitoring::Block, startTimes);
constexpr size_t kStartTimeCountOffset = offsetof(Monitoring::Block, startTimeCount);

// pwrite may take fewer bytes than asked, so the loop goes on from what is done; the explicit
// offset makes the descriptor's own position irrelevant.
bool writeAt(int fd, const void *data, size_t size, size_t offset)
{
    const char *bytes = static_cast<const char *>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n
            = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The folder is shared by every account: never follow a link planted in place
// of the file, never wait on a pipe planted there, and keep a new file private.
int openRegularFile(const std::string &path, int access)
{
    const int fd = ::open(path.c_str(), access | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// currentSize is the size before the write. A shorter file grows through the write itself; a
// longer one is cut to FileSize afterwards, as load accepts no other size as a full match.
bool writeWholeBlock(int fd, const Monitoring::Block &block, off_t currentSize)
{
    if (!writeAt(fd, &block, Monitoring::FileSize, 0))
        return false;
    return currentSize <= static_cast<off_t>(Monitoring::FileSize)
           || ::ftruncate(fd, static_cast<off_t>(Monitoring::FileSize)) == 0;
}

int64_t nowMillisecondsFromTicks()
{
    using namespace std::chrono;
    // Time is counted in units of 100 ns and then cut to milliseconds: 1234567 microseconds give
    // 12345670 ticks and 1234 ms.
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

Monitoring::~Monitoring()
{
    std::lock_guard<std::mutex> lock(mutex);
    closeFile();
}

// Old entries stay in both rings and are overwritten from slot 0 on. countersCleared makes the
// next save write both counters even when no slot has changed.
void Monitoring::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    block->recordCount = 0;
    block->startTimeCount = 0;
    block->reserved = 0;
    countersCleared = true;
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
    // The counter runs on past the ring's size: at 10003 the entry goes to slot 3, over the oldest
    // one.
    const uint32_t slot = block->recordCount % RecordSlots;
    block->records[slot] = entry;
    ++block->recordCount;
    markChanged(changedRecords, slot);
}

void Monitoring::recordStartTime()
{
    addStartTime(nowMillisecondsFromTicks());
}

void Monitoring::addStartTime(int64_t time)
{
    std::lock_guard<std::mutex> lock(mutex);
    const uint32_t slot = block->startTimeCount % StartTimeSlots;
    block->startTimes[slot] = time;
    ++block->startTimeCount;
    markChanged(changedStartTimes, slot);
}

void Monitoring::markChanged(std::vector<uint32_t> &changed, uint32_t slot)
{
    if (!fileInStep)
        return; // the next save writes everything anyway
    // Both lists count towards the limit: with 64 slots noted, the next one is not listed but
    // switches the save to a whole write. A slot may be listed twice, which only writes it twice.
    if (changedRecords.size() + changedStartTimes.size() >= kMaxChangedEntries)
        fileInStep = false;
    else
        changed.push_back(slot);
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

std::string Monitoring::resolvedFilePath(const std::string &name)
{
    // Read before the look-up: if the root changes meanwhile, the path is stored under the older
    // generation and the next call looks it up again.
    const int generation = kdwin::rootGeneration();
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (generation == resolvedGeneration && name == resolvedName)
            return resolvedPath;
    }
    const std::string folder = getProgramDataFolder();
    const std::string path = kdwin::nativePathUtf8(folder + name);
    // A folder that could not be found is asked for again next time.
    if (!folder.empty()) {
        std::lock_guard<std::mutex> lock(mutex);
        resolvedName = name;
        resolvedPath = path;
        resolvedGeneration = generation;
    }
    return path;
}

void Monitoring::load()
{
    KDLogLine::trace() << "KD::Monitoring::load"
                       << " IN";
    const std::string path = resolvedFilePath(getFileName());
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Stays false unless the read below proves a full match, so a missing or short file makes
        // the next save write the whole block.
        fileInStep = false;
        changedRecords.clear();
        changedStartTimes.clear();
        // A link planted in the shared folder must not choose what we read.
        const int fd = openRegularFile(path, O_RDONLY);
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
            // Only a file of exactly the block's size now equals the block.
            struct stat st;
            // The size is checked as well because a longer file also fills the block.
            if (done == FileSize && ::fstat(fd, &st) == 0
                && st.st_size == static_cast<off_t>(FileSize)) {
                fileInStep = true;
                fileDevice = st.st_dev;
                fileInode = st.st_ino;
            }
            ::close(fd);
        }
    }
    KDLogLine::trace() << "KD::Monitoring::load"
                       << " OUT";
}

// Under another name the block is copied out whole; the change lists and the kept descriptor are
// left alone, so the recorder's own file still gets its pending entries at its next save.
void Monitoring::saveTo(const std::string &name)
{
    const std::string path = resolvedFilePath(name);
    std::lock_guard<std::mutex> lock(mutex);
    if (name == fileName) {
        saveChanges(path);
        return;
    }
    const int fd = openRegularFile(path, O_WRONLY | O_CREAT);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0)
        writeWholeBlock(fd, *block, st.st_size);
    ::close(fd);
}

void Monitoring::saveChanges(const std::string &path)
{
    // The file written last stays open: while the path still names that very
    // file, with the block's size, only the changed entries are written to it.
    struct stat st;
    int fd = -1;
    // lstat looks at the name without following a link, so a file replaced, removed or resized
    // since the last save makes the kept descriptor be closed and the path opened afresh.
    if (openFd >= 0 && fileInStep && path == openPath && ::lstat(path.c_str(), &st) == 0
        && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(FileSize)
        && static_cast<uint64_t>(st.st_dev) == fileDevice
        && static_cast<uint64_t>(st.st_ino) == fileInode) {
        fd = openFd;
    } else {
        closeFile();
        fd = openRegularFile(path, O_WRONLY | O_CREAT);
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0)
                ::close(fd);
            fileInStep = false;
            return;
        }
    }
    // Another file in its place, or one of another size, is not the block.
    const bool whole = !fileInStep || st.st_size != static_cast<off_t>(FileSize)
                       || static_cast<uint64_t>(st.st_dev) != fileDevice
                       || static_cast<uint64_t>(st.st_ino) != fileInode;
    bool written = true;
    if (whole) {
        written = writeWholeBlock(fd, *block, st.st_size);
    } else {
        // Slots are written at the place they have in the block: record slot 3 at byte 96, start
        // time slot 3 at 320008 + 24 = 320032.
        for (const uint32_t slot : changedRecords)
            written = written
                      && writeAt(fd, &block->records[slot], sizeof(MonitoringRecord),
                                 slot * sizeof(MonitoringRecord));
        for (const uint32_t slot : changedStartTimes)
            written = written
                      && writeAt(fd, &block->startTimes[slot], sizeof(int64_t),
                                 kStartTimesOffset + slot * sizeof(int64_t));
        // Each counter that moved, with the word beside it, as they lie in
        // the block.
        if (!changedRecords.empty() || countersCleared)
            written = written && writeAt(fd, &block->recordCount, 8, kRecordCountOffset);
        if (!changedStartTimes.empty() || countersCleared)
            written = written && writeAt(fd, &block->startTimeCount, 8, kStartTimeCountOffset);
    }
    // Emptied even after a failed write, because the whole write that follows it needs no list.
    changedRecords.clear();
    changedStartTimes.clear();
    countersCleared = false;
    // A write that failed leaves the file unknown: the next save opens it
    // again and writes it whole.
    fileInStep = written;
    fileDevice = st.st_dev;
    fileInode = st.st_ino;
    if (written) {
        openFd = fd;
        openPath = path;
    } else {
        // Forgetting the kept descriptor keeps closeFile from closing the same number again, which
        // may by then belong to another file.
        if (fd == openFd)
            openFd = -1;
        ::close(fd);
    }
}

void Monitoring::closeFile()
{
    if (openFd >= 0)
        ::close(openFd);
    openFd = -1;
}

void Monitoring::save()
{
    // The name is copied under one lock and compared under another; if setFileName runs in
    // between, saveTo treats the old name as a separate file.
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
    // The device, inode and change lists describe the old file, so the new one gets a whole write.
    if (name != fileName)
        fileInStep = false;
    fileName = name;
}

} // namespace KD
