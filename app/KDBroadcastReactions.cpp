#include "KDBroadcastReactions.h"

#include "KDBroadcastItem.h"
#include "KDBroadcastReceiver.h"
#include "KDDataManager.h"
#include "KDLogLine.h"
#include "KDSocketStructure.h"
#include "KDWinProcess.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace KD {

namespace {

constexpr int kBroadcastPauseMs = 20;
constexpr uint16_t kOfflineProfileFlag = 0x04;
constexpr int kSessionLocked = 7;
constexpr int kSessionUnlocked = 8;
std::atomic<int> unlockRetryMs{5000};
std::atomic<int> pauseCount{0};

// The cached profile, if there is one; nothing is read of a profile the
// look-up did not find.
std::optional<KDUserInfo> cachedUser(int userId)
{
    KDUserInfo info;
    if (!KDDataManager::instance()->getUserInfo(userId, info))
        return std::nullopt;
    return info;
}

// The Windows session change code a session event carries: digits only.
int sessionEventCode(const std::u16string &text)
{
    const QString digits = QString::fromStdU16String(text);
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    return number.match(digits).hasMatch() ? digits.toInt() : -1;
}

// Whether a second import read what the first one missed: the configuration
// when it failed, and every profile that could not be read and is still
// listed. What the first one read stays in the cache either way.
bool readWhatWasMissed(const KDDataManager::ImportReport &first,
                       const KDDataManager::ImportReport &again)
{
    if ((!first.configRead && !again.configRead) || !again.listReceived)
        return false;
    for (int32_t id : first.unread) {
        if (std::find(again.unread.begin(), again.unread.end(), id) != again.unread.end())
            return false;
    }
    return true;
}

// The administrator's password changed. Whatever the name field holds is not
// used: a password there would have crossed a channel that any local account
// can read. The parent's record is read again instead, which brings the new
// hash.
void rereadAdministrator()
{
    KDDataManager *data = KDDataManager::instance();
    const KDUserEntry admin = data->clientData().getAdminUser();
    if (admin.first != 0)
        data->importUserInfo(admin.first);
    else
        data->importUserIDList();
}

// The updater checks the file itself before it starts it; here only a path
// that leads nowhere counts as a failed download.
bool downloadArrived(const std::u16string &path)
{
    return !path.empty() && QFileInfo(KD::WinHelper::nativePath(path)).isFile();
}

} // namespace

BroadcastReactions::BroadcastReactions(QObject *parent) : QObject(parent) {}

bool BroadcastReactions::takeNext(KDBroadcastItem &item)
{
    KDBroadcastReceiver *receiver = KDBroadcastReceiver::instance();
    if (receiver->isEmpty())
        return false;
    item = receiver->popBroadcast();
    KDLogLine::info() << "Got an broadcast item, number: " << item.type;
    return true;
}

BroadcastOutcome BroadcastReactions::react(const KDBroadcastItem &item)
{
    using A = BroadcastAction;
    KDDataManager *data = KDDataManager::instance();
    const BroadcastRule &rule = broadcastRule(item.type);
    BroadcastOutcome out;
    out.rule = &rule;
    out.ends = rule.end == BroadcastEnd::End;

    // The rule's text with the cached profile's name.
    auto sayOfUser = [&](const KDUserInfo &user) { out.message = {rule.textKey, user.getName()}; };
    // A profile the cache does not know gets no text: its name and flags are
    // unknown, and the tray still shows the new state.
    auto sayLogin = [&] {
        if (const std::optional<KDUserInfo> user = cachedUser(item.userId())) {
            sayOfUser(*user);
            KDLogLine::trace() << "Login user: " << user->getName();
            if (user->flags & kOfflineProfileFlag)
                out.message = {"ids_user_disconnected", std::nullopt};
        }
        out.updateTray = true;
    };
    auto progress = [&](int code, const std::u16string &text) {
        out.progressCode = code;
        out.text = text;
    };
    auto offerUpdate = [&](bool offered, int status) {
        out.updateOffered = offered;
        out.updateStatus = status;
        out.text = item.text;
    };

    if (!rule.logAfterAction)
        logBroadcast(rule, item);
    // The actions that name a profile say the rule's text themselves.
    if (rule.textKey && rule.action != A::Login && rule.action != A::ChangeLoggedLogin
        && rule.action != A::NameCachedUser && rule.action != A::DeleteUser)
        out.message = {rule.textKey, std::nullopt};

    switch (rule.action) {
    case A::None:
        break;
    case A::ChangeLoggedLogin:
        data->changeLoggedUser(item.userId(), true);
        sayLogin();
        break;
    case A::Login:
        sayLogin();
        break;
    case A::NameCachedUser:
        // A profile the cache does not know ends the tick unsaid.
        if (const std::optional<KDUserInfo> user = cachedUser(item.userId()))
            sayOfUser(*user);
        else
            out.ends = true;
        break;
    case A::DeleteUser: {
        if (cachedUser(item.userId()))
            data->deleteUser(item.userId(), true);
        const std::u16string name = item.userName();
        if (name.empty())
            out.ends = true;
        else
            out.message = {rule.textKey, name};
        break;
    }
    case A::ReimportWhitelist:
        out.reloadChildSettings = out.rereadShownChild = reimportWhitelist();
        break;
    case A::AllowCategory:
        if (data->modifyCategory(item.userId(), {KD::CategoryID(item.categoryId())}, {true}, true))
            out.reloadChildSettings = true;
        break;
    case A::AdminPassword:
        if (item.userId() == 0)
            rereadAdministrator();
        break;
    case A::ActivateTray:
        out.activateTray = true;
        break;
    case A::DownloadStarted:
        progress(KDSocketStructure::BROADCAST_NOTIFY_DOWNLOAD_START, std::u16string());
        break;
    case A::DownloadFinished:
        if (downloadArrived(item.text)) {
            progress(KDSocketStructure::BROADCAST_NOTIFY_DOWNLOAD_FINISHED, item.text);
            out.message = {"ids_download_finish", std::nullopt};
        } else {
            progress(KDSocketStructure::BROADCAST_NOTIFY_DOWNLOAD_ERROR, item.text);
            out.message = {"ids_download_error", std::nullopt};
        }
        break;
    case A::DownloadFailed:
        progress(KDSocketStructure::BROADCAST_NOTIFY_DOWNLOAD_ERROR, item.text);
        break;
    case A::NewVersion:
        offerUpdate(true, 0);
        break;
    case A::SilentInstallStopped:
        progress(KDSocketStructure::BROADCAST_NOTIFY_SILENT_INSTALL_STOP, std::u16string());
        break;
    case A::CheckUpdateResult:
        // The service's results 2 (a new version), 3 and 1 are the home
        // screen's statuses 0, 3 and 2; any other result only hides the offer.
        offerUpdate(item.result() == 2, item.result() == 2   ? 0
                                        : item.result() == 3 ? 3
                                        : item.result() == 1 ? 2
                                                             : -1);
        break;
    case A::UpdateTray:
        out.updateTray = true;
        break;
    case A::ParentModeInactive:
        if (item.userId() >= 3) {
            if (const std::optional<KDUserInfo> user = cachedUser(item.userId()))
                out.message2 = {"ids_user_connected", user->getName()};
        }
        break;
    case A::ParentModeLogin:
        data->changeLoggedUser(item.userId(), true);
        out.updateTray = true;
        break;
    case A::SessionEvent:
        sessionEvent(item.text);
        break;
    case A::Restart:
        out.restart = true;
        break;
    }
    return out;
}

void BroadcastReactions::pause()
{
    QThread::msleep(kBroadcastPauseMs);
    ++pauseCount;
}

bool BroadcastReactions::reimportWhitelist()
{
    // A profile that could not be read keeps its entry; the profiles that
    // were read are new and shown.
    KDDataManager::ImportReport report;
    const bool whole = KDDataManager::instance()->importData(&report);
    if (!report.unread.empty())
        readProfilesLater();
    return whole || !report.read.empty();
}

void BroadcastReactions::sessionEvent(const std::u16string &text)
{
    const int code = sessionEventCode(text);
    if (code == kSessionUnlocked)
        reimportAfterUnlock();
    else if (code == kSessionLocked)
        KDLogLine::trace() << "Session locked";
}

void BroadcastReactions::reimportAfterUnlock()
{
    KDLogLine::trace() << "Session unlocked: re-loading the profile data";
    KDDataManager::ImportReport first;
    if (KDDataManager::instance()->importData(&first)) {
        KDLogLine::trace() << "Import succeeded.";
        emit profilesRead();
        return;
    }
    // The profiles that were read are kept; the retry reads the rest.
    if (!first.read.empty())
        emit profilesRead();
    KDLogLine::trace() << "Import failed. Retry after 5s...";
    QTimer::singleShot(unlockRetryMs.load(), this, [this, first] {
        KDDataManager::ImportReport again;
        const bool whole = KDDataManager::instance()->importData(&again);
        if (whole || !again.read.empty())
            emit profilesRead();
        if (whole || readWhatWasMissed(first, again))
            KDLogLine::trace() << "Retry success.";
        else
            KDLogLine::trace() << "Retry failed again.";
    });
}

void BroadcastReactions::readProfilesLater()
{
    // The list is asked for again rather than the missed ids alone: a
    // profile removed meanwhile must not come back as an empty entry.
    QTimer::singleShot(unlockRetryMs.load(), this, [this] {
        KDDataManager::ImportReport again;
        KDDataManager::instance()->importUserIDList(&again);
        if (!again.read.empty())
            emit profilesRead();
    });
}

namespace testing {

void setUnlockRetryMs(int ms)
{
    unlockRetryMs.store(ms);
}

int broadcastPauseCount()
{
    return pauseCount.load();
}

} // namespace testing
} // namespace KD
