// Logs a profile in.
#pragma once

#include "KDUserIdRequest.h"

// The user id is the whole payload, hence the false passed to the base.
class KDRequestChangeLoggedUser : public KDUserIdRequest
{
public:
    static constexpr int Code = 118;

    KDRequestChangeLoggedUser() : KDUserIdRequest(Code, false) {}
};
