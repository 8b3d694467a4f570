// Gives (1) or withdraws (0) consent to usage statistics.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

// No user id travels with the flag, so the choice is not tied to a profile.
class KDRequestChangeStatistic : public KDSocketStructure
{
public:
    static constexpr int Code = 122;

    KDRequestChangeStatistic();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setAllowStatistic(uint8_t value) { allowStatistic = value; }
    uint8_t getAllowStatistic() const { return allowStatistic; }

private:
    // A request built without setAllowStatistic withdraws consent.
    uint8_t allowStatistic = 0;
};
