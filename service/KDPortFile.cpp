#include "KDPortFile.h"

#include "KDLogLine.h"
#include "KDWinRegistry.h"
#include "KdPlatform.h"

#include <QFile>

#include "KdNetTable.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <system_error>

namespace {

std::atomic<bool> g_ownerSet{false};
std::atomic<uint32_t> g_owner{0};

} // namespace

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
    // The owner and mode of the file read, not of whatever the name points
    // to a moment later.
    struct stat info = {};
    if (::fstat(file.handle(), &info) != 0)
        return result;
    result.ownerUid = info.st_uid;
    result.writableByOthers = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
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
    int port = defaultPort;
    if (file.state == PortFileState::Found) {
        KDLogLine::info() << "The " << word << " port is: " << file.port;
        port = file.port;
    } else {
        KDLogLine::fatal() << "The file '" << fileName << "' is not exist => connect to the "
                           << word << " port (" << defaultPort << ")";
    }
    if (file.state == PortFileState::Missing) {
        KDLogLine::fatal() << "No file '" << fileName << "' names the owner of the " << word
                           << " port => no connection";
        return 0;
    }
    if (file.writableByOthers) {
        KDLogLine::fatal() << "The file '" << fileName
                           << "' is writable by other users => no connection to the " << word
                           << " port";
        return 0;
    }
    const uint32_t owner = g_ownerSet ? g_owner.load() : file.ownerUid;
    if (!listenerBelongsTo(port, owner)) {
        KDLogLine::fatal() << "The " << word << " port (" << port
                           << ") is not held by the owner of '" << fileName << "' => no connection";
        return 0;
    }
    return port;
}

std::optional<uint32_t> portFileOwner(const std::string &fileName)
{
    const PortFileResult file = readPortFile(fileName);
    if (file.state == PortFileState::Missing || file.writableByOthers)
        return std::nullopt;
    return g_ownerSet ? g_owner.load() : file.ownerUid;
}

bool listenerBelongsTo(int port, uint32_t ownerUid)
{
    if (port < 1 || port > 65535)
        return false;
    const std::vector<uint32_t> uids = kdwin::loopbackListenerUids(static_cast<uint16_t>(port));
    if (uids.empty())
        return false;
    for (const uint32_t uid : uids) {
        if (uid != ownerUid)
            return false;
    }
    return true;
}

namespace testing {

void setPortFileOwner(std::optional<uint32_t> uid)
{
    g_owner = uid.value_or(0);
    g_ownerSet = uid.has_value();
}

} // namespace testing

} // namespace KD
