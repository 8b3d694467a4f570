// <root>/system.json: optional description of the machine that overrides what
// the stand-in reads from Linux (the user, sessions, local accounts, whether the
// process runs elevated, the elevation helper). Tests and demos run as root use
// it; on an ordinary desktop it is absent.
#pragma once

#include <QJsonObject>
#include <QString>

namespace kdwin {

// The file's top-level object; empty when the file is missing or is no JSON
// object. Parsed again whenever the file may have changed since the last call,
// so a test may rewrite it between steps.
QJsonObject systemConfig();

// Settings that the program leaves to the installation (web-service address,
// check-digit constants, time-outs): <root>/settings.ini, read once per root,
// with the compiled-in default when the key is missing.
QString setting(const QString &key, const QString &defaultValue);
int settingInt(const QString &key, int defaultValue);

namespace testing {
// How many times system.json was read and parsed.
int systemConfigParses();
} // namespace testing

} // namespace kdwin
