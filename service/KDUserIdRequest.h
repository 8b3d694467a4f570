// The form shared by the requests about one profile: the user id, and for
// some one byte after it (a level, enabled or not). Each request keeps a
// class and a code of its own; this base writes and reads the payload.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDUserIdRequest : public KDSocketStructure
{
public:
    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }

protected:
    // `withByte`: the payload carries `byte` after the id.
    KDUserIdRequest(int code, bool withByte) : KDSocketStructure(code), withByte(withByte) {}

    uint8_t byte = 0;

private:
    const bool withByte;
    int32_t userId = 0;
};
