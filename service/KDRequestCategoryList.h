// Asks for the tree of category groups and categories (reply 216).
#pragma once

#include "KDSocketStructure.h"

#include <cstdint>

class KDRequestCategoryList : public KDSocketStructure
{
public:
    static constexpr int Code = 143;

    KDRequestCategoryList();

    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;
};
