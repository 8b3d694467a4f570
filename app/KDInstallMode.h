// "InstallMode" of the service's uninstall key: whether an update may be
// installed without the parent's confirmation. The key belongs to the
// installer; the program reads and writes this one value of it.
#pragma once

#include <string>

namespace KD {

class InstallMode
{
public:
    // The service's uninstall key under HKEY_LOCAL_MACHINE, in the 64-bit
    // view (a 32-bit reader opens it with KEY_WOW64_32KEY).
    static constexpr char16_t UninstallKey[]
        = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rador";
    // The same key as a 32-bit process on a 64-bit system writes it.
    static constexpr char16_t UninstallKeyWow64[]
        = u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rador";

    // The key path this process uses.
    static std::u16string keyPath();
    // The value's leading decimal number. 0 (also when the key cannot be
    // opened, or the value is missing, which then is written as "0") means
    // that an update needs the parent's confirmation.
    static int read();
    // Writes the mode as decimal text; a failure is logged, not reported.
    static void write(int mode);
};

} // namespace KD
