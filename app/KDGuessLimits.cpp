/*
 * Keeps the guess counters of one account in a small JSON file and supplies the clock they are
 * timed with. Loading a slot reads and checks the whole file, then picks one member; saving reads
 * the file again, replaces that member and writes everything back, so the other checks' members
 * survive. A damaged file is answered with a full set of strict slots instead of an error, and
 * loadSlot writes that set back.
 */
#include "KDGuessLimits.h"

#include "KDAnswerThrottle.h"
#include "KDLogLine.h"
#include "KDMailedCodeCheck.h"
#include "KdPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace KD {

namespace {

// The clock is built at first use, so a call during static initialisation finds it ready. It stays
// empty until setGuessClock fills it.
GuessClock &installedClock()
{
    static GuessClock clock;
    return clock;
}

// The kept file: one JSON object per account, a member per check.
constexpr int kFormat = 1;
constexpr qint64 kLargestFile = 64 * 1024;
const char *const kFormatKey = "format";

QString keptFolder()
{
    return kdwin::platformRoot() + QStringLiteral("/guess-limits");
}

// The name is the numeric user id: user 1000 gets guess-limits/1000.json. The path is built anew
// at each call, so it follows a changed platform root.
QString keptFile()
{
    return keptFolder() + QStringLiteral("/%1.json").arg(uint(::getuid()));
}

// Every limit reached: no code that can be typed, and the longest wait for
// the answer from now on.
QJsonObject strictCode()
{
    // An empty hash and a used-up count each make MailedCodeCheck::isUsable() false on their own.
    return GuessStore::codeJson({}, {}, 0, MailedCodeCheck::MaxWrongTries, {});
}

QJsonObject strictAnswer()
{
    return QJsonObject{{QStringLiteral("wrong"), GuessStore::strictWrongAnswers()},
                       {QStringLiteral("lastWrongAt"), double(guessClockNow())}};
}

QJsonObject strictFile()
{
    return QJsonObject{{QLatin1String(kFormatKey), kFormat},
                       {QLatin1String(GuessStore::AnswerKey), strictAnswer()},
                       {QLatin1String(GuessStore::RecoveryKey), strictCode()},
                       {QLatin1String(GuessStore::AddressKey), strictCode()}};
}

// The steps are chained, so commit() renames the new file into place only after the mode is set
// and all bytes are taken. After a failure the former file is still there, and the caller learns
// of it from the result alone.
bool writeKept(const QJsonObject &all)
{
    const QString folder = keptFolder();
    if (!QDir().mkpath(folder)) {
        KDLogLine::warn() << "Guess limits: cannot create " << folder.toStdString();
        return false;
    }
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    QSaveFile file(keptFile());
    const QByteArray bytes = QJsonDocument(all).toJson(QJsonDocument::Compact);
    // Owner-only before a byte is written; the rename keeps the mode.
    const bool written = file.open(QIODevice::WriteOnly)
                         && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) == 0
                         && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        KDLogLine::warn() << "Guess limits: cannot write " << keptFile().toStdString();
        file.cancelWriting();
    }
    return written;
}

// The whole kept file. A file that is missing gives an empty object (no
// tries yet); one that cannot be read, parsed or trusted (not the account's
// own, open to others) gives every limit reached, never zero tries.
QJsonObject readKept(bool *damaged)
{
    *damaged = false;
    const QString path = keptFile();
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return QJsonObject();
        *damaged = true;
    } else if (!S_ISREG(info.st_mode) || info.st_uid != ::getuid()
               || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0 || info.st_size > kLargestFile) {
        *damaged = true;
    }
    QJsonObject all;
    if (!*damaged) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *damaged = true;
        } else {
            QJsonParseError error;
            // The read is capped as well, since the file may have grown after its size was
            // checked.
            const QJsonDocument document = QJsonDocument::fromJson(file.read(kLargestFile), &error);
            all = document.object();
            *damaged = error.error != QJsonParseError::NoError || !document.isObject()
                       || all.value(QLatin1String(kFormatKey)).toInt(-1) != kFormat;
        }
    }
    if (*damaged) {
        KDLogLine::warn() << "Guess limits: " << path.toStdString()
                          << " cannot be read; every limit counts as reached";
        return strictFile();
    }
    return all;
}

} // namespace

namespace GuessStore {

// The salt is written as Base64 and both hashes as hex, so a reader has to pass keptBytes the
// matching flag for each. The time becomes a double because JSON numbers are read as doubles,
// exact up to LatestTime.
QJsonObject codeJson(const QByteArray &salt, const QByteArray &codeHash, int64_t issuedAt,
                     int wrongTries, const QByteArray &lastWrongHash)
{
    return QJsonObject{{QStringLiteral("salt"), QString::fromLatin1(salt.toBase64())},
                       {QStringLiteral("code"), QString::fromLatin1(codeHash.toHex())},
                       {QStringLiteral("issuedAt"), double(issuedAt)},
                       {QStringLiteral("wrongTries"), wrongTries},
                       {QStringLiteral("lastWrong"), QString::fromLatin1(lastWrongHash.toHex())}};
}

// The zeros go into this object's own buffer: if it is shared with another QByteArray, fill()
// detaches first and the other holder keeps its bytes.
void wipe(QByteArray &bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

// Counts how often the first wait must double to reach the longest one. Were the waits 1000 and
// 8000, the loop would stop at 1000 << 3, adding three to the free wrong answers.
int strictWrongAnswers()
{
    int doublings = 0;
    while ((AnswerThrottle::FirstWaitMs << doublings) < AnswerThrottle::LongestWaitMs)
        ++doublings;
    return AnswerThrottle::FreeWrongAnswers + doublings;
}

bool keptNumber(const QJsonObject &object, const char *key, double low, double high, int64_t &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // The comparison is negated so that NaN fails too. The floor test refuses fractions such as
    // 2.5, and the caller's range has to fit int64_t for the cast below.
    if (!(number >= low && number <= high) || std::floor(number) != number)
        return false;
    out = int64_t(number);
    return true;
}

bool keptBytes(const QJsonObject &object, const char *key, bool base64, QByteArray &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return false;
    const QByteArray text = value.toString().toLatin1();
    out = base64 ? QByteArray::fromBase64(text) : QByteArray::fromHex(text);
    // Qt's decoders skip characters they do not know, so the bytes are encoded again and compared
    // with the text. "zz" read as hex gives no bytes, encodes to an empty text and is refused;
    // upper-case hex is refused too, as toHex() writes lower case. An empty text passes as empty
    // bytes. On false, out may already be overwritten.
    return (base64 ? out.toBase64() : out.toHex()) == text;
}

QJsonObject loadSlot(const char *key)
{
    bool damaged = false;
    const QJsonObject all = readKept(&damaged);
    if (damaged)
        writeKept(all);
    const QJsonValue slot = all.value(QLatin1String(key));
    if (slot.isUndefined())
        return QJsonObject();
    // Anything but an object is no state: it must not read as zero tries.
    return slot.isObject() && !slot.toObject().isEmpty()
               ? slot.toObject()
               : QJsonObject{{QStringLiteral("damaged"), true}};
}

// If the file is damaged, the strict slots come back from readKept and are written beside the new
// one, so saving one check does not give the others fresh tries.
void saveSlot(const char *key, const QJsonObject &slot)
{
    bool damaged = false;
    QJsonObject all = readKept(&damaged);
    // The first save starts from an empty object; without the format number the next read would
    // count the file as damaged.
    all.insert(QLatin1String(kFormatKey), kFormat);
    all.insert(QLatin1String(key), slot);
    writeKept(all);
}

} // namespace GuessStore

void setGuessClock(GuessClock clock)
{
    installedClock() = std::move(clock);
}

int64_t guessClockNow()
{
    if (installedClock())
        return installedClock()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace testing {

QString guessLimitsFile()
{
    return keptFile();
}

} // namespace testing

} // namespace KD
