// Comparison of secrets' derived texts (answer hashes, unlocking codes) whose
// time does not depend on where the texts first differ.
#pragma once

#include <QString>
#include <string>

namespace KD {
namespace FP {

// True when both texts are equal, unit for unit; the time depends only on
// the longer text's length.
bool equalInConstantTime(const std::u16string &a, const std::u16string &b);
bool equalInConstantTime(const QString &a, const QString &b);

} // namespace FP
} // namespace KD
