#include "KdMachineGuid.h"

#include <QCryptographicHash>
#include <QFile>

namespace kdwin {

std::u16string machineGuid()
{
    QFile file(QStringLiteral("/etc/machine-id"));
    QByteArray id;
    if (file.open(QIODevice::ReadOnly))
        id = file.readAll().trimmed();
    const QByteArray hash =
        QCryptographicHash::hash("tutelio-machine-guid:" + id, QCryptographicHash::Sha256)
            .left(16)
            .toHex();
    const QString text = QString::fromLatin1(hash);
    return (text.mid(0, 8) + '-' + text.mid(8, 4) + '-' + text.mid(12, 4) + '-' + text.mid(16, 4)
            + '-' + text.mid(20, 12))
        .toStdU16String();
}

} // namespace kdwin
