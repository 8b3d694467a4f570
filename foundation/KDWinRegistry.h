// Registry text values, the machine's identifier and the product's folder
// under the common application-data folder.
#pragma once

#include "../platform/KdKnownFolders.h"
#include "../platform/KdRegistry.h"

#include <string>

namespace KD {
namespace WinHelper {

// The machine's GUID text in UTF-8, or "Undetermine" when it cannot be read.
std::string getMachineGuid();

// Opens root\subKey for reading and writing, creating it when missing; the
// caller closes out.
bool createRegistryKey(kdwin::HKEY root, const std::u16string &subKey, kdwin::HKEY &out);
// A text of at most 255 characters, whatever the value's type; out is left
// unchanged on failure.
bool readRegistryString(kdwin::HKEY key, const std::u16string &valueName, std::u16string &out);
// Stores the text as REG_SZ with its NUL.
bool writeRegistryString(kdwin::HKEY key, const std::u16string &valueName,
                         const std::u16string &text);

// Throws KD::WinError "SHGetKnownFolderPath failed" with the result code.
std::u16string getKnownFolderPath(const kdwin::KNOWNFOLDERID &folderId);
void addTrailingBackslash(std::u16string &path);
// "<common application data>\Tutelio Sarvolt", without a trailing backslash.
std::u16string getProgramDataFolder();

} // namespace WinHelper
} // namespace KD
