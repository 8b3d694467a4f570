/*
 * Reads and writes one registry text value under HKEY_LOCAL_MACHINE, falling back to 0 when
 * reading fails and to a log line when writing fails. Both directions open the key at the path
 * keyPath() picks for this process and close it before they return.
 */
#include "KDInstallMode.h"

#include "KDLogLine.h"
#include "KDWinProcess.h"
#include "KDWinRegistry.h"

#include <QString>

namespace KD {

std::u16string InstallMode::keyPath()
{
    return WinHelper::isWow64() ? UninstallKeyWow64 : UninstallKey;
}

int InstallMode::read()
{
    kdwin::HKEY key = nullptr;
    if (!WinHelper::createRegistryKey(HKEY_LOCAL_MACHINE, keyPath(), key))
        return 0;
    int mode = 0;
    std::u16string text;
    if (WinHelper::readRegistryString(key, u"InstallMode", text)) {
        // A leading decimal number; anything else counts as 0.
        const QString value = QString::fromStdU16String(text);
        // "2abc" gives 2; "abc", "-1" and a number too large for int give 0, because toInt fails
        // on the digits taken. The bound of 128 keeps out digits of other scripts, which isDigit()
        // accepts.
        int digits = 0;
        while (digits < value.size() && value.at(digits).isDigit()
               && value.at(digits).unicode() < 128)
            ++digits;
        bool ok = false;
        mode = value.left(digits).toInt(&ok);
        if (!ok)
            mode = 0;
    } else {
        WinHelper::writeRegistryString(key, u"InstallMode", u"0");
    }
    kdwin::RegCloseKey(key);
    return mode;
}

void InstallMode::write(int mode)
{
    kdwin::HKEY key = nullptr;
    if (!WinHelper::createRegistryKey(HKEY_LOCAL_MACHINE, keyPath(), key)) {
        KDLogLine::info() << "Could not open app key to set installation mode !!!";
        return;
    }
    if (!WinHelper::writeRegistryString(key, u"InstallMode",
                                        QString::number(mode).toStdU16String()))
        KDLogLine::info() << "Could not set installation mode !!!";
    kdwin::RegCloseKey(key);
}

} // namespace KD
