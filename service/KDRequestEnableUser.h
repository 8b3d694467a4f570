// Enables (1) or disables (0) a profile.
#pragma once

#include "KDUserIdRequest.h"

#include <cstdint>

// The switch travels in the base class's byte after the user id, which is why the constructor
// passes true.
class KDRequestEnableUser : public KDUserIdRequest
{
public:
    static constexpr int Code = 114;

    KDRequestEnableUser() : KDUserIdRequest(Code, true) {}

    void setEnabled(uint8_t value) { byte = value; }
    uint8_t getEnabled() const { return byte; }
};
