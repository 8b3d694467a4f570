/*
 * Maps a broadcast code to a constant rule and writes the log lines that rule asks for. The
 * reaction code looks the rule up first, then follows its action, text key and end, so a
 * broadcast's behaviour is mostly set by its row here. A code without a row gets a fallback rule
 * that logs nothing, says nothing and pauses. Logging takes the rule and the item together,
 * because the rule holds the fixed words and the item the variable part.
 */
#include "KDBroadcastTable.h"

#include "KDBroadcastItem.h"
#include "KDLogLine.h"
#include "KDSocketStructure.h"

namespace KD {

namespace {

using S = KDSocketStructure;
using A = BroadcastAction;
using D = BroadcastDetail;
// Short names for the last column of the rows. The rows are filled by position, so their values
// must keep the field order of BroadcastRule: code, levels, line, detail, log after action, text
// key, action, end. A Pause row may have no text key, either because nothing is said or because
// the action picks the text itself, as for a finished download.
constexpr BroadcastEnd Pause = BroadcastEnd::Pause;
// In the table, End appears only in rows without a text key: the tick then stops before any
// notification, so a text set there would not be shown. A Pause row can still end at once when its
// action decides so, for example when the profile to be named is not in the cache.
constexpr BroadcastEnd End = BroadcastEnd::End;

// clang-format off
const BroadcastRule kRules[] = {
    {S::BROADCAST_NOTIFY_SERVICE_ACTIVE, LogDebug, "Service active", D::None, false,
     "ids_service_enabled", A::None, Pause},
    {S::BROADCAST_NOTIFY_SERVICE_INACTIVE, LogDebug, "Service inactive", D::None, false,
     "ids_service_disabled", A::None, Pause},
    {S::BROADCAST_NOTIFY_LOGIN, LogDebug | LogTrace, "Received notify login", D::None, false,
     "ids_user_connected", A::Login, Pause},
    {S::BROADCAST_NOTIFY_CHANGE_LOGGED_USER, LogDebug | LogTrace, "Received notify login", D::None,
     false, "ids_user_connected", A::ChangeLoggedLogin, Pause},
    {S::BROADCAST_NOTIFY_QUOTA_RESET, 0, nullptr, D::None, false, nullptr, A::None, End},
    {S::BROADCAST_NOTIFY_ENABLE_USER, 0, nullptr, D::None, false, "ids_active_user",
     A::NameCachedUser, Pause},
    {S::BROADCAST_NOTIFY_DISABLE_USER, 0, nullptr, D::None, false, "ids_deactive_user",
     A::NameCachedUser, Pause},
    {S::BROADCAST_NOTIFY_ADD_USER, 0, nullptr, D::None, false, "ids_add_user", A::NameCachedUser,
     Pause},
    {S::BROADCAST_NOTIFY_DELETE_USER, 0, nullptr, D::None, false, "ids_delete_user",
     A::DeleteUser, Pause},
    {S::BROADCAST_NOTIFY_PLANNING, LogDebug, "Modify planning", D::None, false, nullptr, A::None,
     End},
    {S::BROADCAST_NOTIFY_ADD_WHITELIST, LogInfo, "Re-import data after add whitelist", D::None,
     false, nullptr, A::ReimportWhitelist, End},
    {S::BROADCAST_NOTIFY_ADD_CATEGORY, 0, nullptr, D::None, false, nullptr, A::AllowCategory, End},
    {S::BROADCAST_NOTIFY_QUOTA_START, 0, nullptr, D::None, false, nullptr, A::None, End},
    {S::BROADCAST_NOTIFY_ALLOWED_NETWORK, LogTrace, "BROADCAST_NOTIFY_ALLOWED_NETWORK", D::None,
     false, nullptr, A::None, Pause},
    {S::BROADCAST_NOTIFY_FORBIDDEN_NETWORK, LogTrace, "BROADCAST_NOTIFY_FORBIDDEN_NETWORK",
     D::None, false, nullptr, A::None, Pause},
    {S::BROADCAST_NOTIFY_CHANGE_PASSWORD, 0, nullptr, D::None, false, nullptr, A::AdminPassword,
     End},
    {S::BROADCAST_NOTIFY_SECOND_INSTANCE, LogDebug, "emit systemtray doubleclick", D::None, true,
     nullptr, A::ActivateTray, End},
    {S::BROADCAST_NOTIFY_CHECK_UPDATE, LogTrace, "Received notify checkupdate", D::None, false,
     "ids_checkupdatenotif", A::None, Pause},
    {S::BROADCAST_NOTIFY_DOWNLOAD_START, LogInfo,
     "[KDW-5570]   KDSocketStructure::BROADCAST_NOTIFY_DOWNLOAD_START", D::None, false,
     "ids_download_start", A::DownloadStarted, Pause},
    {S::BROADCAST_NOTIFY_DOWNLOAD_FINISHED, 0, nullptr, D::None, false, nullptr,
     A::DownloadFinished, Pause},
    {S::BROADCAST_NOTIFY_DOWNLOAD_ERROR, LogInfo,
     "[KDW-5570]   KDSocketStructure::BROADCAST_NOTIFY_DOWNLOAD_ERROR", D::None, false,
     "ids_download_error", A::DownloadFailed, Pause},
    {S::BROADCAST_NOTIFY_HAVE_NEW_VERSION, LogInfo,
     "[KDW-5570] KDSocketStructure::BROADCAST_NOTIFY_HAVE_NEW_VERSION: ", D::Text, false,
     "ids_have_new_version", A::NewVersion, Pause},
    {S::BROADCAST_NOTIFY_SILENT_INSTALL_STOP, LogInfo,
     "[KDW-5570]   KDSocketStructure::BROADCAST_NOTIFY_SILENT_INSTALL_STOP", D::None, false,
     "ids_silent_install_stop", A::SilentInstallStopped, Pause},
    {S::BROADCAST_NOTIFY_RESULT_CHECK_UPDATE, LogInfo,
     "[KDW-5570] KDSocketStructure::BROADCAST_NOTIFY_RESULT_CHECK_UPDATE: ", D::ResultAndText,
     false, nullptr, A::CheckUpdateResult, Pause},
    {S::BROADCAST_NOTIFY_FIREFOX_INSTALLED, LogDebug, "Firefox has been installed", D::None, false,
     "ids_firefox_installed", A::UpdateTray, Pause},
    {S::BROADCAST_NOTIFY_QUOTA_ONE_HOUR_LEFT, LogTrace, "Received notify remaining quota 1 hour",
     D::None, false, "ids_remaining_quota_1h", A::None, Pause},
    {S::BROADCAST_NOTIFY_QUOTA_HALF_HOUR_LEFT, LogTrace,
     "Received notify remaining quota 30 minutes", D::None, false, "ids_remaining_quota_30m",
     A::None, Pause},
    {S::BROADCAST_NOTIFY_PARENT_MODE_ACTIVE, LogTrace, "Received notify parent mode active!",
     D::None, false, "ids_parent_mode_active", A::None, Pause},
    {S::BROADCAST_NOTIFY_PARENT_MODE_INACTIVE, LogTrace, "Received notify parent mode inactive:",
     D::UserId, false, "ids_parent_mode_inactive", A::ParentModeInactive, Pause},
    {S::BROADCAST_NOTIFY_PARENT_MODE_LOGIN, LogTrace, "Received notify parent mode active!",
     D::None, false, "ids_parent_mode_active", A::ParentModeLogin, Pause},
    {S::BROADCAST_NOTIFY_CHECK_DRIVER, LogTrace, "Received notify check driver", D::None, false,
     "ids_checkdrivernotif", A::None, Pause},
    {S::BROADCAST_NOTIFY_SESSION_EVENT, LogTrace, "Received notify window event type:", D::Text,
     false, nullptr, A::SessionEvent, Pause},
    {S::BROADCAST_NOTIFY_DRIVER_DOWNLOAD_START, LogTrace, "Received notify start download driver",
     D::None, false, "ids_download_driver_start", A::None, Pause},
    {S::BROADCAST_NOTIFY_DRIVER_DOWNLOAD_FINISHED, LogTrace,
     "Received notify finish download driver", D::None, false, "ids_download_driver_finish",
     A::None, Pause},
    {S::BROADCAST_NOTIFY_DRIVER_DOWNLOAD_ERROR, LogTrace, "Received notify download driver error",
     D::None, false, "ids_install_driver_error", A::None, Pause},
    {S::BROADCAST_NOTIFY_DRIVER_INSTALL_START, LogTrace, "Received notify start install driver",
     D::None, false, "ids_install_driver_start", A::None, Pause},
    {S::BROADCAST_NOTIFY_DRIVER_INSTALL_FINISHED, LogTrace,
     "Received notify finish install driver", D::None, false, "ids_install_driver_finish",
     A::None, Pause},
    {S::BROADCAST_NOTIFY_NEW_CATEGORY_LIST, LogTrace,
     "Received notify have new category list - do restart UI", D::None, false, nullptr,
     A::Restart, Pause},
};
// clang-format on

const BroadcastRule kOther{0, 0, nullptr, D::None, false, nullptr, A::None, Pause};

} // namespace

// Returns a reference to a constant that lives as long as the program, which is why the reaction
// code can keep the rule's address in its outcome. The result is valid for any code, so callers
// need no test for a missing rule.
const BroadcastRule &broadcastRule(int code)
{
    // The search is linear and the first match wins, so a second row with the same code would
    // never be reached; otherwise the order of the rows does not matter.
    for (const BroadcastRule &rule : kRules) {
        if (rule.code == code)
            return rule;
    }
    // The fallback's own code field is 0, not the code asked for, so an unknown type has to be
    // reported from the item rather than from the rule.
    return kOther;
}

// Does not look at logAfterAction: the caller picks the moment. The reaction code calls this
// before the action unless the flag is set, as it is for the second-instance row, whose line is
// left to the code that carries out the screens' step.
void logBroadcast(const BroadcastRule &rule, const KDBroadcastItem &item)
{
    // A level is the position of its bit in the mask. LogDebug | LogTrace is 0x30, bits 4 and 5,
    // so the login rows write one line at level 4 and then one at level 5. Bits outside 1 to 5
    // have no effect.
    for (int level = 1; level <= 5; ++level) {
        // A mask of 0 skips every level, which is what allows such rows to leave logLine null. A
        // row with a level set needs a real text, since it is streamed below without a test.
        if (!(rule.logLevels & (1u << level)))
            continue;
        // The level is fixed when the line object is built, so each level gets an object of its
        // own and the text is put together again for it.
        KDLogLine line(level);
        line << rule.logLine;
        // The item is asked only for the part the rule names; with None the line ends after its
        // fixed text. For ResultAndText, a result of 2 is followed by a colon and then the item's
        // text.
        if (rule.detail == BroadcastDetail::UserId)
            line << item.userId();
        else if (rule.detail == BroadcastDetail::Text)
            line << item.text;
        else if (rule.detail == BroadcastDetail::ResultAndText)
            line << item.result() << ":" << item.text;
    }
}

} // namespace KD
