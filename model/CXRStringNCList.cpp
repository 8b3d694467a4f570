/*
 * Orders texts without regard to case, giving compareParams and valueCompare the same function so
 * that both agree.
 */
#include "CXRStringNCList.h"

#include "KdStringCompare.h"

namespace {
int withoutCase(const std::u16string &x, const std::u16string &y)
{
    // "abc" and "ABC" give 0 and so count as equal.
    return kdwin::_wcsicmp(x, y);
}
} // namespace

int32_t CXRStringNCList::compareParams(const CXRParam &a, const CXRParam &b) const
{
    return compareValues(a, b, withoutCase);
}

CXRParamList::TextCompare CXRStringNCList::valueCompare() const
{
    return withoutCase;
}
