// The names of the profiles the data manager holds in its cache, which a new
// or renamed profile must not repeat.
#pragma once

#include <QStringList>

namespace KD {

// Every cached profile's name, the parent and the default profile included,
// leaving out the profile `exceptUserId` (a profile being renamed is not its
// own rival).
QStringList cachedProfileNames(int exceptUserId = -1);

} // namespace KD
