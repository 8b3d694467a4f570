/*
 * Collects names from the data manager's user list in its order, skipping the entry whose id
 * equals exceptUserId.
 */
#include "KDProfileNames.h"

#include "KDDataManager.h"

namespace KD {

QStringList cachedProfileNames(int exceptUserId)
{
    QStringList names;
    for (const auto &entry : KDDataManager::instance()->getUserInfoList()) {
        if (entry.first != exceptUserId)
            names << QString::fromStdU16String(entry.second.getName());
    }
    return names;
}

} // namespace KD
