// Asks for the parent account's configuration entry (reply 206).
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDRequestConfigEntry : public KDSocketStructure
{
public:
    static constexpr int Code = 121;

    KDRequestConfigEntry();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;
};
