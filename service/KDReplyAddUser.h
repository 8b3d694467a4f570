// The service's answer to adding a profile: whether it was added and its id.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDReplyAddUser : public KDSocketStructure
{
public:
    static constexpr int Code = 208;

    KDReplyAddUser();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    uint8_t getOk() const { return ok; }
    int32_t getUserId() const { return userId; }
    void setOk(uint8_t value) { ok = value; }
    void setUserId(int32_t value) { userId = value; }

private:
    uint8_t ok = 0;
    int32_t userId = 0;
};
