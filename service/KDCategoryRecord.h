// The service's tree of web categories: groups (ids from 100) holding
// categories (ids below 100), as reply 216 carries them.
#pragma once

#include "KDCodeTables.h"

#include <string>
#include <vector>

struct KDCategoryRecord
{
    KD::CategoryID id = KD::CategoryID(0);
    std::u16string name;
    // Comma-separated ages, for example "13,18,0"; carried and logged, never interpreted.
    std::u16string profiles;
};

struct KDCategoryGroupRecord
{
    KD::CategoryID id = KD::CategoryID(0);
    std::u16string name;
    std::vector<KDCategoryRecord> subCategories;
};
