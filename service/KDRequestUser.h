// Asks for a user's configuration records (reply 210).
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDRequestUser : public KDSocketStructure
{
public:
    static constexpr int Code = 126;

    KDRequestUser();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }

private:
    int32_t userId = 0;
};
