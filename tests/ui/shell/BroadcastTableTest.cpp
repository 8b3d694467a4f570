// The controller's table of broadcast types: for every type the service
// sends, the exact log line written, the text said, the action and whether
// the tick pauses or ends.
#include "KDBroadcastItem.h"
#include "KDBroadcastTable.h"
#include "KDLogLine.h"
#include "KdTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using A = KD::BroadcastAction;
// Takes the rule for one broadcast type at a time, logs a fully filled item through it and
// compares the outcome with a row of the table. The lines pass through a real log file and lose
// only their time stamp, so level tag, spacing and order all count. Text key, action, end and
// logging order are then read straight from the rule; the action is compared as a value and is not
// carried out. The two constants here are short names for the table's rows.
constexpr KD::BroadcastEnd Pause = KD::BroadcastEnd::Pause;
constexpr KD::BroadcastEnd End = KD::BroadcastEnd::End;

// The rows are filled by position, so the order of the members matters. A null key means that the
// rule has no text to say. logAfter stands last with a default so that rows can leave it out; only
// type 416 sets it.
struct Case
{
    int code;
    QStringList lines; // the rule's own lines for the item below, level tag first
    const char *key;
    A action;
    KD::BroadcastEnd end;
    bool logAfter = false;
};

// Every field a detail can show is set, so that a wrong detail shows.
KDBroadcastItem sample(int code)
{
    // The values differ from each other so that a line shows which field it took: type 504 expects
    // intValue1 as "inactive:7", type 423 expects intValue6 and the text as "2:1.2.3".
    KDBroadcastItem item;
    item.type = code;
    item.intValue1 = 7;
    item.intValue6 = 2;
    item.text = u"1.2.3";
    return item;
}

// Returns what the rule writes for the item, one entry per line; an empty list means that it wrote
// nothing.
QStringList loggedLines(const KD::BroadcastRule &rule, const KDBroadcastItem &item)
{
    // Each call gets a directory of its own, so no lines of an earlier type are in the file; it is
    // removed again on return.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UI.txt"));
    {
        // The capture ends with the inner block, before the file is read.
        kdtest::LogCapture capture(path);
        KD::logBroadcast(rule, item);
    }
    // A text that ends in a line break leaves an empty last piece when split. Empty pieces are
    // dropped, or each list would be one entry too long.
    QStringList lines;
    // Each line starts with the date and time (24 characters) before its tag
    // and ends as a Windows line does.
    for (const QString &line : QString::fromUtf8(kdtest::readFile(path)).split("\r\n"))
        if (!line.isEmpty())
            lines << line.mid(24);
    return lines;
}

TEST(BroadcastTable, EachTypeLogsSaysAndActsAsItsRowSays)
{
    // The two prefixes differ only in the spaces before the class name, three here and one in the
    // next. The comparison is exact, so they cannot be merged.
    const QString dl = QStringLiteral("[ INFO] [KDW-5570]   KDSocketStructure::BROADCAST_NOTIFY_");
    const QString ck = QStringLiteral("[ INFO] [KDW-5570] KDSocketStructure::BROADCAST_NOTIFY_");
    // One login broadcast writes the same words twice, at two levels and in this order.
    const QStringList login{"[DEBUG] Received notify login", "[TRACE] Received notify login"};
    // clang-format off
    const std::vector<Case> cases = {
        {400, {"[DEBUG] Service active"}, "ids_service_enabled", A::None, Pause},
        {401, {"[DEBUG] Service inactive"}, "ids_service_disabled", A::None, Pause},
        {402, login, "ids_user_connected", A::Login, Pause},
        {403, login, "ids_user_connected", A::ChangeLoggedLogin, Pause},
        {404, {}, nullptr, A::None, End},
        {405, {}, "ids_active_user", A::NameCachedUser, Pause},
        {406, {}, "ids_deactive_user", A::NameCachedUser, Pause},
        {407, {}, "ids_add_user", A::NameCachedUser, Pause},
        {408, {}, "ids_delete_user", A::DeleteUser, Pause},
        {409, {"[DEBUG] Modify planning"}, nullptr, A::None, End},
        {410, {"[ INFO] Re-import data after add whitelist"}, nullptr, A::ReimportWhitelist, End},
        {411, {}, nullptr, A::AllowCategory, End},
        {412, {}, nullptr, A::None, End},
        {413, {"[TRACE] BROADCAST_NOTIFY_ALLOWED_NETWORK"}, nullptr, A::None, Pause},
        {414, {"[TRACE] BROADCAST_NOTIFY_FORBIDDEN_NETWORK"}, nullptr, A::None, Pause},
        {415, {}, nullptr, A::AdminPassword, End},
        {416, {"[DEBUG] emit systemtray doubleclick"}, nullptr, A::ActivateTray, End, true},
        {417, {"[TRACE] Received notify checkupdate"}, "ids_checkupdatenotif", A::None, Pause},
        {418, {dl + "DOWNLOAD_START"}, "ids_download_start", A::DownloadStarted, Pause},
        {419, {}, nullptr, A::DownloadFinished, Pause},
        {420, {dl + "DOWNLOAD_ERROR"}, "ids_download_error", A::DownloadFailed, Pause},
        {421, {ck + "HAVE_NEW_VERSION: 1.2.3"}, "ids_have_new_version", A::NewVersion, Pause},
        {422, {dl + "SILENT_INSTALL_STOP"}, "ids_silent_install_stop", A::SilentInstallStopped,
         Pause},
        {423, {ck + "RESULT_CHECK_UPDATE: 2:1.2.3"}, nullptr, A::CheckUpdateResult, Pause},
        {500, {"[DEBUG] Firefox has been installed"}, "ids_firefox_installed", A::UpdateTray,
         Pause},
        {501, {"[TRACE] Received notify remaining quota 1 hour"}, "ids_remaining_quota_1h",
         A::None, Pause},
        {502, {"[TRACE] Received notify remaining quota 30 minutes"}, "ids_remaining_quota_30m",
         A::None, Pause},
        {503, {"[TRACE] Received notify parent mode active!"}, "ids_parent_mode_active", A::None,
         Pause},
        {504, {"[TRACE] Received notify parent mode inactive:7"}, "ids_parent_mode_inactive",
         A::ParentModeInactive, Pause},
        {505, {"[TRACE] Received notify parent mode active!"}, "ids_parent_mode_active",
         A::ParentModeLogin, Pause},
        {506, {"[TRACE] Received notify check driver"}, "ids_checkdrivernotif", A::None, Pause},
        {507, {"[TRACE] Received notify window event type:1.2.3"}, nullptr, A::SessionEvent,
         Pause},
        {508, {"[TRACE] Received notify start download driver"}, "ids_download_driver_start",
         A::None, Pause},
        {509, {"[TRACE] Received notify finish download driver"}, "ids_download_driver_finish",
         A::None, Pause},
        {510, {"[TRACE] Received notify download driver error"}, "ids_install_driver_error",
         A::None, Pause},
        {511, {"[TRACE] Received notify start install driver"}, "ids_install_driver_start",
         A::None, Pause},
        {512, {"[TRACE] Received notify finish install driver"}, "ids_install_driver_finish",
         A::None, Pause},
        {513, {"[TRACE] Received notify have new category list - do restart UI"}, nullptr,
         A::Restart, Pause},
        // Types the service does not send: nothing but the pause.
        {0, {}, nullptr, A::None, Pause},
        {424, {}, nullptr, A::None, Pause},
        {499, {}, nullptr, A::None, Pause},
        {514, {}, nullptr, A::None, Pause},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // A rule comes back for unknown codes too. The last four rows try this with 0 and with
        // codes just outside the two ranges in use: 424 after 423, 499 before 500 and 514 after
        // 513.
        const KD::BroadcastRule &rule = KD::broadcastRule(c.code);
        // Joining the lines lets one comparison cover their number, order and text, and a failure
        // prints both sides in full.
        EXPECT_EQ(loggedLines(rule, sample(c.code)).join('|').toStdString(),
                  c.lines.join('|').toStdString());
        // Two null pointers count as equal here, while null and an empty text do not, so "no text"
        // has to be a null key.
        EXPECT_STREQ(rule.textKey, c.key);
        EXPECT_EQ(rule.action, c.action);
        EXPECT_EQ(rule.end, c.end);
        EXPECT_EQ(rule.logAfterAction, c.logAfter);
    }
}

} // namespace
