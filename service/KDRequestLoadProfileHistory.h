// Asks for a profile's recent activity (reply 215).
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

// The id selects whose activity is returned; no period or limit is sent with it.
class KDRequestLoadProfileHistory : public KDSocketStructure
{
public:
    static constexpr int Code = 141;

    KDRequestLoadProfileHistory();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(uint32_t value) { userId = value; }
    uint32_t getUserId() const { return userId; }

private:
    // Unsigned here, so a signed -1 passed to setUserId is held as 4294967295.
    uint32_t userId = 0;
};
