/*
 * Works on 64-bit magnitudes and puts the sign back last, so one rounding step serves both signs.
 */
#include "KdMulDiv.h"

#include <cstdlib>

namespace kdwin {

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator)
{
    if (denominator == 0)
        return -1;
    const int64_t product = int64_t(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    // |product| < 2^62 and |denominator| <= 2^31, so the magnitudes fit.
    const uint64_t p = static_cast<uint64_t>(product < 0 ? -product : product);
    const uint64_t d
        = static_cast<uint64_t>(denominator < 0 ? -int64_t(denominator) : int64_t(denominator));
    // Adding half the divisor rounds halves up: 5 × 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3.
    const uint64_t q = (p + d / 2) / d;
    if (q > uint64_t(INT32_MAX))
        return -1;
    return negative ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
}

} // namespace kdwin
