#include "KDPortFile.h"

#include "KDLogLine.h"
#include "KDWinRegistry.h"
#include "KdPlatform.h"

#include <QFile>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace KD {

PortFileResult readPortFile(const std::string &fileName)
{
    PortFileResult result;
    std::u16string folder;
    try {
        folder = WinHelper::getProgramDataFolder();
    } catch (const std::system_error &) {
        return result; // no folder: as if the file were missing
    }
    WinHelper::addTrailingBackslash(folder);
    QFile file(kdwin::nativePath(folder + QString::fromStdString(fileName).toStdU16String()));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // A port is a few digits; a huge file is no port file.
    const QByteArray text = file.read(4096);
    result.state = PortFileState::NoPort;
    const std::string narrow = text.toStdString();
    const char *begin = narrow.c_str();
    while (*begin && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < 1 || value > 65535)
        return result;
    result.state = PortFileState::Found;
    result.port = static_cast<int>(value);
    return result;
}

} // namespace KD

namespace KD {

int servicePort(const std::string &fileName, const std::string &word, int defaultPort)
{
    const PortFileResult file = readPortFile(fileName);
    if (file.state != PortFileState::Missing)
        KDLogLine::info() << "Found the file '" << fileName << "' => Read the " << word
                          << " port...";
    if (file.state == PortFileState::Found) {
        KDLogLine::info() << "The " << word << " port is: " << file.port;
        return file.port;
    }
    KDLogLine::fatal() << "The file '" << fileName << "' is not exist => connect to the " << word
                       << " port (" << defaultPort << ")";
    return defaultPort;
}

} // namespace KD
