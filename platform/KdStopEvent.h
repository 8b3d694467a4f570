// A stop request that a thread sleeps on until a deadline. The sleep is one
// system call and a request ends it at once. Unlike a condition variable's
// wait, waking at the deadline takes no mutex (glibc marks a mutex taken back
// after a wait as contended, so its unlock costs one more call): a thread
// that looks at something every step makes no call but its sleep while the
// step finds nothing to do.
#pragma once

#include <atomic>
#include <chrono>

namespace kdwin {

class StopEvent
{
public:
    StopEvent();
    ~StopEvent();
    StopEvent(const StopEvent &) = delete;
    StopEvent &operator=(const StopEvent &) = delete;

    // From any thread; the request stays.
    void set();
    bool isSet() const { return stopped.load(std::memory_order_acquire); }
    // Sleeps until the deadline on the steady clock; true when a stop was
    // requested (before or during the sleep).
    bool waitUntil(std::chrono::steady_clock::time_point deadline);

private:
    std::atomic<bool> stopped{false};
    int fd = -1;
};

} // namespace kdwin
