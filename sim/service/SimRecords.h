// The records the simulated service sends about one profile: the 192-byte
// record of reply 211, the configuration objects of reply 210 and the
// activity week of reply 215.
#pragma once

#include "SimUser.h"

#include "CXRProfile.h"
#include "CXRUser.h"
#include "KDProfileHistory.h"
#include "KDUserInfo.h"

namespace kdsim {

KDUserInfo userInfo(const SimUser &user);
CXRUser userRecord(const SimUser &user);
// Restrictions 1 (normal categories), 3 (locked categories) and 4 (personal
// sites) under period 1, the planning (uniform when every half-hour holds the
// same value) with the quotas, and SafeSearch.
CXRProfile profileRecord(const SimUser &user);
// Seven days of plausible activity ending at `now` (seconds since 1970).
KDProfileHistory madeUpWeek(int32_t id, qint64 now);

} // namespace kdsim
