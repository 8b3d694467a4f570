// A profile's recent activity: blocked-page counters and surf times per day,
// and the period they cover.
#pragma once

#include "KDProfileHistory.h"
#include "KDSocketStructure.h"

#include <cstdint>
#include <vector>

class KDReplyLoadProfileHistory : public KDSocketStructure
{
public:
    static constexpr int Code = 215;

    KDReplyLoadProfileHistory();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    // Copies the five members into `history`, replacing what it held.
    void getProfileHistory(KDProfileHistory &history) const;
    void setProfileHistory(const KDProfileHistory &history);

private:
    int32_t id = -1;
    int32_t begin = 0;
    int32_t end = 0;
    std::vector<STBlockingTimes> times;
    std::vector<STBlockingPages> pages;
};
