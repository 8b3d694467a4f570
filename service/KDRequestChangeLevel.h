// Changes the protection level of a profile.
#pragma once

#include "KDCodeTables.h"
#include "KDSocketStructure.h"

#include <cstdint>

class KDRequestChangeLevel : public KDSocketStructure
{
public:
    static constexpr int Code = 117;

    KDRequestChangeLevel();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }
    void setLevel(KD::UserLevel value) { level = value; }
    KD::UserLevel getLevel() const { return level; }

private:
    int32_t userId = 0;
    KD::UserLevel level = KD::LevelUndefined;
};
