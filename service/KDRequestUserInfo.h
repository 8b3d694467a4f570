// Asks for a user's 192-byte record (reply 211).
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDRequestUserInfo : public KDSocketStructure
{
public:
    static constexpr int Code = 127;

    KDRequestUserInfo();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }

private:
    int32_t userId = 0;
};
