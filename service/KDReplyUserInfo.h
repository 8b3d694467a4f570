// One profile's 192-byte record.
#pragma once

#include "KDSocketStructure.h"
#include "KDUserInfo.h"

#include <cstdint>

// The record's inner layout belongs to KDUserInfo; this class adds only the message around it.
class KDReplyUserInfo : public KDSocketStructure
{
public:
    static constexpr int Code = 211;

    KDReplyUserInfo();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    KDUserInfo getUserInfo() const { return info; }
    void setUserInfo(const KDUserInfo &value) { info = value; }

private:
    // Replaced whole by fromByteArray, and only once a full record is present.
    KDUserInfo info;
};
