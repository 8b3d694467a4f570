/*
 * Checks the recorder of messages and program starts by the bytes it leaves on disk. The tests
 * fill its two rings in memory, save them under a temporary root and read fields back at fixed
 * offsets of a 720016-byte block. Later tests compare the file that is updated save by save with a
 * second file written whole from the same memory. Others put links, foreign files or a missing
 * folder in the way, and the last one records from two threads.
 */
#include "KDLogLine.h"
#include "KDMonitoring.h"
#include "KDReplyTrueFalse.h"
#include "KDRequestDeleteUser.h"
#include "KdKnownFolders.h"
#include "KdTestSupport.h"
#include "MessageTestSupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace {

// The block starts with 10000 records of 32 bytes, so their counter is at 320000. It takes 4 bytes
// and 4 more follow, which puts the start times on a multiple of 8. 50000 times of 8 bytes end at
// 320008 + 400000 = 720008, where the second counter stands, again with 4 bytes after it: 720016
// in all.
constexpr size_t kCountOffset = 320000;
constexpr size_t kStartTimesOffset = 320008;
constexpr size_t kStartCountOffset = 720008;

// Each test gets its own root with the product's data folder in it.
class MonitoringTest : public ::testing::Test
{
protected:
    // The folder has to be made here because the recorder does not create it, as
    // MissingFolderWritesNothing shows.
    void SetUp() override
    {
        folder = root.path() + "/drive_c/ProgramData/Tutelio Sarvolt";
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    QString file(const QString &name) const { return folder + "/" + name; }
    // Reads a little-endian number of width bytes. The range is not checked, so offset + width
    // must lie within bytes.
    static uint64_t at(const QByteArray &bytes, size_t offset, int width)
    {
        return kdtest::getLE(reinterpret_cast<const uint8_t *>(bytes.constData()) + offset, width);
    }

    kdtest::ScopedRoot root;
    QString folder;
};

TEST_F(MonitoringTest, PathIsInTheProgramDataFolder)
{
    KD::Monitoring monitoring;
    EXPECT_EQ(monitoring.getFileName(), "service.bin");
    EXPECT_EQ(QString::fromStdString(KD::Monitoring::filePath("UI_1001.bin")), file("UI_1001.bin"));
}

// Without a program-data folder the file name is used as it stands.
TEST_F(MonitoringTest, NoFolderLeavesTheBareName)
{
    std::string folder, path;
    {
        kdtest::LogCapture capture;
        // The failure stays set until it is reset to 0, which must happen before other code asks
        // for the folder. The log shows the code as a signed 32-bit number: 0x80070002 is
        // 2147942402, and less 2^32 that is -2147024894.
        kdwin::testing::setKnownFolderFailure(static_cast<kdwin::HRESULT>(0x80070002u));
        folder = KD::Monitoring::getProgramDataFolder();
        path = KD::Monitoring::filePath("UI_1001.bin");
        kdwin::testing::setKnownFolderFailure(0);
    }

    EXPECT_EQ(folder, "");
    EXPECT_EQ(path, "UI_1001.bin");
    const QString log = QString::fromUtf8(kdtest::readFile(root.path() + "/drive_c/bloat/UI.txt"));
    EXPECT_TRUE(log.contains("[FATAL] SHGetFolderPathA failed - -2147024894\r\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("[TRACE] KD::Monitoring::getProgramDataFolder OUT"));
}

TEST_F(MonitoringTest, FirstStartWritesTheWholeBlock)
{
    KD::Monitoring monitoring;
    monitoring.setFileName("UI_1001.bin");
    monitoring.load(); // no file yet: the cleared block stays
    monitoring.recordStartTime();
    KDRequestDeleteUser request;
    // Eight different bytes, so a wrong byte order or width would show in the file.
    request.setTimestamp(0x0102030405060708LL);
    monitoring.record(request, 7, 3);
    monitoring.save();

    const QByteArray bytes = kdtest::readFile(file("UI_1001.bin"));
    ASSERT_EQ(bytes.size(), 720016);
    // A record holds the timestamp at 0, the code at 8 and again at 12, four bytes that are zero
    // here at 16, the user id at 20 and the one-byte value at 24. The seven bytes up to 32 must be
    // zero as well, so that nothing from memory outside the fields gets into the file.
    EXPECT_EQ(at(bytes, 0, 8), 0x0102030405060708u);
    EXPECT_EQ(at(bytes, 8, 4), 113u);
    EXPECT_EQ(at(bytes, 12, 4), 113u);
    EXPECT_EQ(at(bytes, 16, 4), 0u);
    EXPECT_EQ(at(bytes, 20, 4), 7u);
    EXPECT_EQ(at(bytes, 24, 1), 3u);
    EXPECT_EQ(at(bytes, 25, 7), 0u);
    EXPECT_EQ(bytes.mid(32, 32), QByteArray(32, 0)) << "the next entry is still clear";
    EXPECT_EQ(at(bytes, kCountOffset, 4), 1u);
    EXPECT_EQ(at(bytes, kStartCountOffset, 4), 1u);
    const int64_t start = static_cast<int64_t>(at(bytes, kStartTimesOffset, 8));
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    EXPECT_LE(start, now);
    EXPECT_GT(start, now - 60000);
    EXPECT_EQ(at(bytes, 720012, 4), 0u);

    struct stat st;
    ASSERT_EQ(::stat(KD::Monitoring::filePath("UI_1001.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new file is the account's own";
}

TEST_F(MonitoringTest, RingsWrapAround)
{
    KD::Monitoring monitoring;
    KD::MonitoringRecord entry;
    // The loop includes 10000 and so adds 10001 records. The last has index 10000 % 10000 = 0 and
    // replaces the first, while entry 1 keeps user id 1. The counter itself does not wrap: it
    // reads 10001.
    for (int i = 0; i <= 10000; ++i) {
        entry.userId = i;
        monitoring.addRecord(entry);
    }
    // 50001 start times from 1000 to 51000; the last one lands in entry 0 and 1001 stays in entry
    // 1.
    for (int i = 0; i <= 50000; ++i)
        monitoring.addStartTime(1000 + i);
    monitoring.save();

    const QByteArray bytes = kdtest::readFile(file("service.bin"));
    ASSERT_EQ(bytes.size(), 720016);
    EXPECT_EQ(at(bytes, kCountOffset, 4), 10001u);
    EXPECT_EQ(at(bytes, 20, 4), 10000u) << "the 10,001st record took entry 0";
    EXPECT_EQ(at(bytes, 32 + 20, 4), 1u);
    EXPECT_EQ(at(bytes, 9999 * 32 + 20, 4), 9999u);
    EXPECT_EQ(at(bytes, kStartCountOffset, 4), 50001u);
    EXPECT_EQ(at(bytes, kStartTimesOffset, 8), 51000u) << "the 50,001st start took entry 0";
    EXPECT_EQ(at(bytes, kStartTimesOffset + 8, 8), 1001u);
}

TEST_F(MonitoringTest, LoadContinuesFromTheFile)
{
    {
        KD::Monitoring first;
        KD::MonitoringRecord entry;
        entry.code = 200;
        first.addRecord(entry);
        first.addRecord(entry);
        first.save();
    }
    KD::Monitoring second;
    // Brings back the counter 2, so the next record goes to entry 2, at byte 64. Without the load
    // it would go to entry 0 and the counter would be 1.
    second.load();
    KD::MonitoringRecord entry;
    entry.code = 201;
    second.addRecord(entry);
    second.save();
    const QByteArray bytes = kdtest::readFile(file("service.bin"));
    EXPECT_EQ(at(bytes, kCountOffset, 4), 3u);
    EXPECT_EQ(at(bytes, 2 * 32 + 8, 4), 201u);
}

TEST_F(MonitoringTest, ShortFileFillsOnlyItsBytes)
{
    QFile shortFile(file("service.bin"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // 100 bytes cover three records and the first 4 bytes of the fourth. Both counters lie beyond
    // them and must stay 0.
    shortFile.write(QByteArray(100, char(0xAB)));
    shortFile.close();

    KD::Monitoring monitoring;
    monitoring.load();
    // Saving under another name shows what load() put in memory and leaves service.bin alone.
    monitoring.saveTo("copy.bin");
    const QByteArray bytes = kdtest::readFile(file("copy.bin"));
    ASSERT_EQ(bytes.size(), 720016);
    EXPECT_EQ(bytes.left(100), QByteArray(100, char(0xAB)));
    EXPECT_EQ(bytes.mid(100), QByteArray(720016 - 100, 0));
}

TEST_F(MonitoringTest, LinkInPlaceOfTheFileIsNotFollowed)
{
    const QString target = root.path() + "/elsewhere.txt";
    QFile targetFile(target);
    ASSERT_TRUE(targetFile.open(QIODevice::WriteOnly));
    // The target has exactly the size of a block, so its size gives no reason to reject it. Had it
    // been read, the first timestamp would be made of 0x5A bytes and the start counter would not
    // be 1.
    targetFile.write(QByteArray(720016, char(0x5A)));
    targetFile.close();
    ASSERT_TRUE(QFile::link(target, file("UI_1001.bin")));

    KD::Monitoring monitoring;
    monitoring.setFileName("UI_1001.bin");
    monitoring.load();
    monitoring.addStartTime(1);
    monitoring.save();

    EXPECT_EQ(kdtest::readFile(target), QByteArray(720016, char(0x5A)))
        << "the linked file is neither truncated nor written";
    EXPECT_TRUE(QFileInfo(file("UI_1001.bin")).isSymLink());
    monitoring.saveTo("check.bin");
    const QByteArray bytes = kdtest::readFile(file("check.bin"));
    EXPECT_EQ(at(bytes, 0, 8), 0u) << "nothing was read through the link";
    EXPECT_EQ(at(bytes, kStartCountOffset, 4), 1u);
}

TEST_F(MonitoringTest, FailedDecodeIsRecordedWithTheClassCode)
{
    KD::Monitoring monitoring;
    KDReplyTrueFalse reply;
    const int64_t before = reply.getTimestamp();
    // The header carries type 208 and its own timestamp, and the five-byte payload makes the
    // decode fail. The record must show neither: it keeps the code 200 of the reply class and the
    // timestamp the object had before.
    EXPECT_NE(kdtest::parse(reply, kdtest::handMessage(208, kdtest::Bytes{1, 2, 3, 4, 5})), 0);
    monitoring.record(reply, 0, 0);
    monitoring.save();
    const QByteArray bytes = kdtest::readFile(file("service.bin"));
    EXPECT_EQ(static_cast<int64_t>(at(bytes, 0, 8)), before);
    EXPECT_EQ(at(bytes, 8, 4), 200u);
}

TEST_F(MonitoringTest, MissingFolderWritesNothing)
{
    ASSERT_TRUE(QDir(folder).removeRecursively());
    KD::Monitoring monitoring;
    monitoring.addStartTime(5);
    monitoring.save();
    // With no file to read, load() must leave the rings as they are: the start time 5 is still
    // expected in the save that follows.
    monitoring.load();
    EXPECT_FALSE(QFileInfo::exists(file("service.bin")));
    ASSERT_TRUE(QDir().mkpath(folder));
    monitoring.save();
    EXPECT_EQ(at(kdtest::readFile(file("service.bin")), kStartTimesOffset, 8), 5u)
        << "the rings in memory are not affected by a failed save";
}

// The file the recorder keeps up to date against the block it holds, which a
// save under another name writes whole.
class RecorderFileTest : public MonitoringTest
{
protected:
    // Both sizes are checked before the contents. Comparing inside EXPECT_TRUE makes a failure
    // print the name of the step instead of two arrays of 720016 bytes.
    void expectFileIsTheBlock(KD::Monitoring &monitoring, const char *when)
    {
        monitoring.saveTo("block.bin");
        const QByteArray block = kdtest::readFile(file("block.bin"));
        const QByteArray onDisk = kdtest::readFile(file("UI_7.bin"));
        ASSERT_EQ(block.size(), 720016) << when;
        ASSERT_EQ(onDisk.size(), 720016) << when;
        EXPECT_TRUE(onDisk == block) << when;
    }
    // Derives each field from the id, so a record in the wrong entry or a stale one shows up in
    // the comparison. For id 10002 the code is 200 + 2 = 202 and the value is the low byte, 18.
    static KD::MonitoringRecord entry(int32_t id)
    {
        KD::MonitoringRecord r;
        r.timestamp = 1000000 + id;
        r.code = 200 + id % 20;
        r.codeAgain = r.code;
        r.userId = id;
        r.value = static_cast<uint8_t>(id);
        return r;
    }
    // A new file moved into the recorder file's place.
    void writeFile(const QByteArray &bytes)
    {
        {
            // The inner scope closes the file, which writes out its buffer, before it is renamed.
            QFile f(file("new.bin"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        // The rename puts a different file under the recorder's name, where writing in place would
        // have altered the recorder's own file.
        ASSERT_EQ(::rename(qPrintable(file("new.bin")), qPrintable(file("UI_7.bin"))), 0);
    }
};

// Saved record by record, through the wrap of both rings, the file holds
// exactly the block.
TEST_F(RecorderFileTest, FileIsTheBlockThroughTheWrap)
{
    KD::Monitoring monitoring;
    monitoring.setFileName("UI_7.bin");
    monitoring.load();
    monitoring.recordStartTime();
    // Saved after each record near the start and across the wrap; the
    // records between are saved at once.
    for (int32_t i = 1; i <= 10010; ++i) {
        monitoring.addRecord(entry(i));
        // Records 21 to 9990 reach the disk in a single save, so one save must cope with many
        // changed entries. From 9990 on each record is saved by itself, past the wrap at 10001.
        if (i <= 20 || i >= 9990)
            monitoring.save();
    }
    expectFileIsTheBlock(monitoring, "after the wrap");
    // Ids start at 1 here, so id n is in entry (n - 1) % 10000: 10001 in entry 0 and 10010 in
    // entry 9.
    EXPECT_EQ(at(kdtest::readFile(file("UI_7.bin")), 20, 4), 10001u);
    EXPECT_EQ(at(kdtest::readFile(file("UI_7.bin")), 9 * 32 + 20, 4), 10010u);

    // A second program start continues the same file.
    KD::Monitoring next;
    next.setFileName("UI_7.bin");
    next.load();
    for (int i = 0; i <= 50000; i += 5000)
        next.addStartTime(i);
    next.addRecord(entry(10002));
    next.save();
    // The file still holds thousands of old records at this point. The save after clear() has to
    // overwrite them too, not just the counters and the latest entry.
    next.clear();
    next.save();
    expectFileIsTheBlock(next, "after a second start and a clear");
}

// A save writes the changed entry and the counters, not the whole block: a
// byte changed elsewhere in the file stays as it is.
TEST_F(RecorderFileTest, SaveWritesOnlyTheChangedEntryAndCounters)
{
    KD::Monitoring monitoring;
    monitoring.setFileName("UI_7.bin");
    monitoring.addRecord(entry(1));
    monitoring.save();
    {
        QFile f(file("UI_7.bin"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Byte 160020 is the low byte of the user id in entry 5000, far from the entries 0 and 1
        // used here. It is changed in place, so the file stays the same one with the same size,
        // and a save of the whole block would put it back to 0.
        ASSERT_TRUE(f.seek(5000 * 32 + 20));
        f.write("\x55", 1);
    }
    monitoring.addRecord(entry(2));
    // Both rings change before one save, which must write entry 1, the first start time and both
    // counters.
    monitoring.addStartTime(77);
    monitoring.save();
    const QByteArray bytes = kdtest::readFile(file("UI_7.bin"));
    EXPECT_EQ(at(bytes, 5000 * 32 + 20, 1), 0x55u);
    EXPECT_EQ(at(bytes, 32 + 20, 4), 2u);
    EXPECT_EQ(at(bytes, kCountOffset, 4), 2u);
    EXPECT_EQ(at(bytes, kStartTimesOffset, 8), 77u);
    EXPECT_EQ(at(bytes, kStartCountOffset, 4), 1u);
}

// A file that is not the recorder's block, found at start or put in its place
// later, is rewritten whole once; a save that failed is made good whole.
TEST_F(RecorderFileTest, ForeignOrMissedFileIsRewrittenWhole)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"short", QByteArray(1000, char(0xAB))},
        {"long", QByteArray(800000, char(0xCD))},
        {"block size", QByteArray(720016, char(0xEF))},
    };
    for (const Case &c : cases) {
        writeFile(c.bytes);
        KD::Monitoring monitoring;
        monitoring.setFileName("UI_7.bin");
        monitoring.load(); // a file of the block's size is taken as the block
        // Drops whatever load() took from the file. In the last row that includes a record counter
        // made of 0xEF bytes; after the clear the new record goes to entry 0.
        monitoring.clear();
        monitoring.addRecord(entry(3));
        monitoring.save();
        expectFileIsTheBlock(monitoring, c.name);

        // In the last row the new file has the size of a block, so the recorder cannot tell by
        // size alone that its file was replaced.
        writeFile(c.bytes); // replaced while the program runs
        monitoring.addRecord(entry(4));
        monitoring.save();
        expectFileIsTheBlock(monitoring, c.name);
    }

    // A save that cannot write (a link in the file's place) is made good by
    // the next one.
    KD::Monitoring monitoring;
    monitoring.setFileName("UI_7.bin");
    monitoring.addRecord(entry(5));
    monitoring.save();
    ASSERT_TRUE(QFile::remove(file("UI_7.bin")));
    // The link points to a file that does not exist, and the save must not go through it. Record 6
    // is therefore not on disk yet.
    ASSERT_TRUE(QFile::link(root.path() + "/nowhere", file("UI_7.bin")));
    monitoring.addRecord(entry(6));
    monitoring.save();
    ASSERT_TRUE(QFile::remove(file("UI_7.bin")));
    // Another file of block size takes the link's place. The next save must write record 6, missed
    // before, along with record 7 and all that the foreign file has wrong.
    writeFile(QByteArray(720016, char(0x11)));
    monitoring.addRecord(entry(7));
    monitoring.save();
    expectFileIsTheBlock(monitoring, "after a failed save");
}

} // namespace

namespace {

// Two threads recording at once never take the same entry.
TEST_F(MonitoringTest, ConcurrentRecordsTakeDistinctEntries)
{
    KD::Monitoring monitoring;
    // Each thread has its own record object and shares just the recorder. The ids run from 1 to
    // 5000 and from 100001 to 105000, so none is repeated and none is 0.
    auto writer = [&monitoring](int32_t base) {
        KD::MonitoringRecord entry;
        for (int i = 0; i < 5000; ++i) {
            entry.userId = base + i;
            monitoring.addRecord(entry);
        }
    };
    std::thread a(writer, 1);
    std::thread b(writer, 100001);
    a.join();
    b.join();
    monitoring.save();
    const QByteArray bytes = kdtest::readFile(file("service.bin"));
    EXPECT_EQ(at(bytes, kCountOffset, 4), 10000u);
    // The 10000 records fill the ring exactly, without a wrap. If two threads had taken the same
    // entry, one id would be lost and another entry left at 0, so the set would be smaller than
    // 10000 or contain 0.
    std::set<uint64_t> ids;
    for (size_t i = 0; i < 10000; ++i)
        ids.insert(at(bytes, i * 32 + 20, 4));
    EXPECT_EQ(ids.size(), 10000u);
    EXPECT_EQ(ids.count(0), 0u);
}

} // namespace
