#include "CXRNumericList.h"

#include "KdStringCompare.h"

int32_t CXRNumericList::compareParams(const CXRParam &a, const CXRParam &b) const
{
    return compareValues(a, b, [](const std::u16string &x, const std::u16string &y) {
        return kdwin::StrCmpLogicalW(x, y);
    });
}
