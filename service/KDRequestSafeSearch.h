// Asks for a profile's SafeSearch state (reply 212).
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDRequestSafeSearch : public KDSocketStructure
{
public:
    static constexpr int Code = 131;

    KDRequestSafeSearch();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }

private:
    int32_t userId = 0;
};
