/*
 * Walks the user map once, skips the profiles the home screen leaves out, logs and copies the rest
 * into plain entries, and sorts the copies at the end. The map is keyed by id, so the log comes
 * out in id order while the returned list is in name order. The entries hold their own values and
 * do not follow later changes to the map.
 */
#include "KDFamilyList.h"

#include "KDLogLine.h"

#include <QtDebug>

#include <algorithm>

namespace KD {

std::vector<ListedProfile> listedProfiles(const std::map<int, KDUserInfo> &users, int normalUsers,
                                          uint8_t protectionActive)
{
    std::vector<ListedProfile> listed;
    for (const auto &entry : users) {
        const int id = entry.first;
        const KDUserInfo &info = entry.second;
        const uint16_t flags = info.flags;
        if (flags & (KDUserInfo::FlagParent | KDUserInfo::FlagOffline | KDUserInfo::FlagSpecial))
            continue;
        // The default profile stands in only while no child profile exists.
        if ((flags & KDUserInfo::FlagDefault) && normalUsers > 0)
            continue;

        const std::u16string name = info.getName();
        {
            KDLogLine line = KDLogLine::info();
            line << "- " << id << ". " << name << " / " << static_cast<int>(info.level);
            if (flags & KDUserInfo::FlagDefault)
                line << " / Default";
            if (flags & KDUserInfo::FlagBound)
                line << " / WindowsUser " << info.rid;
            if (flags & KDUserInfo::FlagDisabled)
                line << " / Disable";
            if (flags & KDUserInfo::FlagLogged)
                line << " / Logged";
        }

        const bool disabled = (flags & KDUserInfo::FlagDisabled) != 0;
        // The protection byte counts as active at exactly 1; with 2, for instance, no row is
        // marked. A disabled profile stays unmarked even while logged in.
        const bool protectedNow = (flags & KDUserInfo::FlagLogged)
                                  && !(flags & (KDUserInfo::FlagDisabled | KDUserInfo::FlagSpecial))
                                  && protectionActive == 1;
        if (disabled)
            qDebug() << "Item is disabled!";
        listed.push_back({id, QString::fromStdU16String(name), static_cast<int>(info.level),
                          disabled, protectedNow});
    }
    // The sort is stable, so names equal but for case, such as "Anna" and "anna", stay in id
    // order.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const ListedProfile &a, const ListedProfile &b) {
                         return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
                     });
    return listed;
}

} // namespace KD
