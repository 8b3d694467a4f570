// Changes the protection level of a profile.
#pragma once

#include "KDCodeTables.h"
#include "KDUserIdRequest.h"

// true goes with the use of the base class's byte, which holds the level here; requests with only
// a user id pass false.
class KDRequestChangeLevel : public KDUserIdRequest
{
public:
    static constexpr int Code = 117;

    KDRequestChangeLevel() : KDUserIdRequest(Code, true) {}

    void setLevel(KD::UserLevel value) { byte = value; }
    KD::UserLevel getLevel() const { return static_cast<KD::UserLevel>(byte); }
};
