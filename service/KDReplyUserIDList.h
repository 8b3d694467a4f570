// The ids of every user the service knows.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>
#include <vector>

// The payload is a 32-bit count followed by that many signed 32-bit ids.
class KDReplyUserIDList : public KDSocketStructure
{
public:
    static constexpr int Code = 209;

    KDReplyUserIDList();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    // Returns a copy, so changing it leaves the message as it is.
    std::vector<int32_t> getIds() const { return ids; }
    void setIds(const std::vector<int32_t> &value) { ids = value; }

private:
    std::vector<int32_t> ids;
};
