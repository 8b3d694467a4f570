#include "KDSetupVerifier.h"

#include "KDPortFile.h"
#include "KDWinRegistry.h"
#include "KdHandle.h"
#include "KdLaunch.h"
#include "KdPlatform.h"
#include "KdProcess.h"
#include "KdSystemConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

using Check = KDSetupVerifier::Check;

// A file descriptor that closes itself.
class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : fd(other.fd) { other.fd = -1; }
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            reset();
            fd = other.fd;
            other.fd = -1;
        }
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return fd; }
    explicit operator bool() const { return fd >= 0; }

private:
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int fd = -1;
};

// The product's download folder, native and with its links resolved; empty
// when it does not exist.
QString downloadFolder()
{
    std::u16string data;
    try {
        data = KD::WinHelper::getProgramDataFolder();
    } catch (const std::system_error &) {
        return QString();
    }
    return QFileInfo(kdwin::nativePath(data + u"\\Download")).canonicalFilePath();
}

bool writableByOthers(const struct stat &info)
{
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// A folder on the way to a setup program, or to its private copy: another
// account able to rename or replace its entries could swap what runs.
// Root's sticky folders (/tmp) let nobody rename another's entries.
Check trustedFolder(const struct stat &info)
{
    if (!S_ISDIR(info.st_mode))
        return Check::OutsideDownloadFolder;
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return Check::WrongOwner;
    if (writableByOthers(info) && !(info.st_uid == 0 && (info.st_mode & S_ISVTX)))
        return Check::WritableByOthers;
    return Check::Ok;
}

// Opens the absolute folder one name at a time from "/", following no link,
// and checks every folder on the way, the last one included. The descriptor
// of the last folder; empty with *why set when a folder is refused or
// missing.
Fd openTrustedFolder(const QString &folder, Check *why)
{
    *why = Check::OutsideDownloadFolder;
    if (!folder.startsWith(QLatin1Char('/')))
        return Fd();
    Fd current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const QStringList names = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0;; ++i) {
        struct stat info = {};
        if (!current || ::fstat(current.get(), &info) != 0)
            return Fd();
        const Check check = trustedFolder(info);
        if (check != Check::Ok) {
            *why = check;
            return Fd();
        }
        if (i == names.size())
            break;
        const QByteArray name = QFile::encodeName(names.at(i));
        if (name == "." || name == "..")
            return Fd();
        current = Fd(::openat(current.get(), name.constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    *why = Check::Ok;
    return current;
}

// The whole content from the current offset; nullopt on a read error.
std::optional<QByteArray> readAll(int fd, qint64 limit = -1)
{
    QByteArray data;
    char buffer[65536];
    while (limit < 0 || data.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        data.append(buffer, int(n));
    }
    return limit < 0 ? data : data.left(int(limit));
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *at = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        left -= n;
    }
    return true;
}

// The raw Ed25519 public key of "Update/PublicKey" (Base64 of 32 bytes);
// empty when there is none or it is weak.
QByteArray publicKey()
{
    const QByteArray key = QByteArray::fromBase64(
        kdwin::setting(QStringLiteral("Update/PublicKey"), QString()).trimmed().toLatin1());
    return key.size() == 32 && !KDSetupVerifier::weakPublicKey(key) ? key : QByteArray();
}

// The name of every private folder starts with it.
constexpr char kCopyPrefix[] = "tutelio-setup-";

// A fresh folder that only this account can change, below the account's
// folder for temporary files, with the copy's name in it.
struct PrivateFolder
{
    Fd fd;
    QString path;
};

PrivateFolder makePrivateFolder()
{
    const QString base = QFileInfo(QDir::tempPath()).canonicalFilePath();
    Check check = Check::Ok;
    const Fd parent = openTrustedFolder(base, &check);
    if (!parent)
        return PrivateFolder();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QLatin1String(kCopyPrefix)
                             + QString::number(QRandomGenerator::system()->generate64(), 36);
        const QByteArray native = QFile::encodeName(name);
        if (::mkdirat(parent.get(), native.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return PrivateFolder();
        }
        Fd folder(::openat(parent.get(), native.constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info = {};
        if (!folder || ::fstat(folder.get(), &info) != 0 || info.st_uid != ::geteuid()
            || ::fchmod(folder.get(), 0700) != 0) {
            ::unlinkat(parent.get(), native.constData(), AT_REMOVEDIR);
            return PrivateFolder();
        }
        return {std::move(folder), base + QLatin1Char('/') + name};
    }
    return PrivateFolder();
}

// The names in a folder, but "." and "..".
QList<QByteArray> entryNames(int folderFd)
{
    QList<QByteArray> names;
    DIR *dir = ::fdopendir(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!dir)
        return names;
    ::rewinddir(dir); // the duplicate shares the offset of a folder read before
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

// Removes the folder name in parentFd with all it holds, when it is a folder
// of the running account; never through a symbolic link (a link inside is
// removed as a link). Folders of others inside it are left, and so it too.
bool removeOwnFolder(int parentFd, const QByteArray &name)
{
    const Fd folder(
        ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info = {};
    if (!folder || ::fstat(folder.get(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    for (const QByteArray &entry : entryNames(folder.get())) {
        struct stat inner = {};
        if (::fstatat(folder.get(), entry.constData(), &inner, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(inner.st_mode))
            removeOwnFolder(folder.get(), entry);
        else
            ::unlinkat(folder.get(), entry.constData(), 0);
    }
    return ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0;
}

// A private folder made by makePrivateFolder, by its path.
void removePrivateFolder(const QString &path)
{
    const QFileInfo info(path);
    Check check = Check::Ok;
    const Fd parent = openTrustedFolder(info.absolutePath(), &check);
    if (parent)
        removeOwnFolder(parent.get(), QFile::encodeName(info.fileName()));
}

// The small-order points of Ed25519 by their y coordinate, also in the
// forms y + p where those fit: 0 (order 4), 1 (the identity), the two of
// order 8, p - 1 (order 2), p and p + 1. The sign bit of x (the top bit of
// the last byte) is left out: with it set these are the points' other
// encodings, canonical or not.
const unsigned char kSmallOrder[][32] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4,
     0x89, 0xf2, 0xef, 0x98, 0xf0, 0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6,
     0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b,
     0x76, 0x0d, 0x10, 0x67, 0x0f, 0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39,
     0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},
    {0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0xed, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0xee, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
};

} // namespace

KDSetupVerifier::KDSetupVerifier(const std::u16string &path) : path(path) {}

KDSetupVerifier::~KDSetupVerifier()
{
    if (!started)
        removeCopy();
}

void KDSetupVerifier::removeCopy()
{
    if (!copyFolder.isEmpty())
        removePrivateFolder(copyFolder);
    copyFolder.clear();
    copy.clear();
}

void KDSetupVerifier::removeLeftoverCopies()
{
    // Where makePrivateFolder puts them; a folder it would refuse holds
    // none of ours.
    Check check = Check::Ok;
    const Fd parent = openTrustedFolder(QFileInfo(QDir::tempPath()).canonicalFilePath(), &check);
    if (!parent)
        return;
    for (const QByteArray &name : entryNames(parent.get())) {
        if (name.startsWith(kCopyPrefix))
            removeOwnFolder(parent.get(), name);
    }
}

KDSetupVerifier::Check KDSetupVerifier::verify()
{
    removeCopy();
    checked.clear();
    const QString folder = downloadFolder();
    const QString native = kdwin::nativePath(path);
    const QString real = QFileInfo(native).canonicalFilePath();
    if (folder.isEmpty() || real.isEmpty() || !real.startsWith(folder + QLatin1Char('/')))
        return result = Check::OutsideDownloadFolder;
    checked = real;

    struct stat link = {};
    if (::lstat(QFile::encodeName(native).constData(), &link) != 0 || !S_ISREG(link.st_mode))
        return result = Check::NotRegularFile;
    // From here on every name is taken relative to a folder already checked,
    // so a folder renamed or replaced meanwhile is not followed.
    const QFileInfo realInfo(real);
    Check chain = Check::Ok;
    const Fd parentFd = openTrustedFolder(realInfo.absolutePath(), &chain);
    if (!parentFd)
        return result = chain;
    const QByteArray name = QFile::encodeName(realInfo.fileName());
    const Fd file(::openat(parentFd.get(), name.constData(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file)
        return result = errno == ELOOP ? Check::NotRegularFile : Check::OutsideDownloadFolder;
    // The owner and mode of the very file that is copied and verified.
    struct stat info = {};
    struct stat parent = {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return result = Check::NotRegularFile;
    if (::fstat(parentFd.get(), &parent) != 0)
        return result = Check::OutsideDownloadFolder;
    const std::optional<uint32_t> owner = KD::portFileOwner("DFPort.dat");
    if (!owner || info.st_uid != *owner || parent.st_uid != *owner)
        return result = Check::WrongOwner;
    if (writableByOthers(info) || writableByOthers(parent))
        return result = Check::WritableByOthers;

    const QByteArray key = publicKey();
    if (key.isEmpty())
        return result = Check::NoPublicKey;
    const Fd signatureFile(::openat(parentFd.get(), (name + ".sig").constData(),
                                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!signatureFile)
        return result = Check::NoSignature;
    const std::optional<QByteArray> signature = readAll(signatureFile.get(), 65);
    if (!signature || signature->size() != 64)
        return result = Check::BadSignature;

    PrivateFolder target = makePrivateFolder();
    if (!target.fd)
        return result = Check::NoPrivateCopy;
    copyFolder = target.path;
    const Fd copyFd(::openat(target.fd.get(), name.constData(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    const std::optional<QByteArray> original = readAll(file.get());
    if (!copyFd || !original || ::fchmod(copyFd.get(), 0700) != 0
        || !writeAll(copyFd.get(), *original) || ::lseek(copyFd.get(), 0, SEEK_SET) != 0) {
        removeCopy();
        return result = Check::NoPrivateCopy;
    }
    // What is verified is what was written to the copy, read back from it.
    const std::optional<QByteArray> copied = readAll(copyFd.get());
    if (!copied) {
        removeCopy();
        return result = Check::NoPrivateCopy;
    }
    if (!signatureValid(key, *copied, *signature)) {
        removeCopy();
        return result = Check::BadSignature;
    }
    copy = target.path + QLatin1Char('/') + realInfo.fileName();
    return result = Check::Ok;
}

bool KDSetupVerifier::startElevated()
{
    if (result != Check::Ok || copy.isEmpty()) {
        failure = ErrorSetupRefused;
        kdwin::SetLastError(failure);
        return false;
    }
    const std::u16string file = copy.toStdU16String();
    kdwin::SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = kdwin::SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"runas";
    info.lpFile = file.c_str();
    info.lpParameters = u" -s";
    info.nShow = kdwin::SW_SHOWNORMAL;
    started = kdwin::ShellExecuteExW(&info) && info.hProcess;
    const kdwin::DWORD error = kdwin::GetLastError();
    if (started)
        removeCopyWhenEnded(info.hProcess);
    else if (info.hProcess)
        kdwin::CloseHandle(info.hProcess);
    if (!started)
        failure = error;
    kdwin::SetLastError(error);
    return started;
}

void KDSetupVerifier::removeCopyWhenEnded(kdwin::HANDLE process)
{
    const QString folder = copyFolder;
    switch (kdwin::WaitForSingleObject(process, 0)) {
    case kdwin::WAIT_OBJECT_0:
        removePrivateFolder(folder);
        break;
    case kdwin::WAIT_TIMEOUT:
        // The setup program usually outlives the page and may end this
        // program too: a copy whose end is not seen here goes at the next
        // start.
        try {
            std::thread([process, folder] {
                if (kdwin::WaitForSingleObject(process, kdwin::INFINITE) == kdwin::WAIT_OBJECT_0)
                    removePrivateFolder(folder);
                kdwin::CloseHandle(process);
            }).detach();
            return;
        } catch (const std::system_error &) {
            break; // no thread to wait on: as if the program ended first
        }
    default: // no process to wait for: the copy stays for the next start
        break;
    }
    kdwin::CloseHandle(process);
}

const char *KDSetupVerifier::checkName(Check check)
{
    switch (check) {
    case Check::Ok:
        return "ok";
    case Check::OutsideDownloadFolder:
        return "not in the download folder";
    case Check::NotRegularFile:
        return "not a regular file";
    case Check::WrongOwner:
        return "not owned by the service's user";
    case Check::WritableByOthers:
        return "writable by other users";
    case Check::NoPublicKey:
        return "no public key to verify it with";
    case Check::NoSignature:
        return "no signature";
    case Check::BadSignature:
        return "bad signature";
    case Check::NoPrivateCopy:
        return "no private copy";
    }
    return "?";
}

bool KDSetupVerifier::weakPublicKey(const QByteArray &key)
{
    if (key.size() != 32)
        return true;
    const auto *bytes = reinterpret_cast<const unsigned char *>(key.constData());
    for (const unsigned char(&point)[32] : kSmallOrder) {
        if (std::memcmp(bytes, point, 31) == 0 && (bytes[31] & 0x7f) == point[31])
            return true;
    }
    return false;
}

bool KDSetupVerifier::signatureValid(const QByteArray &key, const QByteArray &data,
                                     const QByteArray &signature)
{
    if (weakPublicKey(key) || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(key.constData()),
                                    size_t(key.size())),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    if (!pkey || !context
        || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    return EVP_DigestVerify(
               context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
               size_t(data.size()))
           == 1;
}
