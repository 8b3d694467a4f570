// Parameter list of type 5: site addresses, ordered by the code units of Start alone.
#pragma once

#include "CXRParamList.h"

class CXRURList : public CXRParamList
{
public:
    explicit CXRURList(const std::u16string &name = std::u16string(), uint32_t options = 0)
        : CXRParamList(name, options, URLType)
    {
    }
    int32_t compareParams(const CXRParam &a, const CXRParam &b) const override;
};
