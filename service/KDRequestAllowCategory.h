// Allows or blocks categories and category groups for a profile. At most 200
// items travel in one request; further adds are dropped.
#pragma once

#include "KDCodeTables.h"
#include "KDSocketStructure.h"

#include <cstdint>
#include <vector>

class KDRequestAllowCategory : public KDSocketStructure
{
public:
    static constexpr int Code = 110;
    static constexpr uint32_t MaxItems = 200;

    struct Item
    {
        KD::CategoryID categoryId = KD::CategoryID(0);
        uint8_t allowed = 0;
    };

    KDRequestAllowCategory();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }
    void addItem(int32_t categoryId, bool allowed);
    uint32_t getCount() const { return static_cast<uint32_t>(items.size()); }
    std::vector<Item> getItems() const { return items; }

private:
    int32_t userId = 0;
    std::vector<Item> items;
};
