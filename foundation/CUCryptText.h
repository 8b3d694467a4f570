// Byte strings as text: lower-case hexadecimal, and the CryptoAPI text forms
// (Base64). Texts are UTF-16 with their terminating NUL, kept in a CUBuffer.
// On failure the output buffer is left as it was.
#pragma once

#include "../platform/KdWinTypes.h"
#include "CUBuffer.h"

// Two lower-case characters per byte, most significant nibble first.
kdwin::HRESULT CUBinaryToHex(const CUBuffer &bytes, CUBuffer &text);
// With CRYPT_STRING_NOCRLF in flags the text holds no line breaks at all.
kdwin::HRESULT CUBinaryToString(const CUBuffer &bytes, CUBuffer &text, kdwin::DWORD flags);
// The text ends at its NUL or at the end of the buffer. An empty result is a
// failure (E_FAIL).
kdwin::HRESULT CUStringToBinary(const CUBuffer &text, CUBuffer &bytes, kdwin::DWORD flags);
