#include "CXRStringList.h"

int32_t CXRStringList::compareParams(const CXRParam &a, const CXRParam &b) const
{
    return compareValues(
        a, b, [](const std::u16string &x, const std::u16string &y) { return x.compare(y); });
}
