// The machine's identifier in the form of a Windows GUID text
// ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower case).
#pragma once

#include <string>

namespace kdwin {

// Derived once, for this application only, from a hash of /etc/machine-id
// (the raw id never leaves this function).
std::u16string machineGuid();

} // namespace kdwin
