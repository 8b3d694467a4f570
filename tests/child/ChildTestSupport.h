// What every child-settings test sets up: the program's images and French
// texts, short service waits (a failing exchange must not hold a test), no
// tips in front of the pages.
#pragma once

#include "KDChildSettings.h"
#include "KDLanguage.h"
#include "KDSocket.h"

#include <QString>

inline int registerChildTestResources()
{
    Q_INIT_RESOURCE(tutelio);
    return 0;
}

namespace childtest {

inline void prepare()
{
    static const int registered = registerChildTestResources();
    (void)registered;
    KDLanguage::getInstance()->language = QStringLiteral("French");
    KDLanguage::getInstance()->loadAllText();
    KDSocket::Timeouts timeouts;
    timeouts.connectMs = 1000;
    timeouts.receiveMs = 2000;
    KDSocket::setDefaultTimeouts(timeouts);
    KDChildSettings::tipsEnabled = false;
}

} // namespace childtest
