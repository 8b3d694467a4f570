/*
 * Gives the fuzz targets a temporary platform root with a Qt application, and repairs the headers
 * of their inputs. init() does its work on the first call alone, and workDir() calls it for its
 * caller; root() is the one folder both share.
 */
#include "FuzzSupport.h"

#include "KDSocketHeader.h"
#include "KdPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace kdfuzz {

namespace {
QTemporaryDir &root()
{
    // Created on the first call and deleted with its contents at a normal exit.
    static QTemporaryDir dir(QDir::tempPath() + "/kd-fuzz-XXXXXX");
    return dir;
}
} // namespace

void init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("KD_PLATFORM_ROOT", root().path().toLocal8Bit());
    kdwin::testing::resetForTest(root().path());
    if (!QCoreApplication::instance()) {
        // Static because QCoreApplication keeps references to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "kd-fuzz";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

QString workDir()
{
    init();
    return root().path();
}

std::vector<char> withValidHeader(const uint8_t *data, size_t size)
{
    std::vector<char> bytes(reinterpret_cast<const char *>(data),
                            reinterpret_cast<const char *>(data) + size);
    if (size < KDSocketHeader::Size)
        return bytes;
    std::memcpy(bytes.data(), "KDSOCKET", 8);
    KDSocketHeader header;
    header.fromBytes(reinterpret_cast<const uint8_t *>(bytes.data()));
    // The digits come from the input, so the check follows whatever the mutation left.
    const std::string check = KD::headerCheckText(header.getDigits());
    char *field = bytes.data() + offsetof(KDSocketHeader, checkText);
    std::memset(field, 0, KDSocketHeader::CheckSize);
    // At most CheckSize - 1 bytes are copied over the zeroed field, so its last byte stays NUL.
    std::memcpy(field, check.data(), std::min(check.size(), KDSocketHeader::CheckSize - 1));
    return bytes;
}

void asReceivedAndRepaired(const uint8_t *data, size_t size,
                           const std::function<void(const std::vector<char> &)> &read)
{
    read(std::vector<char>(reinterpret_cast<const char *>(data),
                           reinterpret_cast<const char *>(data) + size));
    read(withValidHeader(data, size));
}

} // namespace kdfuzz
