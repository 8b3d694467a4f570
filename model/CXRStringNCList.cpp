#include "CXRStringNCList.h"

#include "KdStringCompare.h"

int32_t CXRStringNCList::compareParams(const CXRParam &a, const CXRParam &b) const
{
    return compareValues(a, b, [](const std::u16string &x, const std::u16string &y) {
        return kdwin::_wcsicmp(x, y);
    });
}
