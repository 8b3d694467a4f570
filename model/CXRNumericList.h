// Parameter list of type 1: digit runs compare by their numeric value, the rest without case.
#pragma once

#include "CXRParamList.h"

class CXRNumericList : public CXRParamList
{
public:
    explicit CXRNumericList(const std::u16string &name = std::u16string(), uint32_t options = 0)
        : CXRParamList(name, options, NumericType)
    {
    }
    int32_t compareParams(const CXRParam &a, const CXRParam &b) const override;

protected:
    TextCompare valueCompare() const override;
};
