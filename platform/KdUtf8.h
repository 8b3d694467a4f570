// The one UTF-8 reader and writer of the program, shared by the code page
// stand-in, the text conversions and the log's escaping, so that all of them
// agree on what malformed input becomes.
#pragma once

#include <cstddef>
#include <string>

namespace kdwin {
namespace utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the sequence at text[i] (size bytes in all; i < size) and advances
// i past what it read. A malformed sequence (a stray continuation byte, a
// lead that starts none, a cut, overlong or surrogate sequence, a value above
// U+10FFFF) gives U+FFFD and advances past the lead and the continuation
// bytes read before the fault; `wellFormed`, when given, tells it from a
// U+FFFD that stood in the text.
char32_t decode(const unsigned char *text, size_t size, size_t &i, bool *wellFormed = nullptr);

// Appends a code point (at most U+10FFFF) in UTF-8.
void append(std::string &out, char32_t codePoint);
// Appends a code point in UTF-16: a surrogate pair above U+FFFF.
void appendUtf16(std::u16string &out, char32_t codePoint);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string fromUtf16(const char16_t *text, size_t size);
// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD as `decode` says.
std::u16string toUtf16(const unsigned char *text, size_t size);

} // namespace utf8
} // namespace kdwin
