// Scaling of a 32-bit number by a ratio without intermediate overflow.
#pragma once

#include "KdWinTypes.h"

namespace kdwin {

// number × numerator / denominator, the product taken in 64 bits and the
// quotient rounded to the nearest integer, halves away from zero. -1 when
// the denominator is 0 or the result does not fit in 32 bits.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);

} // namespace kdwin
