// Conversions between UTF-16 wide strings and UTF-8 narrow strings. None of
// them fails: input that cannot be converted is replaced by U+FFFD so that a
// caller that only logs or compares the text can go on.
#pragma once

#include <string>

namespace KD {
namespace WinHelper {

std::string toUtf8(const std::u16string &text);
std::u16string fromUtf8(const std::string &text);
// One wide unit per character; characters above U+FFFF become U+FFFD.
std::u16string fromUtf8ToUcs2(const std::string &text);

} // namespace WinHelper
} // namespace KD
