// The browsers closed before the protection changes, so that none keeps
// pages or settings of the protection it ran under.
#pragma once

#include <string>
#include <vector>

namespace KD {

// The executables' names, in the order they are closed; a running program
// matches a name only exactly, case included.
std::vector<std::u16string> browserProcessNames();

} // namespace KD
