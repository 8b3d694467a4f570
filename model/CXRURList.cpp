/*
 * Orders parameters by Start, reducing the comparison's result to -1, 0 or 1.
 */
#include "CXRURList.h"

int32_t CXRURList::compareParams(const CXRParam &a, const CXRParam &b) const
{
    const int r = a.Start.compare(b.Start);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
