/*
 * Hashes the Linux machine id into a GUID-shaped text, while machineGuid() leaves the answer to
 * the registry.
 */
#include "KdMachineGuid.h"

#include "KdRegistry.h"

#include <QCryptographicHash>
#include <QFile>

namespace kdwin {

std::u16string machineGuid()
{
    return detail::machineGuidFromRegistry();
}

std::u16string derivedMachineGuid()
{
    // Older systems keep the id only where D-Bus put it.
    QByteArray id;
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            id = file.readAll().trimmed();
        if (!id.isEmpty())
            break;
    }
    // The first 16 hash bytes make 32 hex digits, cut below into 8-4-4-4-12. Changing the prefix
    // text would change the derived GUID on each machine.
    const QByteArray hash
        = QCryptographicHash::hash("tutelio-machine-guid:" + id, QCryptographicHash::Sha256)
              .left(16)
              .toHex();
    const QString text = QString::fromLatin1(hash);
    return (text.mid(0, 8) + '-' + text.mid(8, 4) + '-' + text.mid(12, 4) + '-' + text.mid(16, 4)
            + '-' + text.mid(20, 12))
        .toStdU16String();
}

} // namespace kdwin
