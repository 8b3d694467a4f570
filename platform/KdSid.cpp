/*
 * Turns a uid into SID text: root gets a fixed one, other uids get numbers cut from the machine
 * GUID followed by the uid.
 */
#include "KdSid.h"

#include "KdMachineGuid.h"

#include <QString>

namespace kdwin {

std::u16string sidStringForUid(uid_t uid)
{
    if (uid == 0)
        return u"S-1-5-18";
    // The GUID's 32 hex digits give three 32-bit sub-authorities.
    QString hex = QString::fromStdU16String(machineGuid());
    hex.remove(QLatin1Char('-'));
    QString sid = QStringLiteral("S-1-5-21");
    // Uses digits 0-7, 8-15 and 16-23; "0000001f" becomes 31.
    for (int i = 0; i < 3; ++i)
        sid += QLatin1Char('-') + QString::number(hex.mid(i * 8, 8).toUInt(nullptr, 16));
    sid += QLatin1Char('-') + QString::number(uid);
    return sid.toStdU16String();
}

} // namespace kdwin
