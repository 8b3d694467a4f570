// A family of any size for the link benchmark: the parent, the default and
// the offline profiles, and children with everyday settings (a few personal
// addresses, nights blocked, daily quotas, safe search), so the replies have
// the sizes a real family gives them.
#pragma once

#include "SimUser.h"

#include <cstdint>
#include <string>

namespace linkbench {

constexpr int32_t ParentId = 1;
constexpr int MinProfiles = 4;   // the three fixed profiles and one child
constexpr int MaxProfiles = 999; // profile ids stay below 1000

// `profiles` between MinProfiles and MaxProfiles, ids 1 to `profiles`. The
// parent's password is checked by the service (salted SHA-1), so a password
// check crosses the link.
kdsim::SimState benchFamily(int profiles, const std::u16string &parentPassword,
                            const std::u16string &secretAnswer);

} // namespace linkbench
