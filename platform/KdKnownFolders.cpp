/*
 * Answers the look-up of the program-data folder with a malloc'ed copy of its Windows path,
 * creating the folder first and letting tests force a failure.
 */
#include "KdKnownFolders.h"

#include "KdPlatform.h"

#include <QDir>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kdwin {

const KNOWNFOLDERID FOLDERID_ProgramData
    = {0x62AB5D82, 0xFDC1, 0x4DC3, {0xA9, 0xDD, 0x07, 0x0D, 0x1D, 0x49, 0x5D, 0x97}};

namespace {
std::atomic<HRESULT> g_forcedFailure{S_OK};
} // namespace

HRESULT SHGetKnownFolderPath(const KNOWNFOLDERID &folderId, DWORD flags, void *token, WCHAR **path)
{
    Q_UNUSED(flags);
    Q_UNUSED(token);
    if (!path)
        return E_INVALIDARG;
    *path = nullptr;
    // Any value other than 0 is returned as it is, before the folder id is looked at; *path is
    // already null by then.
    if (const HRESULT forced = g_forcedFailure.load())
        return forced;
    if (!(folderId == FOLDERID_ProgramData))
        return E_INVALIDARG;

    const std::u16string folder = u"C:\\ProgramData";
    // Windows always has this folder; the stand-in makes it on first use.
    if (!QDir().mkpath(nativePath(folder)))
        return hresultFromError(ERROR_ACCESS_DENIED);
    // The size includes the NUL: 14 characters and the NUL, two bytes each, make 30 bytes.
    const size_t bytes = (folder.size() + 1) * sizeof(WCHAR);
    auto *copy = static_cast<WCHAR *>(std::malloc(bytes));
    if (!copy)
        return E_OUTOFMEMORY;
    std::memcpy(copy, folder.c_str(), bytes);
    *path = copy;
    return S_OK;
}

void CoTaskMemFree(void *memory)
{
    // Pairs with the malloc in SHGetKnownFolderPath; null is allowed and does nothing.
    std::free(memory);
}

namespace testing {
void setKnownFolderFailure(HRESULT result)
{
    g_forcedFailure.store(result);
}
} // namespace testing

} // namespace kdwin
