// Asks for a profile's SafeSearch state (reply 212).
#pragma once

#include "KDUserIdRequest.h"

class KDRequestSafeSearch : public KDUserIdRequest
{
public:
    static constexpr int Code = 131;

    KDRequestSafeSearch() : KDUserIdRequest(Code, false) {}
};
