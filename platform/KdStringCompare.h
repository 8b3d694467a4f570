// Text orderings of the Windows shell and C run-time that the configuration
// model sorts its parameters with. Both return below, equal to or above 0.
#pragma once

#include <string>

namespace kdwin {

// "Natural" order: runs of the digits 0-9 compare by their numeric value (of
// any length; "007" equals "7"), everything else unit by unit without regard
// to case. So "file9" sorts before "file10".
int StrCmpLogicalW(const char16_t *a, const char16_t *b);
int StrCmpLogicalW(const std::u16string &a, const std::u16string &b);

// Case-insensitive compare in the C locale: only A-Z fold (to a-z), then the
// UTF-16 units compare as numbers, so "[\]^_`" sort before the letters.
int _wcsicmp(const char16_t *a, const char16_t *b);
int _wcsicmp(const std::u16string &a, const std::u16string &b);

} // namespace kdwin
