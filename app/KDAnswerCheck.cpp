/*
 * Hashes the typed answer in the same form as the stored value and compares the two texts. A
 * SHA-256 value takes precedence; without one, the salted SHA-1 form needs both the hash and its
 * salt. A step that fails yields an empty text or skips the comparison, so the verdict stays
 * false.
 */
#include "KDAnswerCheck.h"

#include "CUBuffer.h"
#include "CUCryptText.h"
#include "CXRHash.h"
#include "KDFPTextCompare.h"
#include "KDLogLine.h"
#include "KdCrypt.h"

namespace KD {

namespace {
// A NUL-terminated UTF-16 text held in a buffer, as the text forms give it.
std::u16string textOf(const CUBuffer &buffer)
{
    const auto *units = reinterpret_cast<const char16_t *>(buffer.GetData());
    std::u16string result;
    // The index counts bytes, two per unit; testing i + 1 keeps half a unit from being read, so a
    // 5-byte buffer without a NUL gives two units.
    for (uint32_t i = 0; i + 1 < buffer.GetSize() && units[i / 2] != 0; i += 2)
        result.push_back(units[i / 2]);
    return result;
}

// The digest of data (and salt) in the requested text form; empty on failure.
std::u16string digestText(kdwin::ALG_ID algorithm, const CUBuffer &data, const CUBuffer *salt,
                          bool base64)
{
    CXRHash hash;
    CUBuffer digest;
    CUBuffer textForm;
    if (hash.createHash(algorithm) < 0 || hash.Buffer(&data, digest, salt) < 0)
        return std::u16string();
    // Without the NOCRLF flag the Base64 text would end in a line break and differ from a stored
    // hash that has none.
    const kdwin::HRESULT written
        = base64 ? CUBinaryToString(digest, textForm,
                                    kdwin::CRYPT_STRING_BASE64 | kdwin::CRYPT_STRING_NOCRLF)
                 : CUBinaryToHex(digest, textForm);
    return written < 0 ? std::u16string() : textOf(textForm);
}
} // namespace

bool AnswerCheck::matches(const QString &answer, const std::u16string &hash256,
                          const std::u16string &hash, const std::u16string &salt)
{
    // The hashed bytes: the UTF-16LE units and the terminating NUL.
    CUBuffer data(answer.toStdU16String());
    bool match = false;
    if (!hash256.empty()) {
        KDLogLine::info() << "Answer hash 256 is not empty";
        const std::u16string typed = digestText(kdwin::CALG_SHA_256, data, nullptr, false);
        // An empty text means that hashing failed, which must not count as a match.
        match = !typed.empty() && FP::equalInConstantTime(typed, hash256);
    } else if (!hash.empty() && !salt.empty()) {
        KDLogLine::info() << "Answer hash 128 is not empty";
        CUBuffer saltText(salt);
        CUBuffer saltBytes;
        if (CUStringToBinary(saltText, saltBytes, kdwin::CRYPT_STRING_BASE64) >= 0) {
            const std::u16string typed = digestText(kdwin::CALG_SHA1, data, &saltBytes, true);
            match = !typed.empty() && FP::equalInConstantTime(typed, hash);
        }
    }
    // Both branches reach this point without an early return, so the answer's bytes in this buffer
    // are wiped whatever the verdict.
    data.Wipe();
    KDLogLine::info() << (match ? "Answer is match" : "Answer not match");
    return match;
}

} // namespace KD
