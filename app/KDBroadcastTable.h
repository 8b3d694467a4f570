// What the interface does with each broadcast type of the service: the line
// it logs, the text it says, what it does besides, and whether the tick then
// shows the text and pauses or ends at once.
#pragma once

struct KDBroadcastItem;

namespace KD {

enum class BroadcastAction {
    None,
    Login,             // the profile's log-in said with its name, tray refreshed
    ChangeLoggedLogin, // the profile marked logged in in the cache, then Login
    NameCachedUser,    // the text said with the cached profile's name, else end
    DeleteUser,        // the profile dropped from the cache, said with its name
    ReimportWhitelist, // data read again, the open child settings reloaded
    AllowCategory,     // the category allowed in the cache
    AdminPassword,     // the administrator's record read again
    ActivateTray,      // as a double click on the tray icon
    DownloadStarted,
    DownloadFinished, // finished or failed, by whether the file is there
    DownloadFailed,
    NewVersion,
    SilentInstallStopped,
    CheckUpdateResult,
    UpdateTray,
    ParentModeInactive, // second text: the profile logged in again
    ParentModeLogin,    // the profile marked logged in in the cache
    SessionEvent,       // a lock or an unlock of the Windows session
    Restart,            // the interface starts anew
};

// After the action: Pause shows the said text, if any, and pauses; End ends
// the tick at once (an action can also end a tick that would pause).
enum class BroadcastEnd { Pause, End };

// What follows the fixed part of the log line.
enum class BroadcastDetail { None, UserId, Text, ResultAndText };

// The levels a rule logs at, as bits; 402 and 403 log their line twice.
enum : unsigned {
    LogInfo = 1u << 3,
    LogDebug = 1u << 4,
    LogTrace = 1u << 5,
};

struct BroadcastRule
{
    int code;
    unsigned logLevels;  // 0: no line of the rule's own
    const char *logLine; // its fixed part
    BroadcastDetail detail;
    bool logAfterAction; // the line follows what the action did
    const char *textKey; // the common text said; null: none
    BroadcastAction action;
    BroadcastEnd end;
};

// The rule of a broadcast type; a type without one of its own gets the rule
// that only pauses.
const BroadcastRule &broadcastRule(int code);

// Writes the rule's own line(s) for the item, at each of its levels.
void logBroadcast(const BroadcastRule &rule, const KDBroadcastItem &item);

} // namespace KD
