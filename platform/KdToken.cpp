/*
 * Leads from a process handle to its user's SID and from there to text. OpenProcessToken registers
 * a TokenObject with the uid and the requested access; GetTokenInformation looks it up, builds the
 * SID through sidStringForUid and sidFromString, and writes it into the caller's buffer.
 * ConvertSidToStringSidW turns such bytes back into text in LocalAlloc memory, which the caller
 * releases with LocalFree.
 */
#include "KdToken.h"

#include "KdAccounts.h"
#include "KdPlatform.h"
#include "KdProcess.h"
#include "KdSid.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kdwin {

namespace {

// Shared by the parser and the text writer, so sidFromString yields no SID whose count
// ConvertSidToStringSidW would refuse.
constexpr int kMaxSubAuthorities = 15;

struct TokenObject : KernelObject
{
    uid_t uid = 0; // Windows uid of the token's user
    // Stored as requested when the token is opened; GetTokenInformation tests it for TOKEN_QUERY.
    DWORD access = 0;
};

} // namespace

namespace detail {

// Parses the text and emits the bytes in one pass. "S-1-5-18" gives 12 bytes: 01 01, then 00 00 00
// 00 00 05, then 12 00 00 00.
std::vector<BYTE> sidFromString(const std::u16string &text)
{
    const QStringList parts = QString::fromStdU16String(text).split(QLatin1Char('-'));
    // The lower bound is tested first, so parts[0] to parts[2] exist and the count of
    // sub-authorities is not negative.
    if (parts.size() < 3 || parts.size() - 3 > kMaxSubAuthorities
        || parts[0].compare(QLatin1String("S"), Qt::CaseInsensitive) != 0)
        return {};
    bool ok = false;
    const uint revision = parts[1].toUInt(&ok);
    if (!ok || revision != 1)
        return {};
    // The hex form is what ConvertSidToStringSidW writes for an authority of 2^32 or more. The
    // limit below keeps the value within its six bytes.
    const bool hex = parts[2].startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const qulonglong authority
        = hex ? parts[2].mid(2).toULongLong(&ok, 16) : parts[2].toULongLong(&ok, 10);
    if (!ok || authority >= (1ull << 48))
        return {};
    std::vector<BYTE> sid;
    sid.push_back(static_cast<BYTE>(revision));
    sid.push_back(static_cast<BYTE>(parts.size() - 3));
    for (int shift = 40; shift >= 0; shift -= 8)
        sid.push_back(static_cast<BYTE>(authority >> shift));
    for (int i = 3; i < parts.size(); ++i) {
        // Fails for an empty part, a sign or a value beyond 32 bits, and the bytes collected so
        // far are dropped; "S-1-5-" is therefore no SID.
        const uint sub = parts[i].toUInt(&ok);
        if (!ok)
            return {};
        for (int shift = 0; shift < 32; shift += 8)
            sid.push_back(static_cast<BYTE>(sub >> shift));
    }
    return sid;
}

} // namespace detail

BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE *token)
{
    const auto object = detail::processFromHandle(process);
    if (!object)
        return FALSE;
    if (!token) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Either of the two rights is enough.
    if (!(object->access & (PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (object->tokenError) {
        SetLastError(object->tokenError);
        return FALSE;
    }
    auto tokenObject = std::make_shared<TokenObject>();
    // The uid is mapped once, on opening; later queries use the value kept in the token.
    tokenObject->uid = windowsUid(object->uid);
    tokenObject->access = desiredAccess;
    *token = detail::registerHandle(std::move(tokenObject));
    return TRUE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, void *info, DWORD length,
                         DWORD *returnLength)
{
    const auto object = detail::lookupHandleAs<TokenObject>(token);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!returnLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (infoClass != TokenUser) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (!(object->access & TOKEN_QUERY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const std::vector<BYTE> sid = detail::sidFromString(sidStringForUid(object->uid));
    // The size is stored before the buffer is checked, so a caller can ask with a null buffer,
    // allocate and call again. A SID with 5 sub-authorities adds 8 + 5 * 4 = 28 bytes to the
    // TOKEN_USER.
    const DWORD needed = static_cast<DWORD>(sizeof(TOKEN_USER) + sid.size());
    *returnLength = needed;
    if (!info || length < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The caller reads the buffer as a TOKEN_USER, which holds a pointer, so a misaligned address
    // is refused.
    if (reinterpret_cast<std::uintptr_t>(info) % alignof(TOKEN_USER) != 0) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    BYTE *bytes = static_cast<BYTE *>(info);
    TOKEN_USER user{};
    // Points into the caller's own buffer: the SID lives only as long as that buffer, and a byte
    // copy elsewhere still points back to it.
    user.User.Sid = bytes + sizeof(TOKEN_USER);
    std::memcpy(bytes, &user, sizeof user);
    std::memcpy(bytes + sizeof(TOKEN_USER), sid.data(), sid.size());
    return TRUE;
}

BOOL ConvertSidToStringSidW(PSID sid, WCHAR **stringSid)
{
    if (!sid || !stringSid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const BYTE *bytes = static_cast<const BYTE *>(sid);
    // The count is checked before the sub-authorities behind it are touched.
    if (bytes[0] != 1 || bytes[1] > kMaxSubAuthorities) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    unsigned long long authority = 0;
    for (int i = 0; i < 6; ++i)
        authority = (authority << 8) | bytes[2 + i];
    QString text = QStringLiteral("S-1-");
    // Authority 5 is written as "5", while 2^32 becomes "0x000100000000", padded to 12 digits.
    if (authority < (1ull << 32))
        text += QString::number(authority);
    else
        text += QStringLiteral("0x")
                + QString::number(authority, 16).toUpper().rightJustified(12, QLatin1Char('0'));
    for (int i = 0; i < bytes[1]; ++i) {
        // The sub-authorities start behind the 8 header bytes. Joining single bytes needs no
        // alignment and no particular host byte order: 15 00 00 00 gives 21.
        const BYTE *p = bytes + 8 + 4 * i;
        const uint32_t sub
            = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        text += QLatin1Char('-') + QString::number(sub);
    }
    const std::u16string wide = text.toStdU16String();
    auto *out = static_cast<WCHAR *>(LocalAlloc(LMEM_FIXED, (wide.size() + 1) * sizeof(WCHAR)));
    if (!out) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    wide.copy(out, wide.size());
    out[wide.size()] = u'\0';
    *stringSid = out;
    return TRUE;
}

void *LocalAlloc(UINT flags, std::size_t bytes)
{
    // A request for 0 bytes still allocates one, so a null result means failure only.
    void *memory = (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1)
                                           : std::malloc(bytes ? bytes : 1);
    if (!memory)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return memory;
}

void *LocalFree(void *memory)
{
    std::free(memory);
    return nullptr;
}

} // namespace kdwin
