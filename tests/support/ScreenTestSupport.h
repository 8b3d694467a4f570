// What the suites of the program's screens share: its images and its French
// texts, as the controller loads them.
#pragma once

#include "KDLanguage.h"

#include <QString>

// Outside any namespace: the macro declares the resource's initialiser.
inline int registerProgramResources()
{
    Q_INIT_RESOURCE(tutelio);
    return 0;
}

namespace kdtest {

inline void loadShippedTexts()
{
    static const int registered = registerProgramResources();
    (void)registered;
    KDLanguage::getInstance()->language = QStringLiteral("French");
    KDLanguage::getInstance()->loadAllText();
}

} // namespace kdtest
