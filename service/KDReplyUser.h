// A user's configuration records: the user and its profile, each in the
// model's binary form.
#pragma once

#include "CXRProfile.h"
#include "CXRUser.h"
#include "KDSocketStructure.h"

#include <cstdint>

class KDReplyUser : public KDSocketStructure
{
public:
    static constexpr int Code = 210;

    KDReplyUser();

    // 2 when the model rejects either record; then neither member changes.
    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    CXRProfile getProfile() const { return profile; }
    void setUser(const CXRUser &value) { user = value; }
    void setProfile(const CXRProfile &value) { profile = value; }

private:
    // Read only to validate the reply.
    CXRUser user;
    CXRProfile profile;
};
