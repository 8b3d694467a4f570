// Renames a profile. Its setName sets the new name in the payload and hides
// the base class's setter of the header name, which stays empty.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>
#include <string>

class KDRequestChangeUserName : public KDSocketStructure
{
public:
    static constexpr int Code = 115;

    KDRequestChangeUserName();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }
    void setName(const std::u16string &value) { name = value; }
    std::u16string getName() const { return name; }

private:
    int32_t userId = 0;
    std::u16string name;
};
