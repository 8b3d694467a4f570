// Asks the service to download the update it found.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDRequestDownloadUpdate : public KDSocketStructure
{
public:
    static constexpr int Code = 140;

    KDRequestDownloadUpdate();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setFlag(uint8_t value) { flag = value; }
    uint8_t getFlag() const { return flag; }

private:
    uint8_t flag = 0;
};
