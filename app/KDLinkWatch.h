// Follows the link to the service. The cached service status (and with it
// what the tray shows) says whether the service answers, and a service seen
// again after an outage gets everything the interface holds of it read
// afresh: the broadcasts of the outage were lost.
#pragma once

#include <QObject>

#include <cstdint>

namespace KD {

class LinkWatch : public QObject
{
    Q_OBJECT

public:
    explicit LinkWatch(QObject *parent = nullptr);

    // The traffic recorder's counters of the last run are kept, and where
    // they are is logged.
    static void keepTrafficRecord();
    // Start-up: the broadcast channel is connected and everything is read
    // from the service; a failure only leaves its log lines, and the screens
    // show what the cache holds.
    void open();
    // One look at the link, cheap enough for every tick: the status follows
    // the link, and a link that came back since the last whole read leads to
    // resync.
    void watch();
    // Everything the interface holds of the service, read again: the cache
    // may be wrong in any way (names, passwords, profiles gone), and the open
    // screens with it.
    void resync();

signals:
    // The cached service status changed.
    void serviceStatusChanged(bool answers);
    // The data were read afresh; the open screens show them again.
    void resynced();

private:
    // The link as it is now counts as read whole.
    void markSynced();

    // The link's connect count when the data were last read whole, and the
    // broadcast channel's when it was last seen connected.
    uint64_t linkEpoch = 0;
    uint64_t channelConnections = 0;
};

} // namespace KD
