// Asks the service whether a password fits a profile (reply 200). Its setName
// sets the profile's name in the payload and hides the base class's setter of
// the header name, which stays empty.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>
#include <string>

class KDRequestValidatePassword : public KDSocketStructure
{
public:
    static constexpr int Code = 101;

    KDRequestValidatePassword();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setName(const std::u16string &value) { name = value; }
    std::u16string getName() const { return name; }
    void setPassword(const std::u16string &value) { password = value; }
    std::u16string getPassword() const { return password; }

private:
    std::u16string name;
    std::u16string password;
};
