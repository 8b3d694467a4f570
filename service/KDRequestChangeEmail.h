// Changes the parent's e-mail address.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>
#include <string>

// The address is the whole payload; no user id goes with it.
class KDRequestChangeEmail : public KDSocketStructure
{
public:
    static constexpr int Code = 119;

    KDRequestChangeEmail();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setEmail(const std::u16string &value) { email = value; }
    std::u16string getEmail() const { return email; }

private:
    // Empty until setEmail or fromByteArray fills it, and sent empty if neither has.
    std::u16string email;
};
