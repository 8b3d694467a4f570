#include "ShellTestSupport.h"

#include "KDLanguage.h"

// Outside any namespace: the macro declares the resource's initialiser.
static int registerResources()
{
    Q_INIT_RESOURCE(tutelio);
    return 0;
}

static const int resourcesRegistered = registerResources();

void shelltest::loadShippedTexts()
{
    (void)resourcesRegistered;
    KDLanguage::getInstance()->language = QStringLiteral("French");
    KDLanguage::getInstance()->loadAllText();
}
