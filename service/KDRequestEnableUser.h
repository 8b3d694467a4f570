// Enables (1) or disables (0) a profile.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDRequestEnableUser : public KDSocketStructure
{
public:
    static constexpr int Code = 114;

    KDRequestEnableUser();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }
    void setEnabled(uint8_t value) { enabled = value; }
    uint8_t getEnabled() const { return enabled; }

private:
    int32_t userId = 0;
    uint8_t enabled = 0;
};
