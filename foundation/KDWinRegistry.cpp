/*
 * Reads and writes registry strings and finds known folders, converting between raw value bytes
 * and UTF-16 text. Values read as bytes pass through textOf, which does not rely on a closing NUL;
 * writing does the reverse and adds one. The functions that take or open a key log a failure and
 * return false, getMachineGuid falls back to a fixed word, and the folder functions throw
 * WinError.
 */
#include "KDWinRegistry.h"

#include "CUBuffer.h"
#include "CURegKey.h"
#include "KDLogLine.h"
#include "KDTextConversion.h"
#include "KDWinError.h"

#include <vector>

using namespace kdwin;

namespace KD {
namespace WinHelper {

namespace {
// Units of a UTF-16 value up to its first NUL, within the bytes given (an odd
// last byte belongs to no unit).
std::u16string textOf(const BYTE *bytes, DWORD size)
{
    std::u16string text;
    // The bytes 41 00 42 00 00 00 give "AB". Testing i + 1 keeps the high byte inside the data,
    // and a size of 0 gives an empty text.
    for (DWORD i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        text += unit;
    }
    return text;
}
} // namespace

std::string getMachineGuid()
{
    CURegKey key;
    CUBuffer value;
    // The flag selects the 64-bit view of the registry, so a 32-bit process does not look in the
    // redirected one.
    if (key.Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Cryptography", KEY_WOW64_64KEY) != S_OK
        || key.QueryValue(u"MachineGuid", value) != S_OK)
        return "Undetermine";
    return toUtf8(textOf(value.GetData(), value.GetSize()));
}

bool createRegistryKey(HKEY root, const std::u16string &subKey, HKEY &out)
{
    // An existing key is opened rather than replaced. On success the caller owns the key in out
    // and has to close it.
    const LSTATUS status
        = RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &out, nullptr);
    if (status != static_cast<LSTATUS>(ERROR_SUCCESS)) {
        KDLogLine::fatal() << "RegCreateKeyEx failed: " << status;
        return false;
    }
    return true;
}

bool readRegistryString(HKEY key, const std::u16string &valueName, std::u16string &out)
{
    BYTE buffer[512];
    // The size goes in as the room available and comes back as the bytes stored. A value of more
    // than 512 bytes does not fit, so the call fails and out keeps its old text.
    DWORD size = sizeof buffer;
    const LSTATUS status
        = RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr, buffer, &size);
    if (status != static_cast<LSTATUS>(ERROR_SUCCESS)) {
        KDLogLine::fatal() << "RegQueryValueEx failed: " << status;
        return false;
    }
    out = textOf(buffer, size < sizeof buffer ? size : DWORD(sizeof buffer));
    return true;
}

bool writeRegistryString(HKEY key, const std::u16string &valueName, const std::u16string &text)
{
    LSTATUS status;
    // The byte count, closing NUL included, must fit a DWORD: the longest accepted text has
    // 2147483646 units, which makes 4294967294 bytes.
    if (text.size() > (0xFFFFFFFFull - 2) / 2) {
        status = static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    } else {
        // REG_SZ data is UTF-16 little-endian, NUL included.
        std::vector<BYTE> bytes;
        bytes.reserve(2 * text.size() + 2);
        for (char16_t unit : text) {
            // The low byte goes first: 0x20AC is stored as AC 20.
            bytes.push_back(static_cast<BYTE>(unit & 0xFF));
            bytes.push_back(static_cast<BYTE>(unit >> 8));
        }
        bytes.push_back(0);
        bytes.push_back(0);
        status = RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, bytes.data(),
                                static_cast<DWORD>(bytes.size()));
    }
    if (status != static_cast<LSTATUS>(ERROR_SUCCESS)) {
        KDLogLine::fatal() << "RegSetValueEx failed - " << status;
        return false;
    }
    return true;
}

std::u16string getKnownFolderPath(const KNOWNFOLDERID &folderId)
{
    WCHAR *path = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(folderId, 0, nullptr, &path);
    if (hr != S_OK) {
        // The path is released on failure too; CoTaskMemFree accepts a null pointer.
        CoTaskMemFree(path);
        throw KD::WinError("SHGetKnownFolderPath failed", static_cast<DWORD>(hr));
    }
    std::u16string result(path);
    CoTaskMemFree(path);
    return result;
}

void addTrailingBackslash(std::u16string &path)
{
    // An empty path becomes a single backslash.
    if (path.empty() || path.back() != u'\\')
        path += u'\\';
}

std::u16string getProgramDataFolder()
{
    std::u16string folder = getKnownFolderPath(FOLDERID_ProgramData);
    addTrailingBackslash(folder);
    // The result has no trailing backslash, so callers must add one before appending a file name.
    return folder + u"Tutelio Sarvolt";
}

} // namespace WinHelper
} // namespace KD
