/*
 * Orders texts by UTF-16 code units, giving compareParams and the base class's valueCompare the
 * same function so that both agree.
 */
#include "CXRStringList.h"

namespace {
int codeUnits(const std::u16string &x, const std::u16string &y)
{
    // Case counts: "B" (0x42) sorts before "a" (0x61).
    return x.compare(y);
}
} // namespace

int32_t CXRStringList::compareParams(const CXRParam &a, const CXRParam &b) const
{
    return compareValues(a, b, codeUnits);
}

CXRParamList::TextCompare CXRStringList::valueCompare() const
{
    return codeUnits;
}
