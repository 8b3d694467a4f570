// Asks the service to send a broadcast of the given type to the running
// interface (a second copy of the program uses it to show the first one).
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDRequestBroadcast : public KDSocketStructure
{
public:
    static constexpr int Code = 128;

    KDRequestBroadcast();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setBroadcastType(int32_t value) { broadcastType = value; }
    int32_t getBroadcastType() const { return broadcastType; }

private:
    int32_t broadcastType = 0;
};
