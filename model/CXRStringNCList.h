// Parameter list of type 3: texts compare without regard to case (C locale).
#pragma once

#include "CXRParamList.h"

class CXRStringNCList : public CXRParamList
{
public:
    explicit CXRStringNCList(const std::u16string &name = std::u16string(), uint32_t options = 0)
        : CXRParamList(name, options, StringNCType)
    {
    }
    int32_t compareParams(const CXRParam &a, const CXRParam &b) const override;

protected:
    TextCompare valueCompare() const override;
};
