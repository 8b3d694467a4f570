// The service's yes-or-no answer to most requests.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDReplyTrueFalse : public KDSocketStructure
{
public:
    static constexpr int Code = 200;

    KDReplyTrueFalse();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    // Any nonzero byte counts as true; before a good parse the answer is false.
    bool getResult() const { return result != 0; }
    void setResult(uint8_t value) { result = value; }

private:
    uint8_t result = 0;
};
