// A profile's SafeSearch state as the service holds it (1 on, 0 off).
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDReplySafeSearch : public KDSocketStructure
{
public:
    static constexpr int Code = 212;

    KDReplySafeSearch();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    int32_t getState() const { return state; }
    void setState(int32_t value) { state = value; }

private:
    int32_t state = 0;
};
