// The machine's enabled local Windows accounts, read page by page from the
// system's display list. The data manager's RID list and the wizard's account
// step both walk them here, so the finish's re-check agrees with the list the
// parent chose from.
#pragma once

#include "../platform/KdAccounts.h"

#include <functional>

namespace KD {

// Calls `visit` for every enabled local account, in the system's order.
// Returns NERR_Success once the list is read to its end, else the status of
// the call that failed (the accounts before it were visited).
kdwin::NET_API_STATUS
forEachEnabledLocalAccount(const std::function<void(const kdwin::NET_DISPLAY_USER &)> &visit);

} // namespace KD
