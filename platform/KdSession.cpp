/*
 * Answers session queries from the "sessions" list in system.json, or from one console session
 * when that key is absent. Both query calls check their arguments first and then let readSessions
 * build a fresh list, so this code keeps no sessions between calls. Results go into a block from
 * detail::allocateRecords, which the caller gives back through WTSFreeMemory. A failure returns
 * FALSE with the last error set and leaves the caller's output variables unwritten.
 */
#include "KdSession.h"

#include "KdAccounts.h"
#include "KdApiBuffer.h"
#include "KdPlatform.h"
#include "KdSystemConfig.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <string>
#include <vector>

namespace kdwin {

namespace {

struct Session
{
    DWORD id = 0;
    WTS_CONNECTSTATE_CLASS state = WTSActive;
    std::u16string user;
    std::u16string station;
};

// Accepts a missing state (active), a whole number that indexes the names, or a name in any case
// with or without "wts". "WTSDisconnected" is lowered and cut to "disconnected", found at index 4
// and so becomes WTSDisconnected.
bool parseState(const QJsonValue &value, WTS_CONNECTSTATE_CLASS *state)
{
    // The order must match WTS_CONNECTSTATE_CLASS, because the index found here is cast straight
    // to the enum.
    static const char *const names[]
        = {"active", "connected", "connectquery", "shadow", "disconnected",
           "idle",   "listen",    "reset",        "down",   "init"};
    constexpr int count = sizeof names / sizeof names[0];
    if (value.isUndefined()) {
        *state = WTSActive;
        return true;
    }
    if (value.isDouble()) {
        const double n = value.toDouble();
        // The range tests come before the cast, since converting a double that does not fit an int
        // is undefined. A fraction is refused: 3.5 is cast to 3 and no longer equals n.
        if (n < 0 || n >= count || n != static_cast<int>(n))
            return false;
        *state = static_cast<WTS_CONNECTSTATE_CLASS>(static_cast<int>(n));
        return true;
    }
    // A null, a boolean or an object gives an empty text here, matches no name and ends in false.
    QString name = value.toString().toLower();
    if (name.startsWith(QLatin1String("wts")))
        name = name.mid(3);
    for (int i = 0; i < count; ++i) {
        if (name == QLatin1String(names[i])) {
            *state = static_cast<WTS_CONNECTSTATE_CLASS>(i);
            return true;
        }
    }
    return false;
}

// False (last error set) when system.json describes the sessions wrongly.
bool readSessions(std::vector<Session> *sessions)
{
    const QJsonObject config = systemConfig();
    if (!config.contains(QStringLiteral("sessions"))) {
        sessions->push_back({1, WTSActive, currentUserName(), u"Console"});
        return true;
    }
    // Only an absent key gives the built-in session. An empty array is valid and means that there
    // are no sessions.
    const QJsonValue list = config.value(QStringLiteral("sessions"));
    if (!list.isArray()) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    for (const QJsonValue &item : list.toArray()) {
        const QJsonObject object = item.toObject();
        // A missing or non-numeric id becomes -1 and is refused below; so is an item that is no
        // object, as it reads as an empty one. Id 0 is accepted.
        const double id = object.value(QStringLiteral("id")).toDouble(-1);
        Session session;
        if (id < 0 || id > 0xFFFFFFFFu || id != static_cast<DWORD>(id)
            || !parseState(object.value(QStringLiteral("state")), &session.state)) {
            // One bad entry fails the whole read. The vector may hold earlier entries by then, so
            // callers must not use it after false.
            SetLastError(ERROR_INVALID_DATA);
            return false;
        }
        session.id = static_cast<DWORD>(id);
        session.user = object.value(QStringLiteral("user")).toString().toStdU16String();
        // The default also replaces a station that is not a string.
        session.station = object.value(QStringLiteral("station"))
                              .toString(QStringLiteral("Console"))
                              .toStdU16String();
        sessions->push_back(std::move(session));
    }
    return true;
}

} // namespace

BOOL WTSEnumerateSessionsW(HANDLE server, DWORD reserved, DWORD version,
                           WTS_SESSION_INFOW **sessionInfo, DWORD *count)
{
    if (server != WTS_CURRENT_SERVER_HANDLE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (reserved != 0 || version != 1 || !sessionInfo || !count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<Session> sessions;
    if (!readSessions(&sessions))
        return FALSE;
    // Each name needs its units plus a NUL, so "Console" counts 8. The total must cover every
    // putText in the loop below.
    std::size_t textUnits = 0;
    for (const Session &s : sessions)
        textUnits += s.station.size() + 1;
    char16_t *texts = nullptr;
    WTS_SESSION_INFOW *list
        = detail::allocateRecords<WTS_SESSION_INFOW>(sessions.size(), textUnits, &texts);
    if (!list) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        list[i].SessionId = sessions[i].id;
        list[i].pWinStationName = detail::putText(&texts, sessions[i].station);
        list[i].State = sessions[i].state;
    }
    *sessionInfo = list;
    *count = static_cast<DWORD>(sessions.size());
    return TRUE;
}

BOOL WTSQuerySessionInformationW(HANDLE server, DWORD sessionId, WTS_INFO_CLASS infoClass,
                                 WCHAR **buffer, DWORD *bytesReturned)
{
    if (server != WTS_CURRENT_SERVER_HANDLE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!buffer || !bytesReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (infoClass != WTSUserName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::vector<Session> sessions;
    if (!readSessions(&sessions))
        return FALSE;
    // Ids are not checked for duplicates when read; the first entry with the id answers.
    for (const Session &s : sessions) {
        if (s.id != sessionId)
            continue;
        char16_t *text = nullptr;
        // No records are wanted, only the text. A session without a user still gets one unit for
        // the NUL, while "alice" takes 6 units and reports 12 bytes.
        if (!detail::allocateRecords<char>(0, s.user.size() + 1, &text)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        *buffer = detail::putText(&text, s.user);
        *bytesReturned = static_cast<DWORD>((s.user.size() + 1) * sizeof(WCHAR));
        return TRUE;
    }
    SetLastError(ERROR_CTX_WINSTATION_NOT_FOUND);
    return FALSE;
}

void WTSFreeMemory(void *memory)
{
    // Pairs with the blocks handed out by the two calls above; a null pointer is accepted, as
    // std::free ignores it.
    std::free(memory);
}

std::vector<std::string> sessionSourceFiles()
{
    // The path is built anew at each call from the current root, in the same encoded form that
    // systemConfig() gives to its file watch.
    return {QFile::encodeName(platformRoot() + QStringLiteral("/system.json")).toStdString(),
            "/etc/passwd"};
}

} // namespace kdwin
