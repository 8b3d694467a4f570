// Known folders: the shell's look-up of well-known folder paths, answered with
// Windows paths that kdwin::nativePath maps onto the platform root.
#pragma once

#include "KdWinTypes.h"

namespace kdwin {

struct GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using KNOWNFOLDERID = GUID;

inline bool operator==(const GUID &a, const GUID &b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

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
