#include "KDHelper.h"

#include "KDInstallMode.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDMessageBox.h"
#include "KDStyle.h"

#include <QDebug>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QRegExp>
#include <QWidget>
#include <cstdlib>

namespace {

const char16_t *const kUninstallKey = KD::InstallMode::UninstallKey;

// Letters, digits, '-', the blank and the accented letters a French account
// name may hold; '_' and '.' are deliberately absent.
const std::u16string &accountNameCharacters()
{
    static const std::u16string characters
        = u"-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
          u"ÀÁÂÃÄÅÇÑñÇçÈÉÊËÌÍÎÏÒÓÔÕÖØÙÚÛÜÝàáâãäåæçèéêëìíîïðñòóôõöøùúûüýÿœæŒÆ ";
    return characters;
}

} // namespace

KDHelper *KDHelper::instance()
{
    static KDHelper helper;
    return &helper;
}

int KDHelper::confirmQuit(const std::u16string &text, const QRect &area)
{
    KDMessageBox box(nullptr);
    box.move(area.left() + (area.width() - box.width()) / 2,
             area.top() + (area.height() - box.height()) / 2);
    box.setMessage(
        text.empty() ? KDLanguage::getInstance()->getCommonText(QStringLiteral("ids_quitQuestion"))
                     : QString::fromStdU16String(text));
    box.setType(2, QString(), QString(), QString(), QString());
    box.exec();
    return box.result == KDMessageBox::Yes ? 1 : -1;
}

bool KDHelper::isValidEmail(const QString &text) const
{
    QRegExp pattern(QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,4}\\b"),
                    Qt::CaseInsensitive, QRegExp::RegExp);
    return pattern.exactMatch(text);
}

QString KDHelper::makeCheckCode(const QString &code, int modulus, int offset) const
{
    if (modulus == 0)
        return code + QStringLiteral("00");
    bool ok = false;
    qint64 number = code.toLongLong(&ok);
    if (!ok)
        number = 0;
    // 64-bit so that no constant can overflow the subtraction or the sign flip.
    const qint64 remainder = number % static_cast<qint64>(modulus);
    const qint64 check = std::llabs(remainder - static_cast<qint64>(offset));
    return code + (check < 10 ? QStringLiteral("0") : QString()) + QString::number(check);
}

QString KDHelper::generateRandomDigits(int count) const
{
    QString digits;
    if (count <= 0)
        return digits;
    digits.reserve(count);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        digits.append(QChar(u'0' + random->bounded(10)));
    return digits;
}

QString KDHelper::getStoredEmail() const
{
    KDLogLine::info() << "Openning uninstall key...";
    KDLogLine::info() << kUninstallKey;
    kdwin::HKEY key = nullptr;
    // Read access is all a lookup needs; asking for more would fail for every
    // user without administrator rights although the value is readable.
    const kdwin::LSTATUS status = kdwin::RegOpenKeyExW(
        HKEY_LOCAL_MACHINE, kUninstallKey, 0, kdwin::KEY_READ | kdwin::KEY_WOW64_32KEY, &key);
    if (status != static_cast<kdwin::LSTATUS>(kdwin::ERROR_SUCCESS)) {
        KDLogLine::trace() << "Open registry to get email failed!";
        return QString();
    }
    KDLogLine::info() << " UninstallKey == " << kUninstallKey;
    QString email;
    const bool found = readRegistryString(key, QStringLiteral("EmailAddress"), email);
    kdwin::RegCloseKey(key);
    if (!found) {
        KDLogLine::trace() << " Get stored email failed! => Save the email address";
        return QString();
    }
    KDLogLine::trace() << " Get stored email succeeded: " << email.toStdU16String();
    return email;
}

bool KDHelper::readRegistryString(kdwin::HKEY key, const QString &valueName, QString &result) const
{
    constexpr kdwin::DWORD kBufferBytes = 512;
    char16_t buffer[kBufferBytes / 2] = {};
    kdwin::DWORD size = kBufferBytes;
    kdwin::DWORD type = kdwin::REG_NONE;
    const std::u16string name = valueName.toStdU16String();
    const kdwin::LSTATUS status = kdwin::RegQueryValueExW(
        key, name.c_str(), nullptr, &type, reinterpret_cast<kdwin::BYTE *>(buffer), &size);
    if (status != static_cast<kdwin::LSTATUS>(kdwin::ERROR_SUCCESS))
        return false;
    const size_t units = std::min<size_t>(size, kBufferBytes) / 2;
    size_t length = 0;
    while (length < units && buffer[length] != u'\0')
        ++length;
    result = QString::fromUtf16(buffer, static_cast<int>(length));
    return true;
}

std::vector<std::u16string> KDHelper::getBrowserProcessNames() const
{
    // The product's own installer is closed with the browsers.
    return {u"iexplore.exe",
            u"MicrosoftEdge.exe",
            u"microsoftedgecp.exe",
            u"firefox.exe",
            u"chrome.exe",
            u"lynx.exe",
            u"w3m.exe",
            u"links.exe",
            u"browser.exe",
            u"internetsurfboard.exe",
            u"mozilla.exe",
            u"konqueror.exe",
            u"dooble.exe",
            u"ironportable.exe",
            u"acoobrowser.exe",
            u"amaya.exe",
            u"avant.exe",
            u"cometbird.exe",
            u"dragon.exe",
            u"crazy browser.exe",
            u"deepnet.exe",
            u"enigma.exe",
            u"epic.exe",
            u"slimboat.exe",
            u"sbframe.exe",
            u"greenbrowser.exe",
            u"kidzui.exe",
            u"k-meleon.exe",
            u"kylo.exe",
            u"lobo.jar",
            u"luna.exe",
            u"maxthon.exe",
            u"orca.exe",
            u"palemoon.exe",
            u"pinkbrowser.exe",
            u"midori.exe",
            u"qtweb.exe",
            u"qupzilla.exe",
            u"rockmelt.exe",
            u"safari.exe",
            u"sleipnir.exe",
            u"spaceTime.exe",
            u"iron.exe",
            u"ultrabrowser.exe",
            u"theworld.exe",
            u"seamonkey.exe",
            u"xbbrowser.exe",
            u"wyzo.exe",
            u"zac browser gold.exe",
            u"waterfox.exe",
            u"opera.exe",
            u"adventurer.exe",
            u"avgbrowser.exe",
            u"avastbrowser.exe",
            u"brave.exe",
            u"zodiruzavade7.exe",
            u"msedge.exe"};
}

QString KDHelper::elideText(const QString &text, const QWidget *widget) const
{
    const int length = text.size();
    if (length == 0)
        return QString();
    if (!widget)
        return text;
    const QFontMetrics metrics = widget->fontMetrics();
    const int available = widget->width();
    const int textWidth = metrics.horizontalAdvance(text);
    if (textWidth < available)
        return text;
    const int average = textWidth / length;
    // Nothing sensible can be cut for a widget without width or a text whose
    // characters measure less than a pixel on average.
    if (available <= 0 || average == 0)
        return text;
    const int dotsWidth = metrics.horizontalAdvance(QStringLiteral("..."));
    const int keep = (available - dotsWidth) / average;
    QString elided = (keep < 0 ? text : text.left(keep)) + QStringLiteral("...");
    if (metrics.horizontalAdvance(elided) >= available && elided.size() > 3)
        elided.remove(elided.size() - 4, 1);
    return elided;
}

int KDHelper::checkWindowsAccountName(const std::u16string &name) const
{
    if (name.empty()) {
        qDebug() << "Length is zero";
        return 3;
    }
    if (name.size() > 21) {
        qDebug() << "Length is too long";
        return 2;
    }
    if (name.size() < 2) {
        qDebug() << "Length is too short";
        return 1;
    }
    const std::u16string &allowed = accountNameCharacters();
    for (char16_t unit : name) {
        if (allowed.find(unit) == std::u16string::npos) {
            KDLogLine::info() << "[KDW-5919] - Windows account name is not valid ----------!";
            return -1;
        }
    }
    return 0;
}

bool KDHelper::isNotEmpty(const std::string &text) const
{
    return !text.empty();
}

QString KDHelper::simplifySpaces(const QString &text) const
{
    QString simplified = text.trimmed();
    while (simplified.contains(QLatin1String("  ")))
        simplified.replace(QLatin1String("  "), QLatin1String(" "));
    return simplified;
}

QString KDHelper::getToolTipStyleSheet() const
{
    return QStringLiteral("QToolTip{color:") + KD::paletteText(10) + QStringLiteral(";")
           + QStringLiteral("background-color:") + KD::paletteText(13) + QStringLiteral(";}");
}
