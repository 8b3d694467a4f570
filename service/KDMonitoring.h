// Recorder of the interface's traffic with the service: a ring of small
// records of sent and decoded messages and a ring of program start times,
// kept in one fixed-size block that is mirrored in a file and read back at
// start. A save writes only the entries changed since the last one and the
// counters; the whole block only when the file may not hold it already. It
// holds codes, ids and times only, never message contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class KDSocketStructure;

namespace KD {

struct MonitoringRecord
{
    int64_t timestamp = 0; // ms since 1970 UTC
    int32_t code = 0;
    int32_t codeAgain = 0;
    int32_t reserved = 0;
    int32_t userId = 0;
    uint8_t value = 0;
    uint8_t padding[7] = {};

    // Zeroes the fields (bytes 0 to 24); the padding is left as it is.
    void clear();
};

static_assert(sizeof(MonitoringRecord) == 32, "a record is 32 bytes");
static_assert(offsetof(MonitoringRecord, code) == 8, "record layout");
static_assert(offsetof(MonitoringRecord, codeAgain) == 12, "record layout");
static_assert(offsetof(MonitoringRecord, userId) == 20, "record layout");
static_assert(offsetof(MonitoringRecord, value) == 24, "record layout");

class Monitoring
{
public:
    static constexpr uint32_t RecordSlots = 10000;
    static constexpr uint32_t StartTimeSlots = 50000;

    // The file's content, byte for byte: its layout is pinned below, and the
    // host is little-endian like the file.
    struct Block
    {
        MonitoringRecord records[RecordSlots];
        uint32_t recordCount;
        uint32_t padding;
        int64_t startTimes[StartTimeSlots];
        uint32_t startTimeCount;
        uint32_t reserved;
    };
    static constexpr size_t FileSize = 720016;

    Monitoring();
    virtual ~Monitoring();
    Monitoring(const Monitoring &) = delete;
    Monitoring &operator=(const Monitoring &) = delete;

    // Zeroes both counters and the reserved word.
    void clear();

    void record(const KDSocketStructure &message, int userId, uint8_t value);
    void addRecord(const MonitoringRecord &entry);
    void recordStartTime();
    void addStartTime(int64_t time);

    // The product's program-data folder with a trailing backslash; empty
    // (after a FATAL line) when it cannot be found.
    static std::string getProgramDataFolder();
    // Where a file of the recorder lies on this machine: the program-data
    // folder and the name, mapped onto the platform root.
    static std::string filePath(const std::string &name);

    void load();
    void saveTo(const std::string &name);
    void save();

    std::string getFileName() const;
    void setFileName(const std::string &name);

private:
    // filePath(name), worked out again only when the name or the platform
    // root changed since the last time: a save then costs no folder look-up.
    std::string resolvedFilePath(const std::string &name);
    // Callers hold the mutex.
    void markChanged(std::vector<uint32_t> &changed, uint32_t slot);
    void saveChanges(const std::string &path);
    void closeFile();

    std::unique_ptr<Block> block;
    std::string fileName;
    // Whether the file named fileName (the one with fileDevice, fileInode)
    // holds the block but for the entries listed as changed.
    bool fileInStep = false;
    uint64_t fileDevice = 0;
    uint64_t fileInode = 0;
    std::vector<uint32_t> changedRecords;
    std::vector<uint32_t> changedStartTimes;
    bool countersCleared = false; // clear() ran since the last save
    // The file the last save wrote, kept open for the next one.
    int openFd = -1;
    std::string openPath;
    std::string resolvedName;
    std::string resolvedPath;
    int resolvedGeneration = -1;
    mutable std::mutex mutex;
};

static_assert(sizeof(Monitoring::Block) == Monitoring::FileSize, "the block is the file");
static_assert(offsetof(Monitoring::Block, recordCount) == 320000, "block layout");
static_assert(offsetof(Monitoring::Block, startTimes) == 320008, "block layout");
static_assert(offsetof(Monitoring::Block, startTimeCount) == 720008, "block layout");
static_assert(offsetof(Monitoring::Block, reserved) == 720012, "block layout");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the block is written as it lies in memory");

} // namespace KD
