#include "KDLinkWatch.h"

#include "KDBroadcastReceiver.h"
#include "KDDataManager.h"
#include "KDLogLine.h"
#include "KDMonitoring.h"
#include "KDSocketClient.h"

#include <set>

namespace KD {

LinkWatch::LinkWatch(QObject *parent) : QObject(parent) {}

void LinkWatch::keepTrafficRecord()
{
    KD::Monitoring *monitoring = KDDataManager::instance()->getMonitoring();
    monitoring->save();
    KDLogLine::info() << "Log data is imported from " << monitoring->getFileName();
}

void LinkWatch::open()
{
    if (KDBroadcastReceiver::instance()->isConnected())
        KDLogLine::info() << "Broadcast channel connected.";
    else
        KDLogLine::info() << "Broadcast channel is not connected";

    KDDataManager *data = KDDataManager::instance();
    KDLogLine::debug() << "Importing data from service...";
    data->importData();
    KDLogLine::info() << "Data imported successfully from service";
    data->getServiceStatus();
    // The service expects one category-list request at start-up; the list
    // itself is asked for again by the screens that show it.
    data->getAllCategory();
    markSynced();
}

void LinkWatch::markSynced()
{
    channelConnections = KDBroadcastReceiver::instance()->connections();
    linkEpoch = channelConnections + KDSocketClient::instanceServiceReturns();
}

void LinkWatch::watch()
{
    KDBroadcastReceiver *receiver = KDBroadcastReceiver::instance();
    KDDataManager *data = KDDataManager::instance();
    // The broadcast channel stays connected while the service runs and loses
    // its connection the moment the service's process ends.
    const bool channelUp = receiver->isConnected();
    const uint64_t connections = receiver->connections();
    if (channelUp && connections != channelConnections) {
        // The channel reached the service again: requests may try at once.
        channelConnections = connections;
        KDSocketClient::instanceServiceSeen();
    }
    const bool up = channelUp && !KDSocketClient::instanceServiceDown();
    if (up != (data->getServiceStatusValue() == 1)) {
        KDLogLine::info() << (up ? "Service answers again" : "Service does not answer");
        data->clientData().setServiceStatus(up ? 1 : 0);
        emit serviceStatusChanged(up);
    }
    const uint64_t epoch = connections + KDSocketClient::instanceServiceReturns();
    if (!up || epoch == linkEpoch)
        return;
    linkEpoch = epoch;
    resync();
}

void LinkWatch::resync()
{
    KDLogLine::info() << "Service link restored: re-importing its data";
    KDDataManager *data = KDDataManager::instance();
    uint64_t listsBefore = 0;
    data->lastListedUserIds(&listsBefore);
    const bool imported = data->importData();
    data->getAllCategory();
    uint64_t listsAfter = 0;
    const std::vector<int32_t> listed = data->lastListedUserIds(&listsAfter);
    if (listsAfter != listsBefore) {
        // Profiles removed while the link was down: no broadcast said so.
        const std::set<int32_t> keep(listed.begin(), listed.end());
        for (const auto &entry : data->getUserInfoList()) {
            if (!keep.count(entry.first)) {
                KDLogLine::info() << "Profile " << entry.first << " is gone from the service";
                data->clientData().deleteUser(entry.first);
            }
        }
    }
    emit resynced();
    if (!imported)
        KDLogLine::warn() << "Re-import after the service's return was not whole";
}

} // namespace KD
