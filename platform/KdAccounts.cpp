/*
 * Answers Windows account queries on Linux from two sources. Settings in system.json are looked at
 * first; what they leave open comes from a process-wide cache of the passwd database. Each access
 * to that cache takes its mutex, refreshes it if the watch reports a change, and copies the data
 * out before unlocking. The account list is rebuilt for each enumeration call and packed into a
 * single block that the caller owns.
 */
#include "KdAccounts.h"

#include "KdApiBuffer.h"
#include "KdFileWatch.h"
#include "KdPlatform.h"
#include "KdSystemConfig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kdwin {

namespace {

struct Account
{
    std::u16string name;
    std::u16string fullName;
    // Stays empty for accounts from the passwd database; only system.json can fill it.
    std::u16string comment;
    DWORD uid = 0;
    bool disabled = false;
};

constexpr uid_t kFirstAccountUid = 1000;
constexpr uid_t kLastAccountUid = 59999;
constexpr DWORD kMaxEntriesPerCall = 100;

// A null text, which a passwd field may be, becomes an empty string.
std::u16string u16(const char *text)
{
    return QString::fromLocal8Bit(text ? text : "").toStdU16String();
}

// Looks only at the part after the last slash, so /usr/sbin/nologin and /sbin/nologin both count
// as refusing. A null or empty shell does not.
bool shellRefusesLogin(const char *shell)
{
    const QString base = QString::fromLocal8Bit(shell ? shell : "").section(QLatin1Char('/'), -1);
    return base == QLatin1String("nologin") || base == QLatin1String("false");
}

struct PasswdEntry
{
    uid_t uid = 0;
    std::u16string name;
    std::u16string fullName;
    bool refusesLogin = false;
};

// The passwd database as read at the last change of /etc/passwd: the home
// screen's watch asks for names and accounts several times per step. The
// mutex also guards the enumeration's cursor, one per process.
struct PasswdCache
{
    std::mutex mutex;
    detail::FileWatch watch;
    std::vector<PasswdEntry> entries;      // in the database's order
    std::map<uid_t, std::u16string> names; // uid look-ups made since the read
    int reads = 0;
};

// Never destroyed: a thread may still ask while the program's statics end.
PasswdCache &passwdCache()
{
    static PasswdCache *cache = new PasswdCache();
    return *cache;
}

// Callers hold the cache's mutex.
void refreshPasswd(PasswdCache &cache)
{
    if (!cache.watch.changed("/etc/passwd"))
        return;
    ++cache.reads;
    // Both containers are emptied together: the names were looked up in the old database, where a
    // uid may have had another name.
    cache.entries.clear();
    cache.names.clear();
    setpwent();
    std::vector<char> scratch(16384);
    struct passwd entry;
    struct passwd *result = nullptr;
    for (;;) {
        const int rc = getpwent_r(&entry, scratch.data(), scratch.size(), &result);
        // ERANGE means that the entry's texts do not fit in scratch. The buffer doubles from 16
        // KiB up to 1 MiB; an entry too large even for that falls through and counts as a failed
        // read.
        if (rc == ERANGE && scratch.size() < (1u << 20)) {
            scratch.resize(scratch.size() * 2); // the same entry is read again
            continue;
        }
        // The end of the database shows as a null result or ENOENT. Another error also ends the
        // loop, and the entries read so far remain in the cache for the current caller.
        if (rc != 0 || !result) {
            if (rc != 0 && rc != ENOENT)
                cache.watch.reset(); // a failed read is not kept
            break;
        }
        PasswdEntry read;
        read.uid = entry.pw_uid;
        read.name = u16(entry.pw_name);
        // The GECOS field's first member is the person's name.
        read.fullName = QString::fromLocal8Bit(entry.pw_gecos ? entry.pw_gecos : "")
                            .section(QLatin1Char(','), 0, 0)
                            .toStdU16String();
        read.refusesLogin = shellRefusesLogin(entry.pw_shell);
        cache.entries.push_back(std::move(read));
    }
    endpwent();
}

std::vector<Account> passwdAccounts()
{
    PasswdCache &cache = passwdCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    refreshPasswd(cache);
    std::vector<Account> accounts;
    for (const PasswdEntry &entry : cache.entries) {
        // Leaves out system accounts such as root with uid 0. The cache still holds them; only
        // this list is filtered.
        if (entry.uid < kFirstAccountUid || entry.uid > kLastAccountUid)
            continue;
        Account account;
        account.name = entry.name;
        account.fullName = entry.fullName;
        account.uid = entry.uid;
        account.disabled = entry.refusesLogin;
        accounts.push_back(std::move(account));
    }
    return accounts;
}

// False when system.json's list is malformed.
bool configuredAccounts(const QJsonValue &list, std::vector<Account> *accounts)
{
    // One bad item refuses the whole list, and the items before it have then already been added to
    // accounts, so the output counts only when the result is true.
    if (!list.isArray())
        return false;
    for (const QJsonValue &item : list.toArray()) {
        const QJsonObject object = item.toObject();
        const QString name = object.value(QStringLiteral("name")).toString();
        const double uid = object.value(QStringLiteral("uid")).toDouble(-1);
        // A missing or non-numeric uid arrives as -1 and is refused, as is a fraction such as
        // 1001.5. The range tests must precede the cast, because converting a double that does not
        // fit into a DWORD is undefined.
        if (name.isEmpty() || uid < 0 || uid > 0xFFFFFFFFu || uid != static_cast<DWORD>(uid))
            return false;
        Account account;
        account.name = name.toStdU16String();
        account.fullName = object.value(QStringLiteral("fullName")).toString().toStdU16String();
        account.comment = object.value(QStringLiteral("comment")).toString().toStdU16String();
        account.uid = static_cast<DWORD>(uid);
        account.disabled = object.value(QStringLiteral("disabled")).toBool(false);
        accounts->push_back(std::move(account));
    }
    return true;
}

QJsonObject userOverride()
{
    // Without a user object this is an empty one, so callers see each member as missing and use
    // their defaults.
    return systemConfig().value(QStringLiteral("user")).toObject();
}

std::u16string passwdName(uid_t uid)
{
    PasswdCache &cache = passwdCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    refreshPasswd(cache);
    // Asks the database for this one uid instead of searching entries, and remembers the answer
    // until the next refresh, an empty name included.
    const auto known = cache.names.find(uid);
    if (known != cache.names.end())
        return known->second;
    std::vector<char> scratch(16384);
    struct passwd entry;
    struct passwd *result = nullptr;
    while (getpwuid_r(uid, &entry, scratch.data(), scratch.size(), &result) == ERANGE
           && scratch.size() < (1u << 20))
        scratch.resize(scratch.size() * 2);
    const std::u16string name = result ? u16(result->pw_name) : std::u16string();
    cache.names.emplace(uid, name);
    return name;
}

} // namespace

uid_t windowsUid(uid_t linuxUid)
{
    // The override applies only to this process's effective uid; other uids pass through
    // unchanged.
    if (linuxUid != geteuid())
        return linuxUid;
    const QJsonValue uid = userOverride().value(QStringLiteral("uid"));
    const double value = uid.toDouble(-1);
    // A uid that is not a whole number from 0 to 0xFFFFFFFF is ignored and the Linux uid stands.
    // The number 1001 is taken, the string "1001" is not.
    if (uid.isDouble() && value >= 0 && value <= 0xFFFFFFFFu && value == static_cast<uid_t>(value))
        return static_cast<uid_t>(value);
    return linuxUid;
}

std::u16string currentUserName()
{
    const QString name = userOverride().value(QStringLiteral("name")).toString();
    if (!name.isEmpty())
        return name.toStdU16String();
    // The look-up uses the overridden uid, so a configuration that gives only a uid shows the
    // passwd name belonging to that uid.
    return passwdName(windowsUid(geteuid()));
}

BOOL GetUserNameW(WCHAR *buffer, DWORD *size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string name = currentUserName();
    if (name.empty()) {
        SetLastError(ERROR_NONE_MAPPED);
        return FALSE;
    }
    // The NUL is counted: "alice" needs 6, so a size of 5 fails and reports 6.
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    name.copy(buffer, name.size());
    buffer[name.size()] = u'\0';
    *size = needed;
    return TRUE;
}

NET_API_STATUS NetQueryDisplayInformation(const WCHAR *serverName, DWORD level, DWORD index,
                                          DWORD entriesRequested, DWORD /*preferredMaximumLength*/,
                                          DWORD *returnedEntryCount, void **sortedBuffer)
{
    if (!returnedEntryCount || !sortedBuffer || entriesRequested == 0)
        return ERROR_INVALID_PARAMETER;
    *returnedEntryCount = 0;
    *sortedBuffer = nullptr;
    // Both outputs are already cleared here, so each later error leaves a count of 0 and a null
    // buffer.
    if (serverName && *serverName)
        return ERROR_BAD_NETPATH;
    if (level != 1)
        return ERROR_INVALID_LEVEL;

    // Built anew on each call, so an index from an earlier call points to the same place only
    // while the accounts stay unchanged.
    std::vector<Account> accounts;
    const QJsonObject config = systemConfig();
    // The key's presence decides, not its content: an empty list means no accounts and does not
    // fall back to passwd.
    if (config.contains(QStringLiteral("accounts"))) {
        if (!configuredAccounts(config.value(QStringLiteral("accounts")), &accounts))
            return ERROR_INVALID_DATA;
    } else {
        accounts = passwdAccounts();
    }

    // An index at or past the end is a success with no entries. The test also keeps the
    // subtraction below from wrapping.
    if (index >= accounts.size())
        return NERR_Success;
    // With 250 accounts and 500 requested, index 100 yields 100 entries and ERROR_MORE_DATA, while
    // index 200 yields the last 50 and NERR_Success.
    const DWORD count = std::min<DWORD>(
        {entriesRequested, kMaxEntriesPerCall, static_cast<DWORD>(accounts.size() - index)});
    std::size_t textUnits = 0;
    for (DWORD i = index; i < index + count; ++i) {
        const Account &a = accounts[i];
        // The 3 is for the NULs of the three texts. This sum must match the putText calls below,
        // which do not check for room.
        textUnits += a.name.size() + a.comment.size() + a.fullName.size() + 3;
    }
    char16_t *texts = nullptr;
    NET_DISPLAY_USER *entries = detail::allocateRecords<NET_DISPLAY_USER>(count, textUnits, &texts);
    if (!entries)
        return ERROR_NOT_ENOUGH_MEMORY;
    for (DWORD i = 0; i < count; ++i) {
        const Account &a = accounts[index + i];
        NET_DISPLAY_USER &e = entries[i];
        e.usri1_name = detail::putText(&texts, a.name);
        e.usri1_comment = detail::putText(&texts, a.comment);
        e.usri1_full_name = detail::putText(&texts, a.fullName);
        e.usri1_flags = UF_SCRIPT | UF_NORMAL_ACCOUNT | (a.disabled ? UF_ACCOUNTDISABLE : 0);
        e.usri1_user_id = a.uid;
        // Passing the last entry's value as the next call's index continues right behind it.
        e.usri1_next_index = index + i + 1;
    }
    *returnedEntryCount = count;
    *sortedBuffer = entries;
    return index + count < accounts.size() ? ERROR_MORE_DATA : NERR_Success;
}

NET_API_STATUS NetApiBufferFree(void *buffer)
{
    // Entries and texts share one calloc block, so this single call releases both; null is
    // accepted.
    std::free(buffer);
    return NERR_Success;
}

namespace testing {
int passwdReads()
{
    PasswdCache &cache = passwdCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.reads;
}
} // namespace testing

} // namespace kdwin
