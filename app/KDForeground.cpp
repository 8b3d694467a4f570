/*
 * Grants the foreground right to the wildcard ASFW_ANY, not one process id.
 */
#include "KDForeground.h"

#include "KdLaunch.h"

namespace KD {

void allowAnyForegroundWindow()
{
    kdwin::AllowSetForegroundWindow(kdwin::ASFW_ANY);
}

} // namespace KD
