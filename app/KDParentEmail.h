// The parent's e-mail address: the syntax an address must have, and the
// address the installer stored in the service's uninstall key.
#pragma once

#include "../platform/KdRegistry.h"

#include <QString>

namespace KD {

class ParentEmail
{
public:
    // The whole text is one address whose top-level domain has 2 to 4
    // letters, in either case.
    static bool isValid(const QString &text);
    // "EmailAddress" of the uninstall key (32-bit view), or an empty text
    // when the key or the value cannot be read; each step is logged.
    static QString stored();
    // One text value of an open key, whatever its type, up to its first NUL.
    // Any registry error, a value longer than the 512-byte buffer included,
    // gives false, leaves `result` unchanged and logs nothing.
    static bool readRegistryString(kdwin::HKEY key, const QString &valueName, QString &result);
};

} // namespace KD
