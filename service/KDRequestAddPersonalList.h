// Adds sites to, or removes them from, a profile's allowed or blocked list.
// At most 200 items travel in one request; further adds are dropped.
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>
#include <string>
#include <vector>

class KDRequestAddPersonalList : public KDSocketStructure
{
public:
    static constexpr int Code = 109;
    static constexpr uint32_t MaxItems = 200;

    struct Item
    {
        uint8_t isAdd = 0;       // 1 add, 0 remove
        uint8_t isBlackList = 0; // 1 the blocked list, 0 the allowed list
        std::u16string url;
    };

    KDRequestAddPersonalList();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    void setUserId(int32_t value) { userId = value; }
    int32_t getUserId() const { return userId; }
    void addItem(const std::u16string &url, bool isAdd, bool isBlackList);
    uint32_t getCount() const { return static_cast<uint32_t>(items.size()); }
    std::vector<Item> getItems() const { return items; }

private:
    int32_t userId = 0;
    std::vector<Item> items;
};
