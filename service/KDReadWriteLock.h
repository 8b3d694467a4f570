// A readers-writer lock that prefers readers: any number of readers share
// it, a writer holds it alone, and a reader that arrives while other readers
// hold it enters at once even when a writer is waiting. The cache is read far
// more often than written (the home screen polls it every 100 ms), and a
// reader never waits behind a writer that itself waits for readers.
//
// Not re-entrant. Every lock is released by the thread that took it; the
// guards of KDClientData make sure of that.
#pragma once

#include <condition_variable>
#include <mutex>

class KDReadWriteLock
{
public:
    KDReadWriteLock() = default;
    KDReadWriteLock(const KDReadWriteLock &) = delete;
    KDReadWriteLock &operator=(const KDReadWriteLock &) = delete;

    void lockShared();
    void unlockShared();
    void lock();
    void unlock();

private:
    std::mutex mutex;
    std::condition_variable readersGone;
    std::condition_variable writerGone;
    int readers = 0;
    int waitingWriters = 0;
    bool writer = false;
};
