// Which profiles the home screen lists and in which order: the children of
// the family, the default profile only while no child profile exists, never
// a parent, an offline or a special profile; sorted by name without regard
// to case. The screen turns each entry into a row.
#pragma once

#include "KDUserInfo.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace KD {

struct ListedProfile
{
    int id;
    QString name;
    // 1 to 6 for a known level; any other value is listed without a look.
    int level;
    bool disabled;
    // Logged in while the protection is active: the row says so.
    bool protectedNow;
};

// Logs each listed profile (in id order, as it is taken) and returns them in
// the list's order. normalUsers is the data manager's count of child
// profiles.
std::vector<ListedProfile> listedProfiles(const std::map<int, KDUserInfo> &users, int normalUsers,
                                          uint8_t protectionActive);

} // namespace KD
