// Known folders: the shell's look-up of well-known folder paths, answered with
// Windows paths that kdwin::nativePath maps onto the platform root.
#pragma once

#include "KdGuid.h"

namespace kdwin {

using KNOWNFOLDERID = GUID;

// The common application-data folder, "C:\ProgramData".
extern const KNOWNFOLDERID FOLDERID_ProgramData;

// On success *path receives a NUL-terminated Windows path without a trailing
// backslash, to be released with CoTaskMemFree; on failure it receives null.
// A folder id the stand-in does not know gives E_INVALIDARG.
HRESULT SHGetKnownFolderPath(const KNOWNFOLDERID &folderId, DWORD flags, void *token, WCHAR **path);
void CoTaskMemFree(void *memory);

namespace testing {
// Makes every SHGetKnownFolderPath call fail with the given result code; 0
// restores normal answers.
void setKnownFolderFailure(HRESULT result);
} // namespace testing

} // namespace kdwin
