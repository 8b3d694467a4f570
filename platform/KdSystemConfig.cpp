#include "KdSystemConfig.h"

#include "KdFileWatch.h"
#include "KdPlatform.h"

#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <memory>

namespace kdwin {

namespace {
// The file is asked for several times per step of the home screen's watch;
// it is parsed again only when it may have changed.
struct ConfigCache
{
    QMutex mutex;
    detail::FileWatch watch;
    QJsonObject object;
    int parses = 0;
};

// Never destroyed: a thread may still ask while the program's statics end.
ConfigCache &configCache()
{
    static ConfigCache *cache = new ConfigCache();
    return *cache;
}
} // namespace

QJsonObject systemConfig()
{
    const QString path = platformRoot() + QStringLiteral("/system.json");
    ConfigCache &cache = configCache();
    QMutexLocker lock(&cache.mutex);
    if (!cache.watch.changed(QFile::encodeName(path).toStdString()))
        return cache.object;
    ++cache.parses;
    cache.object = QJsonObject();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        if (doc.isObject())
            cache.object = doc.object();
    }
    return cache.object;
}

namespace testing {
int systemConfigParses()
{
    ConfigCache &cache = configCache();
    QMutexLocker lock(&cache.mutex);
    return cache.parses;
}
} // namespace testing

namespace {
QMutex g_settingsMutex;
std::unique_ptr<QSettings> g_settings; // guarded by g_settingsMutex
int g_settingsGeneration = -1;
} // namespace

QString setting(const QString &key, const QString &defaultValue)
{
    QMutexLocker lock(&g_settingsMutex);
    if (!g_settings || g_settingsGeneration != rootGeneration()) {
        g_settings = std::make_unique<QSettings>(platformRoot() + QStringLiteral("/settings.ini"),
                                                 QSettings::IniFormat);
        g_settingsGeneration = rootGeneration();
    }
    return g_settings->value(key, defaultValue).toString();
}

int settingInt(const QString &key, int defaultValue)
{
    bool ok = false;
    const int value = setting(key, QString::number(defaultValue)).toInt(&ok);
    return ok ? value : defaultValue;
}

} // namespace kdwin
