// The machine's identifier in the form of a Windows GUID text
// ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower case).
#pragma once

#include <string>

namespace kdwin {

// The value the registry holds as HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Cryptography" "MachineGuid"; seeded there with the
// derived value when missing.
std::u16string machineGuid();

// Derived, for this application only, from a hash of the Linux machine id
// (the raw id never leaves this function).
std::u16string derivedMachineGuid();

} // namespace kdwin
