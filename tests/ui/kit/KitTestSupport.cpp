/*
 * Switches the language store between the shipped texts and a document supplied by a test. An
 * empty source path selects the shipped ones, so it has to be reset before they are loaded again.
 */
#include "KitTestSupport.h"

#include "KDLanguage.h"
#include "ScreenTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

static const int resourcesRegistered = registerProgramResources();

void kittest::loadShippedTexts()
{
    KD::testing::setLanguageSource(QString());
    kdtest::loadShippedTexts();
}

bool kittest::loadTexts(const QByteArray &xml)
{
    (void)resourcesRegistered;
    // Static because the path stays set as the language source after this returns; a local
    // directory would be deleted with its file. Each call overwrites the same file.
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
