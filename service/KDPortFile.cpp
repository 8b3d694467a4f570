#include "KDPortFile.h"

#include "KDLogLine.h"
#include "KDWinRegistry.h"
#include "KdNetTable.h"
#include "KdPlatform.h"

#include <QFile>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

std::atomic<bool> g_ownerSet{false};
std::atomic<uint32_t> g_owner{0};
std::atomic<bool> g_runningSet{false};
std::atomic<uint32_t> g_running{0};

uint32_t runningUid()
{
    return g_runningSet ? g_running.load() : static_cast<uint32_t>(::geteuid());
}

// A folder in which nobody but root and this account can add, remove or
// replace a name. In a sticky folder others may add names, but only the
// owner of a name or of the folder may remove or replace it: such a folder
// is trusted when root owns it.
bool folderTrusted(const struct stat &info)
{
    if (!KD::isTrustedAccount(info.st_uid))
        return false;
    if (!(info.st_mode & (S_IWGRP | S_IWOTH)))
        return true;
    return (info.st_mode & S_ISVTX) && info.st_uid == 0;
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    void reset(int other = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = other;
    }
    int get() const { return fd; }
    int release()
    {
        const int kept = fd;
        fd = -1;
        return kept;
    }

private:
    int fd;
};

// Opens the folder's real path one name at a time from "/", none of them
// followed as a symbolic link, so the folders checked are the ones the file
// is opened through; -1 when a folder is missing or was replaced meanwhile.
int openFolderChain(const QByteArray &folder, bool *trusted)
{
    char real[PATH_MAX];
    if (!::realpath(folder.constData(), real) || real[0] != '/')
        return -1;
    Descriptor current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    bool allTrusted = true;
    const QList<QByteArray> names = QByteArray(real).split('/');
    for (int i = 0;; ++i) {
        struct stat info = {};
        if (current.get() < 0 || ::fstat(current.get(), &info) != 0)
            return -1;
        allTrusted = allTrusted && folderTrusted(info);
        while (i < names.size() && names[i].isEmpty())
            ++i;
        if (i >= names.size())
            break;
        current.reset(::openat(current.get(), names[i].constData(),
                               O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    *trusted = allTrusted;
    return current.release();
}

} // namespace

namespace KD {

bool isTrustedAccount(uint32_t uid)
{
    return uid == 0 || uid == runningUid();
}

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
    const QByteArray path = QFile::encodeName(
        kdwin::nativePath(folder + QString::fromStdString(fileName).toStdU16String()));
    const int slash = path.lastIndexOf('/');
    if (slash < 0 || slash + 1 >= path.size())
        return result;
    bool foldersTrusted = false;
    Descriptor parent(
        openFolderChain(slash == 0 ? QByteArray("/") : path.left(slash), &foldersTrusted));
    if (parent.get() < 0)
        return result;
    // Non-blocking: a FIFO put in the file's place must not hang the caller.
    Descriptor file(::openat(parent.get(), path.mid(slash + 1).constData(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // The owner and mode of the file read, not of whatever the name points
    // to a moment later.
    struct stat info = {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return result;
    result.ownerUid = info.st_uid;
    result.writableByOthers = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    result.foldersTrusted = foldersTrusted;
    // A port is a few digits; a huge file is no port file.
    char text[4097];
    size_t length = 0;
    while (length < sizeof text - 1) {
        const ssize_t n = ::read(file.get(), text + length, sizeof text - 1 - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        length += static_cast<size_t>(n);
    }
    text[length] = '\0';
    result.state = PortFileState::NoPort;
    const char *begin = text;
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

int servicePort(const std::string &fileName, const std::string &word, int defaultPort)
{
    const PortFileResult file = readPortFile(fileName);
    // Without a file nothing names the account whose listener may be
    // trusted, so there is no connection at all.
    if (file.state == PortFileState::Missing) {
        KDLogLine::fatal() << "The file '" << fileName << "' is not exist => no connection to the "
                           << word << " port";
        return 0;
    }
    KDLogLine::info() << "Found the file '" << fileName << "' => Read the " << word << " port...";
    int port = defaultPort;
    if (file.state == PortFileState::Found) {
        KDLogLine::info() << "The " << word << " port is: " << file.port;
        port = file.port;
    } else {
        KDLogLine::fatal() << "The file '" << fileName << "' names no port => connect to the "
                           << word << " port (" << defaultPort << ")";
    }
    if (file.writableByOthers) {
        KDLogLine::fatal() << "The file '" << fileName
                           << "' is writable by other users => no connection to the " << word
                           << " port";
        return 0;
    }
    if (!file.foldersTrusted) {
        KDLogLine::fatal() << "The folder of the file '" << fileName
                           << "' can be changed by other users => no connection to the " << word
                           << " port";
        return 0;
    }
    const uint32_t owner = g_ownerSet ? g_owner.load() : file.ownerUid;
    if (!isTrustedAccount(owner)) {
        KDLogLine::fatal() << "The file '" << fileName
                           << "' belongs to another user => no connection to the " << word
                           << " port";
        return 0;
    }
    switch (portListener(port)) {
    case ListenerState::None:
        KDLogLine::fatal() << "Nothing listens on the " << word << " port (" << port
                           << ") => no connection";
        return 0;
    case ListenerState::OtherAccount:
        KDLogLine::fatal() << "The " << word << " port (" << port
                           << ") is held by another user => no connection";
        return 0;
    case ListenerState::Trusted:
        break;
    }
    return port;
}

bool connectedPeerTrusted(intptr_t socketDescriptor, const std::string &word)
{
    const int fd = socketDescriptor < 0 || socketDescriptor > INT_MAX
                       ? -1
                       : static_cast<int>(socketDescriptor);
    const std::optional<uint32_t> uid = kdwin::connectionPeerUid(fd);
    if (uid && isTrustedAccount(*uid))
        return true;
    KDLogLine::fatal() << "The " << word
                       << " connection is answered by another user => no connection";
    return false;
}

std::optional<uint32_t> portFileOwner(const std::string &fileName)
{
    const PortFileResult file = readPortFile(fileName);
    if (file.state == PortFileState::Missing || file.writableByOthers || !file.foldersTrusted)
        return std::nullopt;
    const uint32_t owner = g_ownerSet ? g_owner.load() : file.ownerUid;
    if (!isTrustedAccount(owner))
        return std::nullopt;
    return owner;
}

ListenerState portListener(int port)
{
    if (port < 1 || port > 65535)
        return ListenerState::None;
    const std::vector<uint32_t> uids = kdwin::loopbackListenerUids(static_cast<uint16_t>(port));
    if (uids.empty())
        return ListenerState::None;
    for (const uint32_t uid : uids) {
        if (!isTrustedAccount(uid))
            return ListenerState::OtherAccount;
    }
    return ListenerState::Trusted;
}

bool listenerTrusted(int port)
{
    return portListener(port) == ListenerState::Trusted;
}

namespace testing {

void setPortFileOwner(std::optional<uint32_t> uid)
{
    g_owner = uid.value_or(0);
    g_ownerSet = uid.has_value();
}

void setRunningUid(std::optional<uint32_t> uid)
{
    g_running = uid.value_or(0);
    g_runningSet = uid.has_value();
}

} // namespace testing

} // namespace KD
