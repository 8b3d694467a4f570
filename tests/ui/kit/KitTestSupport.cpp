#include "KitTestSupport.h"

#include "KDLanguage.h"

#include <QFile>
#include <QTemporaryDir>

// Outside any namespace: the macro declares the resource's initialiser.
static int registerResources()
{
    Q_INIT_RESOURCE(tutelio);
    return 0;
}

static const int resourcesRegistered = registerResources();

void kittest::loadShippedTexts()
{
    (void)resourcesRegistered;
    KD::testing::setLanguageSource(QString());
    KDLanguage::getInstance()->language = QStringLiteral("French");
    KDLanguage::getInstance()->loadAllText();
}

bool kittest::loadTexts(const QByteArray &xml)
{
    (void)resourcesRegistered;
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/texts.xml");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(xml);
    file.close();
    KD::testing::setLanguageSource(path);
    return KDLanguage::getInstance()->loadAllText();
}
