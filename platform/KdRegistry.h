// Registry stand-in: one JSON file per hive under <root>/registry/
// (HKLM.json, and HKU/<SID>.json for the current user), keys and value names
// compared without regard to case and kept in the case first written, REG_SZ
// and REG_DWORD values readable in the file (other data as Base64), the 32-
// and 64-bit views of HKEY_LOCAL_MACHINE\SOFTWARE (the process counts as a
// 64-bit one), files written atomically under a file lock and read again
// before each change. Write rights on HKEY_LOCAL_MACHINE need an elevated
// process: euid 0, unless <root>/system.json says otherwise with "elevated".
// A hive file that cannot be parsed reads as empty and is never overwritten.
// Calls return Windows error numbers and, when they fail, also leave them as
// the thread's last error.
#pragma once

#include "KdWinTypes.h"

#include <cstddef>

#include <string>

namespace kdwin {

struct RegKeyObject;
using HKEY = RegKeyObject *;

// Predefined roots (never closed).
HKEY hkeyLocalMachine();
HKEY hkeyCurrentUser();
#define HKEY_LOCAL_MACHINE (::kdwin::hkeyLocalMachine())
#define HKEY_CURRENT_USER (::kdwin::hkeyCurrentUser())

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Registry errors beyond the common ones of KdWinTypes.h.
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_REGISTRY_CORRUPT = 1015;
constexpr DWORD ERROR_KEY_DELETED = 1018;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LSTATUS RegOpenKeyExW(HKEY root, const WCHAR *subKey, DWORD options, REGSAM access, HKEY *result);
LSTATUS RegCreateKeyExW(HKEY root, const WCHAR *subKey, DWORD reserved, WCHAR *keyClass,
                        DWORD options, REGSAM access, void *securityAttributes, HKEY *result,
                        DWORD *disposition);
// data null: only measures. A buffer too small gives ERROR_MORE_DATA (234)
// with *size set to the size needed.
LSTATUS RegQueryValueExW(HKEY key, const WCHAR *valueName, DWORD *reserved, DWORD *type, BYTE *data,
                         DWORD *size);
LSTATUS RegSetValueExW(HKEY key, const WCHAR *valueName, DWORD reserved, DWORD type,
                       const BYTE *data, DWORD size);
LSTATUS RegDeleteValueW(HKEY key, const WCHAR *valueName);
LSTATUS RegCloseKey(HKEY key);

namespace detail {
// The machine's GUID as the registry holds it under HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Cryptography" "MachineGuid"; when the value is missing it
// is seeded with the derived one (as the system's own set-up, so without the
// elevation check) and that one is returned. Used by kdwin::machineGuid().
std::u16string machineGuidFromRegistry();
} // namespace detail

namespace testing {
// Keys opened and not yet closed (the predefined roots are not counted).
size_t openRegistryKeyCount();
} // namespace testing

} // namespace kdwin
