// The tree of category groups and their categories. Unlike the other
// messages, its texts are preceded by a count of UTF-16 units, not bytes.
#pragma once

#include "KDCategoryRecord.h"
#include "KDSocketStructure.h"

#include <cstdint>
#include <vector>

class KDReplyCategoryList : public KDSocketStructure
{
public:
    static constexpr int Code = 216;

    KDReplyCategoryList();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    std::vector<KDCategoryGroupRecord> getCategoryGroups() const { return groups; }
    void setCategoryGroups(const std::vector<KDCategoryGroupRecord> &value) { groups = value; }

private:
    std::vector<KDCategoryGroupRecord> groups;
};
