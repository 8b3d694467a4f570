#include "KdSystemConfig.h"

#include "KdPlatform.h"

#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <memory>

namespace kdwin {

QJsonObject systemConfig()
{
    QFile file(platformRoot() + QStringLiteral("/system.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    return doc.isObject() ? doc.object() : QJsonObject();
}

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
