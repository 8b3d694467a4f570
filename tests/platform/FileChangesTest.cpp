// The kernel-told file watch: every way a file's content changes bumps the
// count (a write in place, an atomic save renamed over it, a removal, a
// creation), a neighbour in the same folder does not, and a watch that can
// no longer see its files says so.
#include "KdFileChanges.h"
#include "KdSession.h"
#include "KdTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using kdwin::FileChanges;

namespace {

// Gives the path as the bytes the file system uses, the form the watch takes.
std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Tries the condition every two milliseconds for about three seconds. Changes are noticed some
// time after they are made, so a single look could come too early; a condition that already holds
// returns without sleeping.
bool eventually(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 3000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The file is closed when this returns, so the bytes are written out by then. A failed ASSERT
// leaves only this function, not the test that called it.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Waits until the count moved past `before`; then the count it reached.
uint64_t changedAfter(const FileChanges &watch, uint64_t before)
{
    // On a timeout this fails the test and the count comes back unmoved.
    EXPECT_TRUE(eventually([&] { return watch.count() > before; }));
    return watch.count();
}

} // namespace

TEST(FileChanges, EveryWayOfChangingAFileIsCounted)
{
    QTemporaryDir dir;
    const QString watched = dir.filePath("system.json");
    write(watched, "{}");
    // The second file does not exist yet; an existing folder is enough to start watching.
    FileChanges watch({native(watched), native(dir.filePath("passwd"))});
    ASSERT_TRUE(watch.watching());
    uint64_t count = watch.count();

    // The steps build on one another: the file must be there to be removed, and gone before it can
    // be created.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"written in place", [&] { write(watched, R"({"user": {}})"); }},
        {"saved atomically",
         [&] {
             QSaveFile save(watched);
             ASSERT_TRUE(save.open(QIODevice::WriteOnly));
             save.write("{ }");
             ASSERT_TRUE(save.commit());
         }},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(watched)); }},
        {"created", [&] { write(watched, "{}"); }},
        {"the second file created",
         [&] { write(dir.filePath("passwd"), "root:x:0:0::/:/bin/sh"); }},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.first);
        change.second();
        // Only growth is asked for, since one save may count more than once. The count reached is
        // the floor for the next step.
        count = changedAfter(watch, count);
    }
    EXPECT_TRUE(watch.watching());
}

TEST(FileChanges, NeighboursAloneLeaveTheCountAsItWas)
{
    QTemporaryDir dir;
    FileChanges watch({native(dir.filePath("system.json"))});
    ASSERT_TRUE(watch.watching());
    for (int i = 0; i < 20; ++i)
        write(dir.filePath(QStringLiteral("other-%1").arg(i)), "x");
    // There is nothing to wait for when no change is expected, so a fixed pause gives a wrong
    // count time to appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(watch.count(), 0u);
}

TEST(FileChanges, AWatchThatCannotSeeItsFilesSaysSo)
{
    QTemporaryDir dir;
    FileChanges missing({native(dir.filePath("no-such-folder/system.json"))});
    EXPECT_FALSE(missing.watching());

    const QString folder = dir.filePath("root");
    ASSERT_TRUE(QDir().mkpath(folder));
    FileChanges watch({native(folder + "/system.json")});
    ASSERT_TRUE(watch.watching());
    // Losing the folder ends the watch and also moves the count, so a reader that only compares
    // counts still notices.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_TRUE(eventually([&] { return !watch.watching(); }));
    EXPECT_GT(watch.count(), 0u);
}

TEST(FileChanges, EndsAtOnce)
{
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    {
        // Starting and ending both fall inside the measured time; the end must not wait for a file
        // to change.
        FileChanges watch({native(dir.filePath("system.json"))});
    }
    EXPECT_LT(timer.elapsed(), 1000);
}

// The session look-up's sources follow the platform root.
TEST(FileChanges, SessionSourcesAreTheRootsSystemFileAndThePasswdDatabase)
{
    // Must be in place before the list is asked for, as the first path is built from it.
    kdtest::ScopedRoot root;
    const std::vector<std::string> files = kdwin::sessionSourceFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], native(root.path() + "/system.json"));
    EXPECT_EQ(files[1], "/etc/passwd");
}
