// Arranging the data manager's cache for the shell's window tests, which
// need no service: profiles, the parent's password and the logged-in mark.
#pragma once

#include "KDDataManager.h"
#include "KDUserInfo.h"
#include "KdTestSupport.h"

#include <QApplication>
#include <string>

namespace shelltest {

// The program's images and its French texts, as the controller loads them.
void loadShippedTexts();

inline KDUserInfo makeUser(const std::u16string &name, int level, uint16_t flags, uint32_t rid = 0)
{
    KDUserInfo info;
    info.setName(name);
    info.level = static_cast<KD::UserLevel>(level);
    info.flags = flags;
    info.rid = rid;
    info.setPasswordHash(u"NULL");
    info.passwordType = 3;
    return info;
}

// An empty cache holding only the parent's profile (id 1) with this password.
inline void resetCacheWithParent(const std::u16string &password, bool parentLogged = false)
{
    KDDataManager *data = KDDataManager::instance();
    data->clientData().clear();
    data->clientData().setUserInfo(
        1, makeUser(u"Parent", 7,
                    KDUserInfo::FlagParent | (parentLogged ? KDUserInfo::FlagLogged : 0)));
    data->updateAdminPasswordHash(password);
}

// Empties the application's override-cursor stack, so that a test of a
// screen's cursors sees only what that screen leaves there.
inline void clearOverrideCursors()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// Runs the event loop until the condition holds or the time is up.
template<typename Condition>
bool waitUntil(Condition condition, int timeoutMs = 5000)
{
    return kdtest::waitUntil(condition, timeoutMs);
}

} // namespace shelltest
