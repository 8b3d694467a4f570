// Core of the Linux stand-in for the Windows interfaces: the thread's last
// error, result-code helpers, the platform root that holds all machine state,
// the mapping of Windows paths onto it, and the Sleep hook.
#pragma once

#include "KdWinTypes.h"

#include <QString>
#include <functional>
#include <string>

namespace kdwin {

DWORD GetLastError();
void SetLastError(DWORD error);

// Result code of a failed call whose Windows error is v: 0 (the call failed
// without saying why) becomes E_FAIL, a value that already is a negative
// result code passes unchanged, anything else takes the HRESULT_FROM_WIN32 form.
HRESULT hresultFromError(DWORD v);
// The same for the thread's current last error.
HRESULT hresultFromLastError();

// Folder that holds the registry hives, services, drive map and settings:
// $KD_PLATFORM_ROOT, else $XDG_DATA_HOME/tutelio, else ~/.local/share/tutelio.
QString platformRoot();

// Maps a Windows path onto the platform root: "X:\a\b" (or "X:/a/b") becomes
// "<root>/drive_x/a/b". "..", "." and repeated separators are resolved the way
// Windows does, so a path never leaves its drive folder. Any other path is
// taken as native and only gets '/' separators.
QString nativePath(const QString &windowsPath);
QString nativePath(const std::u16string &windowsPath);
std::string nativePathUtf8(const std::string &windowsPathUtf8);

// The reverse mapping for paths below the root's drive folders: a native path
// "<root>/drive_c/x/y" becomes "C:\x\y". Other native paths are returned
// unchanged.
QString windowsPath(const QString &native);

// Every wait that paces a retry or a poll goes through here so tests can
// record the pauses instead of sleeping.
void Sleep(DWORD milliseconds);

namespace testing {
// Points the platform root at dir (created when missing) for the rest of the
// process and drops every cached state that was read from the previous root.
void resetForTest(const QString &dir);
// Replaces the real sleep; an empty function restores it. Returns the hook
// that was installed before.
using SleepHook = std::function<void(DWORD)>;
SleepHook setSleepHook(SleepHook hook);
} // namespace testing

// Grows by one each time the root changes; stand-ins that cache state read
// from the root compare it to drop their cache.
int rootGeneration();

} // namespace kdwin
