// What a broadcast of the service changes and what the screens must then do.
// The data it changes are changed here (a profile deleted or logged in, a
// category allowed, the administrator's record, the data read again after a
// change of the white list or a session unlock); what the screens must show
// comes back as an outcome: the texts to say, by key, and one step for the
// home screen or the tray.
#pragma once

#include "KDBroadcastTable.h"

#include <QObject>

#include <optional>
#include <string>

struct KDBroadcastItem;

namespace KD {

// One text of the notification: a common text, with every "__USER_NAME__"
// replaced by the name when there is one.
struct BroadcastText
{
    const char *key = nullptr; // null: nothing to say
    std::optional<std::u16string> name;
};

// What the screens do once the data changed, in this order.
struct BroadcastOutcome
{
    const BroadcastRule *rule = nullptr;
    // No notification and no pause: the tick ends at once.
    bool ends = false;
    BroadcastText message;
    BroadcastText message2;
    bool updateTray = false;
    // Open child settings reload from the cache, the shown child's record
    // read again first when a fresh import left defaults in it.
    bool reloadChildSettings = false;
    bool rereadShownChild = false;
    bool activateTray = false; // as a double click on the tray icon
    int progressCode = -1;     // the updater's progress, with text
    // The update on offer (panel and tray), with the check's status (if not
    // -1) and text.
    std::optional<bool> updateOffered;
    int updateStatus = -1;
    std::u16string text;
    bool restart = false; // the interface starts anew
};

class BroadcastReactions : public QObject
{
    Q_OBJECT

public:
    explicit BroadcastReactions(QObject *parent = nullptr);

    // Takes the oldest queued broadcast of the service, if there is one, and
    // logs its type; false when the queue is empty.
    static bool takeNext(KDBroadcastItem &item);
    // Logs the rule's line, changes what the broadcast changes and says what
    // the screens must do. The rule's line that follows the screens' step
    // (rule->logAfterAction) is the caller's to write.
    BroadcastOutcome react(const KDBroadcastItem &item);
    // The pause of the GUI thread after a broadcast whose tick does not end
    // at once.
    static void pause();

signals:
    // Profiles were read anew: a shown child's record is read again before
    // its pages compare with the cache.
    void profilesRead();

private:
    // The data read again after a change of the white list; true when
    // profiles were read that the open child settings must show. Profiles
    // that could not be read are read again after a pause.
    bool reimportWhitelist();
    // A lock or an unlock of the Windows session; the text is its decimal
    // code, anything else is ignored.
    void sessionEvent(const std::u16string &text);
    // Re-imports the profile data, once more after a pause when the service
    // did not answer or a profile could not be read.
    void reimportAfterUnlock();
    // After the pause, reads the user list and its profiles again: an import
    // that could not read some of them keeps the others.
    void readProfilesLater();
};

namespace testing {
// The pause before the second re-import after a session unlock, and before
// profiles an import could not read are read again; default 5000 ms.
void setUnlockRetryMs(int ms);
// How many ticks ended with the pause that follows a handled broadcast.
int broadcastPauseCount();
} // namespace testing

} // namespace KD
