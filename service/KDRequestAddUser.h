// Adds a child profile (reply 208 gives its id). Its setName sets the
// profile's name in the payload and hides the base class's setter of the
// header name, which stays empty.
#pragma once

#include "KDCodeTables.h"
#include "KDSocketStructure.h"

#include <array>
#include <cstdint>
#include <string>

class KDRequestAddUser : public KDSocketStructure
{
public:
    static constexpr int Code = 100;

    KDRequestAddUser();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setRid(int32_t value) { rid = value; }
    int32_t getRid() const { return rid; }
    void setName(const std::u16string &value) { name = value; }
    std::u16string getName() const { return name; }
    void setPassword(const std::u16string &value) { password = value; }
    std::u16string getPassword() const { return password; }
    void setLevel(KD::UserLevel value) { level = value; }
    KD::UserLevel getLevel() const { return level; }
    // Seven hours-per-day values, Monday first, 24 meaning unlimited.
    void setQuotas(const uint8_t *sevenDays);
    std::array<uint8_t, 7> getQuotas() const { return quotas; }
    // 336 bytes, one per half-hour from Sunday 00:00.
    void setPlanning(const uint8_t *table);
    std::array<uint8_t, 336> getPlanning() const { return planning; }

private:
    int32_t rid = 0;
    std::u16string name;
    std::u16string password;
    KD::UserLevel level = KD::LevelUndefined;
    std::array<uint8_t, 7> quotas;
    std::array<uint8_t, 336> planning;
};
