#include "KDGuessLimits.h"

#include "KDFPTextCompare.h"
#include "KDLogLine.h"
#include "KdPlatform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace KD {

namespace {

GuessClock &installedClock()
{
    static GuessClock clock;
    return clock;
}

void wipe(QByteArray &bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

// The kept file: one JSON object per account, a member per check.
constexpr int kFormat = 1;
constexpr qint64 kLargestFile = 64 * 1024;
const char *const kFormatKey = "format";
const char *const kAnswerKey = "answer";
const char *const kRecoveryKey = "recoveryCode";
const char *const kAddressKey = "addressChangeCode";
// Past this count more wrong answers change nothing; it keeps the counter
// far from overflowing.
constexpr int kMostWrongAnswers = 1000000;

QString keptFolder()
{
    return kdwin::platformRoot() + QStringLiteral("/guess-limits");
}

QString keptFile()
{
    return keptFolder() + QStringLiteral("/%1.json").arg(uint(::getuid()));
}

QJsonObject codeJson(const QByteArray &salt, const QByteArray &codeHash, int64_t issuedAt,
                     int wrongTries, const QByteArray &lastWrongHash)
{
    return QJsonObject{{QStringLiteral("salt"), QString::fromLatin1(salt.toBase64())},
                       {QStringLiteral("code"), QString::fromLatin1(codeHash.toHex())},
                       {QStringLiteral("issuedAt"), double(issuedAt)},
                       {QStringLiteral("wrongTries"), wrongTries},
                       {QStringLiteral("lastWrong"), QString::fromLatin1(lastWrongHash.toHex())}};
}

// Every limit reached: no code that can be typed, and the longest wait for
// the answer from now on.
QJsonObject strictCode()
{
    return codeJson({}, {}, 0, MailedCodeCheck::MaxWrongTries, {});
}

// The fewest wrong answers that bring the longest wait.
int strictWrongAnswers()
{
    int doublings = 0;
    while ((AnswerThrottle::FirstWaitMs << doublings) < AnswerThrottle::LongestWaitMs)
        ++doublings;
    return AnswerThrottle::FreeWrongAnswers + doublings;
}

QJsonObject strictAnswer()
{
    return QJsonObject{{QStringLiteral("wrong"), strictWrongAnswers()},
                       {QStringLiteral("lastWrongAt"), double(guessClockNow())}};
}

QJsonObject strictFile()
{
    return QJsonObject{{QLatin1String(kFormatKey), kFormat},
                       {QLatin1String(kAnswerKey), strictAnswer()},
                       {QLatin1String(kRecoveryKey), strictCode()},
                       {QLatin1String(kAddressKey), strictCode()}};
}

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

// A whole number of the kept file in [low, high]; false for anything else.
bool keptNumber(const QJsonObject &object, const char *key, double low, double high, int64_t &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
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
    return (base64 ? out.toBase64() : out.toHex()) == text;
}

// The state of one check: read from the file, which is written back at once
// when it was damaged, so that its strict state runs its course from now.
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

void saveSlot(const char *key, const QJsonObject &slot)
{
    bool damaged = false;
    QJsonObject all = readKept(&damaged);
    all.insert(QLatin1String(kFormatKey), kFormat);
    all.insert(QLatin1String(key), slot);
    writeKept(all);
}

constexpr double kLatestTime = 9007199254740992.0; // 2^53, exact in a double

} // namespace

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

MailedCodeCheck::MailedCodeCheck(Kept kept) : kept(kept) {}

MailedCodeCheck::~MailedCodeCheck()
{
    // Wiped, not written: the kept state stays as the last change left it.
    wipe(state.codeHash);
    wipe(state.lastWrongHash);
}

MailedCodeCheck::State &MailedCodeCheck::current() const
{
    if (kept == Kept::None || loadedRoot == kdwin::rootGeneration())
        return state;
    loadedRoot = kdwin::rootGeneration();
    const QJsonObject slot = loadSlot(kept == Kept::Recovery ? kRecoveryKey : kAddressKey);
    State loaded;
    int64_t wrongTries = 0;
    const bool valid = slot.isEmpty()
                       || (keptBytes(slot, "salt", true, loaded.salt)
                           && keptBytes(slot, "code", false, loaded.codeHash)
                           && keptBytes(slot, "lastWrong", false, loaded.lastWrongHash)
                           && keptNumber(slot, "issuedAt", 0, kLatestTime, loaded.issuedAt)
                           && keptNumber(slot, "wrongTries", 0, MaxWrongTries, wrongTries));
    loaded.wrongTries = int(wrongTries);
    if (!valid) {
        KDLogLine::warn() << "Guess limits: a mailed code's kept state is damaged; it counts "
                             "as spent";
        loaded = State();
        loaded.wrongTries = MaxWrongTries;
    }
    wipe(state.codeHash);
    wipe(state.lastWrongHash);
    state = loaded;
    if (!valid)
        save();
    return state;
}

void MailedCodeCheck::save() const
{
    if (kept == Kept::None)
        return;
    saveSlot(kept == Kept::Recovery ? kRecoveryKey : kAddressKey,
             codeJson(state.salt, state.codeHash, state.issuedAt, state.wrongTries,
                      state.lastWrongHash));
}

QByteArray MailedCodeCheck::hashOf(const QString &text) const
{
    QByteArray bytes = state.salt + text.toUtf8();
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    wipe(bytes);
    return hash;
}

void MailedCodeCheck::reset()
{
    forget();
}

void MailedCodeCheck::issue(const QString &newCode)
{
    current();
    wipe(state.codeHash);
    wipe(state.lastWrongHash);
    state.salt.resize(16);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(state.salt.data()),
                                          state.salt.size() / int(sizeof(quint32)));
    state.codeHash = hashOf(newCode);
    state.issuedAt = guessClockNow();
    state.wrongTries = 0;
    save();
}

void MailedCodeCheck::forget()
{
    current();
    wipe(state.codeHash);
    wipe(state.lastWrongHash);
    state = State();
    save();
}

bool MailedCodeCheck::isUsable() const
{
    State &s = current();
    // A wall clock set back must not keep a code alive for as long as it
    // went back: its age counts from now at the latest.
    const int64_t now = guessClockNow();
    s.issuedAt = std::min(s.issuedAt, now);
    return !s.codeHash.isEmpty() && s.wrongTries < MaxWrongTries && now - s.issuedAt < LifetimeMs;
}

MailedCodeCheck::Verdict MailedCodeCheck::check(const QString &typed)
{
    if (!isUsable())
        return Verdict::Spent;
    const QByteArray typedHash = hashOf(typed);
    if (FP::equalInConstantTime(QString::fromLatin1(typedHash.toHex()),
                                QString::fromLatin1(state.codeHash.toHex())))
        return Verdict::Accepted;
    // Nothing typed is no guess.
    if (typed.isEmpty())
        return Verdict::Wrong;
    if (state.wrongTries == 0 || typedHash != state.lastWrongHash) {
        ++state.wrongTries;
        state.lastWrongHash = typedHash;
        save();
    }
    // The try that uses the last chance already asks for a new code.
    return state.wrongTries < MaxWrongTries ? Verdict::Wrong : Verdict::Spent;
}

MailedCodeCheck &MailedCodeCheck::recovery()
{
    static MailedCodeCheck check(Kept::Recovery);
    return check;
}

MailedCodeCheck &MailedCodeCheck::addressChange()
{
    static MailedCodeCheck check(Kept::AddressChange);
    return check;
}

AnswerThrottle::AnswerThrottle(bool kept) : kept(kept) {}

AnswerThrottle::State &AnswerThrottle::current() const
{
    if (!kept || loadedRoot == kdwin::rootGeneration())
        return state;
    loadedRoot = kdwin::rootGeneration();
    const QJsonObject slot = loadSlot(kAnswerKey);
    State loaded;
    int64_t wrong = 0;
    const bool valid = slot.isEmpty()
                       || (keptNumber(slot, "wrong", 0, kMostWrongAnswers, wrong)
                           && keptNumber(slot, "lastWrongAt", 0, kLatestTime, loaded.lastWrongAt));
    if (!valid) {
        KDLogLine::warn() << "Guess limits: the answer's kept state is damaged; the longest "
                             "wait applies";
        wrong = strictWrongAnswers();
        loaded.lastWrongAt = guessClockNow();
    }
    loaded.wrong = int(wrong);
    state = loaded;
    // The strict state replaces the damage, so that its wait runs down.
    if (!valid)
        save();
    return state;
}

void AnswerThrottle::save() const
{
    if (kept)
        saveSlot(kAnswerKey,
                 QJsonObject{{QStringLiteral("wrong"), state.wrong},
                             {QStringLiteral("lastWrongAt"), double(state.lastWrongAt)}});
}

void AnswerThrottle::reset()
{
    current();
    state = State();
    save();
}

int AnswerThrottle::wrongAnswers() const
{
    return current().wrong;
}

int64_t AnswerThrottle::remainingWaitMs() const
{
    State &s = current();
    if (s.wrong < FreeWrongAnswers)
        return 0;
    // Doubling from the first wait; past six doublings the longest wait holds.
    const int doublings = std::min(s.wrong - FreeWrongAnswers, 6);
    const int64_t wait = std::min(FirstWaitMs << doublings, LongestWaitMs);
    // A wall clock set back makes the wait start again from now, never last
    // for as long as the clock went back.
    const int64_t now = guessClockNow();
    s.lastWrongAt = std::min(s.lastWrongAt, now);
    const int64_t elapsed = now - s.lastWrongAt;
    return elapsed >= wait ? 0 : wait - elapsed;
}

void AnswerThrottle::recordWrong()
{
    State &s = current();
    s.wrong = std::min(s.wrong + 1, kMostWrongAnswers);
    s.lastWrongAt = guessClockNow();
    save();
}

void AnswerThrottle::recordRight()
{
    reset();
}

AnswerThrottle &AnswerThrottle::instance()
{
    static AnswerThrottle throttle(true);
    return throttle;
}

namespace testing {

QString guessLimitsFile()
{
    return keptFile();
}

} // namespace testing

} // namespace KD
