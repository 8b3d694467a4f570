// Asks for a user's configuration records (reply 210).
#pragma once

#include "KDUserIdRequest.h"

class KDRequestUser : public KDUserIdRequest
{
public:
    static constexpr int Code = 126;

    KDRequestUser() : KDUserIdRequest(Code, false) {}
};
