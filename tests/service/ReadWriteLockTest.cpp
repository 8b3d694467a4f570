#include "KDReadWriteLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Many readers and one writer: the writer is always alone and no reader ever sees a half-made
// change.
TEST(ReadWriteLockTest, WriterIsAloneUnderContention)
{
    KDReadWriteLock lock;
    std::atomic<int> readersInside{0};
    std::atomic<int> writersInside{0};
    std::atomic<bool> broken{false};
    int a = 0;
    int b = 0;

    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&] {
            // A bounded run: readers are preferred, so endless readers
            // could keep the writer out for good.
            for (int i = 0; i < 2000; ++i) {
                lock.lockShared();
                ++readersInside;
                if (writersInside.load() != 0 || a != b)
                    broken = true;
                --readersInside;
                lock.unlockShared();
                std::this_thread::yield();
            }
        });
    }
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            lock.lock();
            if (++writersInside != 1 || readersInside.load() != 0)
                broken = true;
            ++a;
            std::this_thread::yield();
            ++b;
            --writersInside;
            lock.unlock();
        }
    });
    writer.join();
    for (auto &t : readers)
        t.join();

    EXPECT_FALSE(broken.load());
    EXPECT_EQ(a, 2000);
    EXPECT_EQ(b, 2000);
}

// A reader that arrives while another reader holds the lock enters at once,
// even though a writer is already waiting.
TEST(ReadWriteLockTest, ReadersArePreferredOverAWaitingWriter)
{
    KDReadWriteLock lock;
    lock.lockShared();
    std::atomic<bool> writerIn{false};
    std::thread writer([&] {
        lock.lock();
        writerIn = true;
        lock.unlock();
    });
    std::this_thread::sleep_for(20ms); // let the writer start waiting

    auto second = std::async(std::launch::async, [&] {
        lock.lockShared();
        const bool writerWasIn = writerIn.load();
        lock.unlockShared();
        return writerWasIn;
    });
    ASSERT_EQ(second.wait_for(5s), std::future_status::ready) << "the second reader was kept out";
    EXPECT_FALSE(second.get());
    EXPECT_FALSE(writerIn.load());

    lock.unlockShared();
    writer.join();
    EXPECT_TRUE(writerIn.load());
}

TEST(ReadWriteLockTest, WriterKeepsReadersOutUntilItLeaves)
{
    KDReadWriteLock lock;
    lock.lock();
    std::atomic<bool> readerIn{false};
    std::thread reader([&] {
        lock.lockShared();
        readerIn = true;
        lock.unlockShared();
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(readerIn.load());
    lock.unlock();
    reader.join();
    EXPECT_TRUE(readerIn.load());

    // Two writers one after the other.
    lock.lock();
    auto other = std::async(std::launch::async, [&] {
        lock.lock();
        lock.unlock();
    });
    EXPECT_EQ(other.wait_for(20ms), std::future_status::timeout);
    lock.unlock();
    EXPECT_EQ(other.wait_for(5s), std::future_status::ready);
}

} // namespace
