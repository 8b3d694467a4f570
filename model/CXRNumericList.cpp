/*
 * Hands one digit-aware comparison to both compareParams and valueCompare, so single comparisons
 * and bulk placement agree: "2" sorts before "10".
 */
#include "CXRNumericList.h"

#include "KdStringCompare.h"

namespace {
int logical(const std::u16string &x, const std::u16string &y)
{
    return kdwin::StrCmpLogicalW(x, y);
}
} // namespace

int32_t CXRNumericList::compareParams(const CXRParam &a, const CXRParam &b) const
{
    return compareValues(a, b, logical);
}

CXRParamList::TextCompare CXRNumericList::valueCompare() const
{
    return logical;
}
