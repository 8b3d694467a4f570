/*
 * Checks the form of a mail address and looks up the one stored in the service's uninstall key.
 * The lookup opens the key, reads the value through readRegistryString and closes the key before
 * it looks at the outcome. An empty string stands for a key or value that could not be read.
 */
#include "KDParentEmail.h"

#include "KDInstallMode.h"
#include "KDLogLine.h"

#include <QRegExp>
#include <algorithm>

namespace KD {

bool ParentEmail::isValid(const QString &text)
{
    QRegExp pattern(QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,4}\\b"),
                    Qt::CaseInsensitive, QRegExp::RegExp);
    return pattern.exactMatch(text);
}

QString ParentEmail::stored()
{
    // The plain path is right here even for a 32-bit process, because KEY_WOW64_32KEY below
    // selects the view.
    const char16_t *const uninstallKey = InstallMode::UninstallKey;
    KDLogLine::info() << "Openning uninstall key...";
    KDLogLine::info() << uninstallKey;
    kdwin::HKEY key = nullptr;
    // Read access is all a lookup needs; asking for more would fail for every
    // user without administrator rights although the value is readable.
    const kdwin::LSTATUS status = kdwin::RegOpenKeyExW(
        HKEY_LOCAL_MACHINE, uninstallKey, 0, kdwin::KEY_READ | kdwin::KEY_WOW64_32KEY, &key);
    if (status != static_cast<kdwin::LSTATUS>(kdwin::ERROR_SUCCESS)) {
        KDLogLine::trace() << "Open registry to get email failed!";
        return QString();
    }
    KDLogLine::info() << " UninstallKey == " << uninstallKey;
    QString email;
    const bool found = readRegistryString(key, QStringLiteral("EmailAddress"), email);
    kdwin::RegCloseKey(key);
    if (!found) {
        KDLogLine::trace() << " Get stored email failed! => Save the email address";
        return QString();
    }
    KDLogLine::trace() << " Get stored email succeeded: " << email.toStdU16String();
    return email;
}

bool ParentEmail::readRegistryString(kdwin::HKEY key, const QString &valueName, QString &result)
{
    // The size is in bytes, so the buffer holds 256 UTF-16 units. A longer value makes the query
    // fail, and result stays untouched.
    constexpr kdwin::DWORD kBufferBytes = 512;
    char16_t buffer[kBufferBytes / 2] = {};
    kdwin::DWORD size = kBufferBytes;
    kdwin::DWORD type = kdwin::REG_NONE;
    const std::u16string name = valueName.toStdU16String();
    const kdwin::LSTATUS status = kdwin::RegQueryValueExW(
        key, name.c_str(), nullptr, &type, reinterpret_cast<kdwin::BYTE *>(buffer), &size);
    if (status != static_cast<kdwin::LSTATUS>(kdwin::ERROR_SUCCESS))
        return false;
    // The returned size counts bytes and may include the terminator, which a registry string need
    // not have. "ab" with its terminator is 6 bytes, 3 units, and the loop stops at length 2.
    const size_t units = std::min<size_t>(size, kBufferBytes) / 2;
    size_t length = 0;
    while (length < units && buffer[length] != u'\0')
        ++length;
    result = QString::fromUtf16(buffer, static_cast<int>(length));
    return true;
}

} // namespace KD
