// A profile's recent activity as the service reports it in reply 215, and
// the records it is made of. The records are carried byte for byte; only the
// fields the activity page reads are named.
#pragma once

#include <cstdint>
#include <vector>

struct STBlockingPages
{
    static constexpr uint32_t Size = 28;
    int32_t day = 0;             // 0 today, 1 yesterday, up to 6
    int32_t outsideHours = 0;    // pages blocked outside the allowed hours
    int32_t blocked[2] = {0, 0}; // shown added together as blocked sites
    uint8_t rest[12] = {};       // carried unchanged
};

struct STBlockingTimes
{
    static constexpr uint32_t Size = 12;
    int32_t day = 0;     // 0 today, 1 yesterday, up to 6
    int32_t minutes = 0; // surf time of the day
    uint8_t night = 0;   // not 0: browsing between 0:00 and 6:00
    uint8_t rest[3] = {};
};

struct STProfileHistory_ID
{
    static constexpr uint32_t Size = 12;
    int32_t id = -1;
    int32_t begin = 0; // seconds since 1970
    int32_t end = 0;
};

struct KDProfileHistory
{
    int32_t id = -1;
    int32_t begin = 0;
    int32_t end = 0;
    std::vector<STBlockingTimes> times;
    std::vector<STBlockingPages> pages;
};
