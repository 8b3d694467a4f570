// Sets the password of a profile (user id 0: the parent account). The first
// text is always sent empty by this program.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>
#include <string>

class KDRequestChangePassword : public KDSocketStructure
{
public:
    static constexpr int Code = 116;

    KDRequestChangePassword();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }
    void setOldPassword(const std::u16string &value) { oldPassword = value; }
    std::u16string getOldPassword() const { return oldPassword; }
    void setPassword(const std::u16string &value) { password = value; }
    std::u16string getPassword() const { return password; }

private:
    int32_t userId = 0;
    std::u16string oldPassword;
    std::u16string password;
};
