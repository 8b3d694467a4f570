#include "KDFPTextCompare.h"

#include <algorithm>

namespace KD {
namespace FP {

namespace {
bool equalUnits(const char16_t *a, size_t aSize, const char16_t *b, size_t bSize)
{
    const size_t longest = std::max(aSize, bSize);
    unsigned difference = aSize == bSize ? 0u : 1u;
    for (size_t i = 0; i < longest; ++i) {
        const unsigned left = i < aSize ? a[i] : 0u;
        const unsigned right = i < bSize ? b[i] : 0u;
        difference |= left ^ right;
    }
    // Read through a volatile so the loop is not cut short at the first
    // difference by the optimiser.
    volatile unsigned result = difference;
    return result == 0;
}
} // namespace

bool equalInConstantTime(const std::u16string &a, const std::u16string &b)
{
    return equalUnits(a.data(), a.size(), b.data(), b.size());
}

bool equalInConstantTime(const QString &a, const QString &b)
{
    return equalUnits(reinterpret_cast<const char16_t *>(a.utf16()), size_t(a.size()),
                      reinterpret_cast<const char16_t *>(b.utf16()), size_t(b.size()));
}

} // namespace FP
} // namespace KD
