// Replaces the weekly planning of a profile.
#pragma once

#include "KDSocketStructure.h"

#include <array>
#include <cstdint>

class KDRequestModifyPlanning : public KDSocketStructure
{
public:
    static constexpr int Code = 111;

    KDRequestModifyPlanning();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }
    // 336 bytes, one per half-hour from Sunday 00:00.
    void setPlanning(const uint8_t *table);
    std::array<uint8_t, 336> getPlanning() const { return planning; }

private:
    int32_t userId = 0;
    std::array<uint8_t, 336> planning = {};
};
