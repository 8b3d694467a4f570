// Logs a profile in.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDRequestChangeLoggedUser : public KDSocketStructure
{
public:
    static constexpr int Code = 118;

    KDRequestChangeLoggedUser();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }

private:
    int32_t userId = 0;
};
