// Asks the service to look for an update; the outcome comes as a broadcast.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDRequestCheckUpdate : public KDSocketStructure
{
public:
    static constexpr int Code = 139;

    KDRequestCheckUpdate();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setMode(uint8_t value) { mode = value; }
    uint8_t getMode() const { return mode; }

private:
    uint8_t mode = 0;
};
