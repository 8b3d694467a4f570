#include "KdStopEvent.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace kdwin {

StopEvent::StopEvent() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopEvent::~StopEvent()
{
    if (fd >= 0)
        ::close(fd);
}

void StopEvent::set()
{
    stopped.store(true, std::memory_order_release);
    if (fd < 0)
        return;
    const uint64_t one = 1;
    while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool StopEvent::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    for (;;) {
        if (isSet())
            return true;
        const steady_clock::duration left = deadline - steady_clock::now();
        if (left <= steady_clock::duration::zero())
            return false;
        if (fd < 0) {
            // Without the event (no file descriptor left): short naps, so a
            // request still ends the sleep soon.
            std::this_thread::sleep_for(std::min<steady_clock::duration>(left, milliseconds(10)));
            continue;
        }
        const auto ns = duration_cast<nanoseconds>(left).count();
        const timespec timeout{time_t(ns / 1000000000), long(ns % 1000000000)};
        pollfd wake{fd, POLLIN, 0};
        // The event stays readable once set: every later wait returns at once.
        ::ppoll(&wake, 1, &timeout, nullptr);
    }
}

} // namespace kdwin
