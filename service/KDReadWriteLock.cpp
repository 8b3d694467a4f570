#include "KDReadWriteLock.h"

void KDReadWriteLock::lockShared()
{
    std::unique_lock<std::mutex> guard(mutex);
    // Only a writer inside keeps a reader out; a waiting writer does not.
    writerGone.wait(guard, [this] { return !writer; });
    ++readers;
}

void KDReadWriteLock::unlockShared()
{
    std::lock_guard<std::mutex> guard(mutex);
    if (--readers == 0 && waitingWriters > 0)
        readersGone.notify_one();
}

void KDReadWriteLock::lock()
{
    std::unique_lock<std::mutex> guard(mutex);
    ++waitingWriters;
    readersGone.wait(guard, [this] { return !writer && readers == 0; });
    --waitingWriters;
    writer = true;
}

void KDReadWriteLock::unlock()
{
    std::lock_guard<std::mutex> guard(mutex);
    writer = false;
    // Readers first, as the rule says; a writer left waiting is woken when
    // the last of them leaves, or here when no reader was waiting.
    writerGone.notify_all();
    if (waitingWriters > 0)
        readersGone.notify_one();
}
