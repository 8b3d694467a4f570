// Parameter list of type 2: texts compare by their UTF-16 code units.
#pragma once

#include "CXRParamList.h"

class CXRStringList : public CXRParamList
{
public:
    explicit CXRStringList(const std::u16string &name = std::u16string(), uint32_t options = 0)
        : CXRParamList(name, options, StringType)
    {
    }
    int32_t compareParams(const CXRParam &a, const CXRParam &b) const override;

protected:
    TextCompare valueCompare() const override;
};
