// Windows-shaped security identifiers for Linux users: every uid maps to
// "S-1-5-21-a-b-c-<uid>", a, b and c being taken from the machine GUID so the
// domain part is stable per machine; root is the local system "S-1-5-18".
#pragma once

#include <string>
#include <sys/types.h>

namespace kdwin {

std::u16string sidStringForUid(uid_t uid);

} // namespace kdwin
