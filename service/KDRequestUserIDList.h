// Asks for the list of user ids (reply 209).
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDRequestUserIDList : public KDSocketStructure
{
public:
    static constexpr int Code = 125;

    KDRequestUserIDList();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;
};
