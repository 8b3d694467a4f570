// Deletes a profile.
#pragma once

#include "KDUserIdRequest.h"

// Only the user id is sent, so the base gets false.
class KDRequestDeleteUser : public KDUserIdRequest
{
public:
    static constexpr int Code = 113;

    KDRequestDeleteUser() : KDUserIdRequest(Code, false) {}
};
