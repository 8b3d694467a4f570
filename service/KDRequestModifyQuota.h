// Replaces the seven daily quotas of a profile, Monday first, in hours from
// 1 to 24 (24 unlimited).
#pragma once

#include "KDSocketStructure.h"

#include <array>
#include <cstdint>

// Quotas are 32-bit numbers here, while KDRequestAddUser sends them as single bytes; the two
// payloads are not interchangeable.
class KDRequestModifyQuota : public KDSocketStructure
{
public:
    static constexpr int Code = 112;

    KDRequestModifyQuota();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }
    // The index is the day's place in the payload, from 0 for Monday to 6 for Sunday.
    void setMonday(int value) { quotas[0] = value; }
    void setTuesday(int value) { quotas[1] = value; }
    void setWednesday(int value) { quotas[2] = value; }
    void setThursday(int value) { quotas[3] = value; }
    void setFriday(int value) { quotas[4] = value; }
    void setSaturday(int value) { quotas[5] = value; }
    void setSunday(int value) { quotas[6] = value; }
    std::array<int32_t, 7> getQuotas() const { return quotas; }

private:
    int32_t userId = 0;
    // Starts at 0, outside the range of 1 to 24, so all seven days need setting before sending.
    std::array<int32_t, 7> quotas = {};
};
