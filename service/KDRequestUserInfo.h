// Asks for a user's 192-byte record (reply 211).
#pragma once

#include "KDUserIdRequest.h"

class KDRequestUserInfo : public KDUserIdRequest
{
public:
    static constexpr int Code = 127;

    KDRequestUserInfo() : KDUserIdRequest(Code, false) {}
};
