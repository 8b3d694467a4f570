/*
 * Implements the provider, hash and Base64 calls of CryptoAPI on top of Qt's QCryptographicHash
 * and QByteArray. A caller acquires a context, creates a hash on it, feeds data, reads the value,
 * then destroys the hash and releases the context; contexts and hashes live in two handle tables
 * under one mutex. A hash stores its context's handle rather than a pointer, so feeding or reading
 * it looks the context up again and fails once that was released. The two Base64 conversions use
 * neither handle table. Each Crypt call asks takeFault whether a test wants it to fail before it
 * checks its arguments.
 */
#include "KdCrypt.h"

#include "KdPlatform.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace kdwin {

namespace {

struct Context
{
    DWORD type;
};

struct HashObject
{
    HCRYPTPROV prov;
    ALG_ID algorithm;
    std::unique_ptr<QCryptographicHash> engine;
    bool closed = false; // the value was read: no more data
    // Holds the digest from the first HP_HASHVAL read on, so later reads return the same bytes
    // without asking the engine again.
    QByteArray value;
};

// One lock for the handle tables, the faults and the call record; no call
// holds it while calling out.
QMutex g_mutex;
std::map<HCRYPTPROV, Context> g_contexts;
std::map<HCRYPTHASH, HashObject> g_hashes;
// Handles are never reused, so a stale handle is always recognised.
uintptr_t g_nextHandle = 0x10000;
std::vector<testing::CryptFault> g_faults;
// The latest calls only: the record must not grow in a long-running program.
std::vector<testing::AcquireCall> g_acquireCalls;
constexpr size_t kAcquireCallsKept = 32;

constexpr DWORD kNoCrLf = CRYPT_STRING_NOCRLF;
constexpr int kBase64LineLength = 64;
// Keeps every text and byte array the conversions build below 2 GiB, which
// is what a QByteArray can hold.
constexpr DWORD kMaxConversionInput = 0x40000000u;

BOOL fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

enum class Forced { None, Failure, ZeroLength };

// Called with g_mutex held.
Forced takeFault(testing::CryptCall call, DWORD provType, DWORD &error)
{
    // The loop runs on after a match, so each matching fault with skips left counts this call.
    // With two HashData faults, skip 0 and skip 1, the first call fires the first and takes the
    // second down to 0; the second call fires that one.
    auto fired = g_faults.end();
    for (auto it = g_faults.begin(); it != g_faults.end(); ++it) {
        // Calls other than AcquireContext pass type 0, so a fault that names a type cannot match
        // them.
        if (it->call != call || (it->provType != 0 && it->provType != provType))
            continue;
        if (it->skip > 0)
            --it->skip;
        else if (fired == g_faults.end())
            fired = it;
    }
    if (fired == g_faults.end())
        return Forced::None;
    // The fault must be read before the erase, which invalidates the iterator.
    const Forced kind = fired->zeroLength ? Forced::ZeroLength : Forced::Failure;
    error = fired->error;
    g_faults.erase(fired);
    return kind;
}

// For callers that do not hold g_mutex, such as the Base64 conversions. The mutex is not
// recursive: calling this with it held would deadlock.
Forced takeFault(testing::CryptCall call, DWORD &error)
{
    QMutexLocker lock(&g_mutex);
    return takeFault(call, 0, error);
}

int digestSize(ALG_ID algorithm)
{
    // CryptCreateHash admits only two algorithms, so what is not SHA-1 here is SHA-256.
    return algorithm == CALG_SHA1 ? 20 : 32;
}

// Writes the lowest byte first whatever the host's byte order: CALG_SHA1, 0x8004, becomes 04 80 00
// 00.
void putDword(BYTE *to, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        to[i] = static_cast<BYTE>(value >> (8 * i));
}

// Copies a parameter out the way every CryptoAPI getter does.
BOOL copyOut(const BYTE *value, DWORD size, BYTE *data, DWORD *length)
{
    if (!data) {
        *length = size;
        return TRUE;
    }
    // On input *length is the buffer's capacity. When it is too small, data stays untouched and
    // *length tells the size to retry with.
    if (*length < size) {
        *length = size;
        return fail(ERROR_MORE_DATA);
    }
    if (size > 0)
        std::memcpy(data, value, size);
    *length = size;
    return TRUE;
}

} // namespace

BOOL CryptAcquireContextW(HCRYPTPROV *prov, const char16_t *container, const char16_t *provider,
                          DWORD provType, DWORD flags)
{
    QMutexLocker lock(&g_mutex);
    // Recorded ahead of the fault and the checks, so failed calls show up in takeAcquireCalls too.
    g_acquireCalls.push_back({provType, flags, container != nullptr,
                              container ? std::u16string(container) : std::u16string(),
                              provider != nullptr,
                              provider ? std::u16string(provider) : std::u16string()});
    if (g_acquireCalls.size() > kAcquireCallsKept)
        g_acquireCalls.erase(g_acquireCalls.begin());
    DWORD forced = 0;
    if (takeFault(testing::CryptCall::AcquireContext, provType, forced) != Forced::None)
        return fail(forced);
    if (!prov)
        return fail(ERROR_INVALID_PARAMETER);
    if (provType != PROV_RSA_FULL && provType != PROV_RSA_AES)
        return fail(NTE_BAD_PROV_TYPE);
    if (flags & ~(CRYPT_VERIFYCONTEXT | CRYPT_NEWKEYSET))
        return fail(NTE_BAD_FLAGS);
    if (flags == 0)
        return fail(NTE_BAD_KEYSET);
    // Contexts and hashes draw from the same counter, so a handle of one kind is never found in
    // the table of the other.
    const HCRYPTPROV handle = g_nextHandle++;
    g_contexts[handle] = Context{provType};
    *prov = handle;
    return TRUE;
}

BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD flags)
{
    QMutexLocker lock(&g_mutex);
    DWORD forced = 0;
    if (takeFault(testing::CryptCall::ReleaseContext, 0, forced) != Forced::None)
        return fail(forced);
    if (flags != 0)
        return fail(NTE_BAD_FLAGS);
    // Hashes made on this context stay in g_hashes and count as live until CryptDestroyHash;
    // meanwhile feeding or reading them gives NTE_BAD_UID.
    if (g_contexts.erase(prov) == 0)
        return fail(NTE_BAD_UID);
    return TRUE;
}

BOOL CryptCreateHash(HCRYPTPROV prov, ALG_ID algorithm, HCRYPTKEY key, DWORD flags,
                     HCRYPTHASH *hash)
{
    QMutexLocker lock(&g_mutex);
    DWORD forced = 0;
    if (takeFault(testing::CryptCall::CreateHash, 0, forced) != Forced::None)
        return fail(forced);
    if (!hash)
        return fail(ERROR_INVALID_PARAMETER);
    const auto context = g_contexts.find(prov);
    if (context == g_contexts.end())
        return fail(NTE_BAD_UID);
    if (key != 0)
        return fail(NTE_BAD_KEY);
    if (flags != 0)
        return fail(NTE_BAD_FLAGS);
    QCryptographicHash::Algorithm engine;
    if (algorithm == CALG_SHA1)
        engine = QCryptographicHash::Sha1;
    else if (algorithm == CALG_SHA_256 && context->second.type == PROV_RSA_AES)
        engine = QCryptographicHash::Sha256;
    else
        return fail(NTE_BAD_ALGID);
    const HCRYPTHASH handle = g_nextHandle++;
    HashObject &object = g_hashes[handle];
    object.prov = prov;
    object.algorithm = algorithm;
    object.engine = std::make_unique<QCryptographicHash>(engine);
    *hash = handle;
    return TRUE;
}

BOOL CryptHashData(HCRYPTHASH hash, const BYTE *data, DWORD length, DWORD flags)
{
    QMutexLocker lock(&g_mutex);
    DWORD forced = 0;
    if (takeFault(testing::CryptCall::HashData, 0, forced) != Forced::None)
        return fail(forced);
    const auto it = g_hashes.find(hash);
    if (it == g_hashes.end())
        return fail(NTE_BAD_HASH);
    if (!g_contexts.count(it->second.prov))
        return fail(NTE_BAD_UID);
    if (flags != 0)
        return fail(NTE_BAD_FLAGS);
    if (!data && length > 0)
        return fail(ERROR_INVALID_PARAMETER);
    if (it->second.closed)
        return fail(NTE_BAD_HASH_STATE);
    // The engine takes an int count: feed it in pieces below 2 GiB.
    constexpr DWORD piece = 0x40000000u;
    // A length of 0x90000000 goes in as pieces of 0x40000000, 0x40000000 and 0x10000000. A length
    // of 0 skips the loop and succeeds, even with null data.
    for (DWORD done = 0; done < length;) {
        const DWORD n = std::min(piece, length - done);
        it->second.engine->addData(reinterpret_cast<const char *>(data + done),
                                   static_cast<int>(n));
        done += n;
    }
    return TRUE;
}

BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD param, BYTE *data, DWORD *length, DWORD flags)
{
    QMutexLocker lock(&g_mutex);
    DWORD forced = 0;
    if (takeFault(testing::CryptCall::GetHashParam, 0, forced) != Forced::None)
        return fail(forced);
    const auto it = g_hashes.find(hash);
    if (it == g_hashes.end())
        return fail(NTE_BAD_HASH);
    HashObject &object = it->second;
    if (!g_contexts.count(object.prov))
        return fail(NTE_BAD_UID);
    if (!length)
        return fail(ERROR_INVALID_PARAMETER);
    if (flags != 0)
        return fail(NTE_BAD_FLAGS);
    BYTE word[4];
    switch (param) {
    case HP_ALGID:
        putDword(word, object.algorithm);
        return copyOut(word, 4, data, length);
    case HP_HASHSIZE:
        putDword(word, static_cast<DWORD>(digestSize(object.algorithm)));
        return copyOut(word, 4, data, length);
    case HP_HASHVAL: {
        const DWORD size = static_cast<DWORD>(digestSize(object.algorithm));
        // This must come before the engine is read: a caller that measures first can still add
        // data, and one whose buffer was too small can retry.
        if (!data || *length < size) {
            // measuring, or a buffer too small: nothing is read from the hash yet
            *length = size;
            return data ? fail(ERROR_MORE_DATA) : TRUE;
        }
        if (!object.closed) {
            object.value = object.engine->result();
            object.closed = true;
        }
        return copyOut(reinterpret_cast<const BYTE *>(object.value.constData()), size, data,
                       length);
    }
    default:
        return fail(NTE_BAD_TYPE);
    }
}

BOOL CryptDestroyHash(HCRYPTHASH hash)
{
    QMutexLocker lock(&g_mutex);
    DWORD forced = 0;
    if (takeFault(testing::CryptCall::DestroyHash, 0, forced) != Forced::None)
        return fail(forced);
    // Looks for no context, so a hash can still be destroyed after its context was released.
    if (g_hashes.erase(hash) == 0)
        return fail(NTE_BAD_HASH);
    return TRUE;
}

BOOL CryptBinaryToStringW(const BYTE *binary, DWORD binaryLength, DWORD flags, char16_t *text,
                          DWORD *length)
{
    DWORD forced = 0;
    switch (takeFault(testing::CryptCall::BinaryToString, forced)) {
    case Forced::Failure:
        return fail(forced);
    // Reports success with a length of 0 whether the caller measures or passes a buffer; text is
    // not written.
    case Forced::ZeroLength:
        if (length)
            *length = 0;
        return TRUE;
    case Forced::None:
        break;
    }
    if (!length || (!binary && binaryLength > 0))
        return fail(ERROR_INVALID_PARAMETER);
    // Masking out the line-break flag leaves exactly CRYPT_STRING_BASE64 or the call is refused,
    // so flags of 0 or other text formats fail.
    if ((flags & ~kNoCrLf) != CRYPT_STRING_BASE64)
        return fail(ERROR_INVALID_PARAMETER);
    if (binaryLength > kMaxConversionInput)
        return fail(ERROR_NOT_ENOUGH_MEMORY);

    // fromRawData wraps the caller's bytes without copying them. That holds because toBase64 reads
    // them within this same statement and returns an array of its own.
    const QByteArray encoded = QByteArray::fromRawData(reinterpret_cast<const char *>(binary),
                                                       static_cast<int>(binaryLength))
                                   .toBase64();
    QByteArray out;
    if (flags & kNoCrLf) {
        out = encoded;
    } else {
        // The last line gets its CR LF too, even when it is short. 49 bytes encode to 68
        // characters, cut into 64 and 4, which makes 72 with the two line ends; empty input gives
        // no line at all.
        for (int at = 0; at < encoded.size(); at += kBase64LineLength)
            out += encoded.mid(at, kBase64LineLength) + "\r\n";
    }
    // Counts the NUL, unlike the length reported after filling. Three bytes without line breaks
    // make 4 characters: measuring reports 5, filling reports 4.
    const DWORD needed = static_cast<DWORD>(out.size()) + 1;
    if (!text) {
        *length = needed;
        return TRUE;
    }
    if (*length < needed) {
        *length = needed;
        return fail(ERROR_MORE_DATA);
    }
    for (int i = 0; i < out.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(out[i]));
    text[out.size()] = 0;
    *length = needed - 1;
    return TRUE;
}

BOOL CryptStringToBinaryW(const char16_t *text, DWORD textLength, DWORD flags, BYTE *binary,
                          DWORD *binaryLength, DWORD *skipped, DWORD *usedFlags)
{
    DWORD forced = 0;
    switch (takeFault(testing::CryptCall::StringToBinary, forced)) {
    case Forced::Failure:
        return fail(forced);
    case Forced::ZeroLength:
        if (binaryLength)
            *binaryLength = 0;
        return TRUE;
    case Forced::None:
        break;
    }
    if (!text || !binaryLength || flags != CRYPT_STRING_BASE64)
        return fail(ERROR_INVALID_PARAMETER);
    // Only a length of 0 looks for the NUL. With a count given, a NUL inside it is taken as a
    // character and makes the decoding fail.
    if (textLength == 0)
        textLength = static_cast<DWORD>(std::char_traits<char16_t>::length(text));
    if (textLength > kMaxConversionInput)
        return fail(ERROR_NOT_ENOUGH_MEMORY);

    QByteArray ascii;
    ascii.reserve(static_cast<int>(textLength));
    for (DWORD i = 0; i < textLength; ++i) {
        const char16_t c = text[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            continue;
        if (c > 0x7F)
            return fail(ERROR_INVALID_DATA);
        ascii += static_cast<char>(c);
    }
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        ascii, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // A lone last character carries six bits, no whole byte; the decoder
    // would drop it silently.
    const int significant = ascii.size() - static_cast<int>(ascii.count('='));
    // "QUJDR" has 5 significant characters, and 5 % 4 is 1, so it is refused. "QUI=" has 3 and
    // passes, giving two bytes.
    if (!decoded || significant % 4 == 1)
        return fail(ERROR_INVALID_DATA);
    const DWORD size = static_cast<DWORD>(decoded.decoded.size());
    // A null binary only measures. The text has been fully decoded by then, so malformed text
    // fails while measuring as well.
    if (binary) {
        if (*binaryLength < size) {
            *binaryLength = size;
            return fail(ERROR_MORE_DATA);
        }
        if (size > 0)
            std::memcpy(binary, decoded.decoded.constData(), size);
    }
    *binaryLength = size;
    if (skipped)
        *skipped = 0;
    if (usedFlags)
        *usedFlags = CRYPT_STRING_BASE64;
    return TRUE;
}

namespace testing {

void addCryptFault(const CryptFault &fault)
{
    QMutexLocker lock(&g_mutex);
    g_faults.push_back(fault);
}

void clearCryptFaults()
{
    QMutexLocker lock(&g_mutex);
    g_faults.clear();
}

std::vector<AcquireCall> takeAcquireCalls()
{
    QMutexLocker lock(&g_mutex);
    std::vector<AcquireCall> calls;
    // The swap hands over the record and leaves an empty one in a single step under the lock, so
    // no call is lost or returned twice.
    calls.swap(g_acquireCalls);
    return calls;
}

int liveCryptContexts()
{
    QMutexLocker lock(&g_mutex);
    return static_cast<int>(g_contexts.size());
}

int liveCryptHashes()
{
    QMutexLocker lock(&g_mutex);
    return static_cast<int>(g_hashes.size());
}

} // namespace testing
} // namespace kdwin
