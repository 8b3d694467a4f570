// The stop event a watching thread sleeps on: the deadline ends the sleep
// without a request, a request ends it at once, and stays.
#include "KdStopEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(StopEvent, SleepsUntilTheDeadlineOrARequest)
{
    kdwin::StopEvent stop;
    Clock::time_point begin = Clock::now();
    EXPECT_FALSE(stop.waitUntil(begin + milliseconds(30)));
    EXPECT_GE(Clock::now() - begin, milliseconds(30));
    EXPECT_FALSE(stop.waitUntil(begin)) << "a deadline gone by returns at once";

    std::thread requester([&stop] {
        std::this_thread::sleep_for(milliseconds(20));
        stop.set();
    });
    begin = Clock::now();
    EXPECT_TRUE(stop.waitUntil(begin + std::chrono::seconds(30)));
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(5));
    requester.join();

    EXPECT_TRUE(stop.isSet());
    begin = Clock::now();
    EXPECT_TRUE(stop.waitUntil(begin + std::chrono::seconds(30))) << "the request stays";
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(1));
}
