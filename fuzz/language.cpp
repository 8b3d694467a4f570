// The language file: the screens' texts read from a file in the format of
// KDFrench.xml, then looked up as the screens do.
#include "FuzzSupport.h"

#include "KDLanguage.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kdfuzz::init();
    static const QString path = kdfuzz::workDir() + QStringLiteral("/language.xml");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    KD::testing::setLanguageSource(path);
    KDLanguage *language = KDLanguage::getInstance();
    language->loadAllText();
    (void)language->getCommonText(QStringLiteral("ids_passwordLow"));
    (void)language->getText(QStringLiteral("KDLoginDialog"), QStringLiteral("title"));
    return 0;
}
