// Turns SafeSearch on (1) or off (0) for a profile.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

// The state is a 32-bit field, unlike the one-byte switch of KDRequestEnableUser, so the two
// layouts differ.
class KDRequestSetSafeSearch : public KDSocketStructure
{
public:
    static constexpr int Code = 132;

    KDRequestSetSafeSearch();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }
    void setState(int32_t value) { state = value; }
    int32_t getState() const { return state; }

private:
    int32_t userId = 0;
    // A request built without setState turns SafeSearch off.
    int32_t state = 0;
};
