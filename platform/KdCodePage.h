// Code page conversions: the system's ANSI code page (Windows-1252, that of a
// French Windows) and UTF-8, to and from UTF-16.
#pragma once

#include "KdWinTypes.h"

namespace kdwin {

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// Windows semantics: a count of -1 converts up to and including the NUL; an
// output size of 0 only measures and returns the size needed; an output too
// small gives 0 and ERROR_INSUFFICIENT_BUFFER; bad arguments give 0 and
// ERROR_INVALID_PARAMETER. A character that CP_ACP cannot hold becomes the
// default character ('?' unless one is given), a surrogate pair only one;
// UTF-8 gets U+FFFD for an unpaired surrogate. No best-fit mapping is made.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR *wide, int wideCount, char *multi,
                        int multiSize, const char *defaultChar, BOOL *usedDefaultChar);
// CP_ACP maps each byte to one character (the five bytes that Windows-1252
// leaves undefined to the C1 controls of the same number); malformed UTF-8
// becomes U+FFFD.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char *multi, int multiCount, WCHAR *wide,
                        int wideSize);

} // namespace kdwin
