/*
 * Answers raw request messages the way the service would. answer() checks the header, parses the
 * payload into its message object and logs the request; then either a fault rule spoils the
 * exchange or answerRequest() changes the stored state and builds the reply and the broadcasts to
 * send with it. The result goes back as a SimAnswer, so nothing here touches a connection.
 * Requests and accessors share one mutex, and the private helpers expect it to be held already.
 */
#include "SimServiceModel.h"

#include "SimBroadcastWriter.h"
#include "SimFixture.h"
#include "SimRecords.h"
#include "SimUpdateSigning.h"

#include "KDLogLine.h"
#include "KDReplyAddUser.h"
#include "KDReplyAnswer.h"
#include "KDReplyCategoryList.h"
#include "KDReplyConfigEntry.h"
#include "KDReplyLoadProfileHistory.h"
#include "KDReplySafeSearch.h"
#include "KDReplyTrueFalse.h"
#include "KDReplyUser.h"
#include "KDReplyUserIDList.h"
#include "KDReplyUserInfo.h"
#include "KDRequestAddPersonalList.h"
#include "KDRequestAddUser.h"
#include "KDRequestAllowCategory.h"
#include "KDRequestBroadcast.h"
#include "KDRequestCategoryList.h"
#include "KDRequestChangeEmail.h"
#include "KDRequestChangeLevel.h"
#include "KDRequestChangeLoggedUser.h"
#include "KDRequestChangePassword.h"
#include "KDRequestChangeQuestionAnswer.h"
#include "KDRequestChangeStatistic.h"
#include "KDRequestChangeUserName.h"
#include "KDRequestCheckUpdate.h"
#include "KDRequestConfigEntry.h"
#include "KDRequestDeleteUser.h"
#include "KDRequestDownloadUpdate.h"
#include "KDRequestEnableUser.h"
#include "KDRequestLoadProfileHistory.h"
#include "KDRequestModifyPlanning.h"
#include "KDRequestModifyQuota.h"
#include "KDRequestSafeSearch.h"
#include "KDRequestSetSafeSearch.h"
#include "KDRequestUser.h"
#include "KDRequestUserIDList.h"
#include "KDRequestUserInfo.h"
#include "KDRequestValidatePassword.h"
#include "KDSocketHeader.h"
#include "KDUserInfo.h"
#include "KDWinRegistry.h"
#include "KdPlatform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <system_error>

namespace kdsim {

namespace {

// A user with any one of these flags can be neither deleted nor disabled through a request.
constexpr uint16_t FlagsNeverChanged = KDUserInfo::FlagParent | KDUserInfo::FlagDefault
                                       | KDUserInfo::FlagOffline | KDUserInfo::FlagSpecial;
// The same limit that setUserName() has for the name in broadcast 408.
constexpr size_t MaxNameUnits = 21;

// Copies the bytes, so the result outlives the message object, which is usually a local of the
// caller. A null result becomes an empty array.
template<class Message>
QByteArray bytesOf(Message &message)
{
    const char *bytes = message.toByteArray();
    return bytes ? QByteArray(bytes, message.getSize()) : QByteArray();
}

// Also serves as the refusal for requests that cannot be understood.
QByteArray trueFalse(bool result)
{
    KDReplyTrueFalse reply;
    reply.setResult(result ? 1 : 0);
    return bytesOf(reply);
}

QByteArray addUserReply(bool ok, int32_t id)
{
    KDReplyAddUser reply;
    reply.setOk(ok ? 1 : 0);
    reply.setUserId(id);
    return bytesOf(reply);
}

// Counts bytes without a NUL: "Tom" is 6. It is 64 bits wide so that sums of lengths cannot wrap
// before they are compared.
uint64_t units(const std::u16string &text)
{
    return uint64_t(text.size()) * 2;
}

// ASCII letters without case, everything else exactly, as the service
// compares profile names.
bool sameName(const std::u16string &a, const std::u16string &b)
{
    // "Léa" equals "léa" but not "LÉA", since only A to Z are folded.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

bool knownBroadcast(int32_t type)
{
    return (type >= 400 && type <= 423) || (type >= 500 && type <= 513);
}

// The update check's announcement and the new category list have no names
// of their own.
constexpr int CheckRequested = 417;
constexpr int NewCategoryList = 513;

// The reply type a request is answered with.
int dueReply(int code)
{
    // Codes that are not listed are answered by true or false. applyFault() uses this to choose a
    // reply of a type the caller does not expect.
    switch (code) {
    case KDRequestAddUser::Code:
        return KDReplyAddUser::Code;
    case KDRequestChangeQuestionAnswer::Code:
    case KDRequestChangeStatistic::Code:
        return KDReplyAnswer::Code;
    case KDRequestConfigEntry::Code:
        return KDReplyConfigEntry::Code;
    case KDRequestUserIDList::Code:
        return KDReplyUserIDList::Code;
    case KDRequestUser::Code:
        return KDReplyUser::Code;
    case KDRequestUserInfo::Code:
        return KDReplyUserInfo::Code;
    case KDRequestSafeSearch::Code:
        return KDReplySafeSearch::Code;
    case KDRequestLoadProfileHistory::Code:
        return KDReplyLoadProfileHistory::Code;
    case KDRequestCategoryList::Code:
        return KDReplyCategoryList::Code;
    default:
        return KDReplyTrueFalse::Code;
    }
}

// These two requests get no direct reply; what they cause arrives as broadcasts.
bool answered(int code)
{
    return code != KDRequestBroadcast::Code && code != KDRequestCheckUpdate::Code;
}

// The request object for a code; null for a code this program never sends.
std::unique_ptr<KDSocketStructure> requestFor(int code)
{
    // The type made here must agree with the casts in shapeOf() and answerRequest(), which trust
    // the code alone. A new request needs a case in all three.
    switch (code) {
    case KDRequestAddUser::Code:
        return std::make_unique<KDRequestAddUser>();
    case KDRequestValidatePassword::Code:
        return std::make_unique<KDRequestValidatePassword>();
    case KDRequestAddPersonalList::Code:
        return std::make_unique<KDRequestAddPersonalList>();
    case KDRequestAllowCategory::Code:
        return std::make_unique<KDRequestAllowCategory>();
    case KDRequestModifyPlanning::Code:
        return std::make_unique<KDRequestModifyPlanning>();
    case KDRequestModifyQuota::Code:
        return std::make_unique<KDRequestModifyQuota>();
    case KDRequestDeleteUser::Code:
        return std::make_unique<KDRequestDeleteUser>();
    case KDRequestEnableUser::Code:
        return std::make_unique<KDRequestEnableUser>();
    case KDRequestChangeUserName::Code:
        return std::make_unique<KDRequestChangeUserName>();
    case KDRequestChangePassword::Code:
        return std::make_unique<KDRequestChangePassword>();
    case KDRequestChangeLevel::Code:
        return std::make_unique<KDRequestChangeLevel>();
    case KDRequestChangeLoggedUser::Code:
        return std::make_unique<KDRequestChangeLoggedUser>();
    case KDRequestChangeEmail::Code:
        return std::make_unique<KDRequestChangeEmail>();
    case KDRequestChangeQuestionAnswer::Code:
        return std::make_unique<KDRequestChangeQuestionAnswer>();
    case KDRequestConfigEntry::Code:
        return std::make_unique<KDRequestConfigEntry>();
    case KDRequestChangeStatistic::Code:
        return std::make_unique<KDRequestChangeStatistic>();
    case KDRequestUserIDList::Code:
        return std::make_unique<KDRequestUserIDList>();
    case KDRequestUser::Code:
        return std::make_unique<KDRequestUser>();
    case KDRequestUserInfo::Code:
        return std::make_unique<KDRequestUserInfo>();
    case KDRequestBroadcast::Code:
        return std::make_unique<KDRequestBroadcast>();
    case KDRequestSafeSearch::Code:
        return std::make_unique<KDRequestSafeSearch>();
    case KDRequestSetSafeSearch::Code:
        return std::make_unique<KDRequestSetSafeSearch>();
    case KDRequestCheckUpdate::Code:
        return std::make_unique<KDRequestCheckUpdate>();
    case KDRequestDownloadUpdate::Code:
        return std::make_unique<KDRequestDownloadUpdate>();
    case KDRequestLoadProfileHistory::Code:
        return std::make_unique<KDRequestLoadProfileHistory>();
    case KDRequestCategoryList::Code:
        return std::make_unique<KDRequestCategoryList>();
    default:
        return nullptr;
    }
}

// The user a request is about, and the length its layout gives it.
struct Shape
{
    // Empty when the request names no user by id. Fault rules and count() compare against it.
    std::optional<int32_t> userId;
    // Length in bytes, header included.
    uint64_t size = 0;
};

// The message must already be parsed and be of the type requestFor() makes for this code, because
// the casts are not checked. Fixed parts are plain numbers, and texts and lists add their own
// length.
Shape shapeOf(int code, KDSocketStructure &m)
{
    switch (code) {
    case KDRequestAddUser::Code: {
        auto &r = static_cast<KDRequestAddUser &>(m);
        // A name of 3 units and a password of 4 give 508 + 6 + 8 = 522.
        return {{}, 508 + units(r.getName()) + units(r.getPassword())};
    }
    case KDRequestValidatePassword::Code: {
        auto &r = static_cast<KDRequestValidatePassword &>(m);
        return {{}, 160 + units(r.getName()) + units(r.getPassword())};
    }
    case KDRequestAddPersonalList::Code: {
        auto &r = static_cast<KDRequestAddPersonalList &>(m);
        uint64_t size = 160;
        // Each site takes 8 bytes beside its text, so a single address of 5 units makes 160 + 6 +
        // 10 + 2 = 178.
        for (const auto &item : r.getItems())
            size += 6 + units(item.url) + 2;
        return {r.getUserId(), size};
    }
    case KDRequestAllowCategory::Code: {
        auto &r = static_cast<KDRequestAllowCategory &>(m);
        // Each category takes 5 bytes: three of them make 175.
        return {r.getUserId(), 160 + 5 * uint64_t(r.getCount())};
    }
    case KDRequestModifyPlanning::Code:
        return {static_cast<KDRequestModifyPlanning &>(m).getUserId(), 492};
    case KDRequestModifyQuota::Code:
        return {static_cast<KDRequestModifyQuota &>(m).getUserId(), 184};
    case KDRequestDeleteUser::Code:
        return {static_cast<KDRequestDeleteUser &>(m).getUserId(), 156};
    case KDRequestEnableUser::Code:
        return {static_cast<KDRequestEnableUser &>(m).getUserId(), 157};
    case KDRequestChangeUserName::Code: {
        auto &r = static_cast<KDRequestChangeUserName &>(m);
        return {r.getUserId(), 160 + units(r.getName())};
    }
    case KDRequestChangePassword::Code: {
        auto &r = static_cast<KDRequestChangePassword &>(m);
        return {r.getUserId(), 164 + units(r.getOldPassword()) + units(r.getPassword())};
    }
    case KDRequestChangeLevel::Code:
        return {static_cast<KDRequestChangeLevel &>(m).getUserId(), 157};
    case KDRequestChangeLoggedUser::Code:
        return {static_cast<KDRequestChangeLoggedUser &>(m).getUserId(), 156};
    case KDRequestChangeEmail::Code:
        return {{}, 156 + units(static_cast<KDRequestChangeEmail &>(m).getEmail())};
    case KDRequestChangeQuestionAnswer::Code: {
        auto &r = static_cast<KDRequestChangeQuestionAnswer &>(m);
        return {{}, 160 + units(r.getQuestion()) + units(r.getAnswer())};
    }
    case KDRequestChangeStatistic::Code:
    case KDRequestCheckUpdate::Code:
    case KDRequestDownloadUpdate::Code:
        return {{}, 153};
    case KDRequestUser::Code:
        return {static_cast<KDRequestUser &>(m).getUserId(), 156};
    case KDRequestUserInfo::Code:
        return {static_cast<KDRequestUserInfo &>(m).getUserId(), 156};
    case KDRequestBroadcast::Code:
        return {{}, 156};
    case KDRequestSafeSearch::Code:
        return {static_cast<KDRequestSafeSearch &>(m).getUserId(), 156};
    case KDRequestSetSafeSearch::Code:
        return {static_cast<KDRequestSetSafeSearch &>(m).getUserId(), 160};
    case KDRequestLoadProfileHistory::Code:
        return {int32_t(static_cast<KDRequestLoadProfileHistory &>(m).getUserId()), 156};
    default: // 121, 125, 143
        return {{}, 152};
    }
}

} // namespace

// What the steps of one request hand to each other. It lives inside a single call of answer().
struct SimServiceModel::Exchange
{
    explicit Exchange(const QByteArray &request) : request(request) {}
    // A reference, not a copy, so the request must outlive the exchange.
    const QByteArray &request;
    // Stays 0 when the header cannot be read.
    int code = 0;
    // Null until the code is known to be one that requestFor() can make.
    std::unique_ptr<KDSocketStructure> message;
    SimAnswer answer;
};

SimServiceModel::SimServiceModel() : SimServiceModel(seedState()) {}

SimServiceModel::SimServiceModel(const SimState &state) : st(state) {}

SimServiceModel::~SimServiceModel() = default;

// The handler keeps a pointer to this model, so the model must outlive whoever holds the handler.
RequestHandler SimServiceModel::handler()
{
    return [this](const QByteArray &request, int connectionId) {
        return answer(request, connectionId);
    };
}

// Records the violation but does not stop the request; the caller decides whether to go on. One
// request can be counted several times.
void SimServiceModel::violation(Exchange &x, const char *reason)
{
    ++violationCount;
    x.answer.violation = true;
    KDLogLine::warn() << "Service simulator: protocol violation in request " << x.code << ": "
                      << reason;
}

// A request that cannot be read is refused and returned at once, without using up a fault rule.
// One that can be read is handled even if it breaks a rule of the protocol, and the violation is
// only counted.
SimAnswer SimServiceModel::answer(const QByteArray &request, int connectionId)
{
    // Held until the answer is complete, so requests on several connections are handled one after
    // another and accessors see no half-made change.
    std::lock_guard<std::mutex> lock(mutex);
    Exchange x(request);
    KDSocketHeader header;
    const int headerResult
        = KDSocketStructure::parseHeader(request.constData(), uint32_t(request.size()), header);
    x.code = headerResult == 0 ? int(header.type) : 0;

    SimRequest logged;
    logged.connectionId = connectionId;
    logged.code = x.code;
    logged.raw = request;
    logged.receivedMs = QDateTime::currentMSecsSinceEpoch();

    // No code is known here, so the entry is logged under code 0 and the plain false reply is
    // sent.
    if (headerResult != 0) {
        violation(x, "bad header");
        logged.parseResult = headerResult;
        log.push_back(logged);
        x.answer.hasReply = true;
        x.answer.reply = trueFalse(false);
        return x.answer;
    }
    // This check and the next two note a deviation and carry on, so one message may collect three
    // violations.
    if (header.sequenceNo != 0 || header.totalPackage != 0)
        violation(x, "sequenceNo and totalPackage must be 0");
    if (!header.getName().empty())
        violation(x, "the header's name must stay empty");
    if (header.size != uint32_t(request.size()))
        violation(x, "the header's size is not the message's length");

    x.message = requestFor(x.code);
    if (!x.message) {
        violation(x, "unknown request code");
        log.push_back(logged);
        x.answer.hasReply = true;
        x.answer.reply = trueFalse(false);
        return x.answer;
    }
    // The result is stored in the log entry too, so a refused payload can be told from a bad
    // header.
    logged.parseResult = x.message->fromByteArray(request.constData(), uint32_t(request.size()));
    if (logged.parseResult != 0) {
        violation(x, "the payload does not parse");
        log.push_back(logged);
        // A request that never gets a reply stays without one even when its payload is bad.
        x.answer.hasReply = answered(x.code);
        if (x.answer.hasReply)
            x.answer.reply = trueFalse(false);
        return x.answer;
    }
    const Shape shape = shapeOf(x.code, *x.message);
    logged.userId = shape.userId;
    // Logged before any fault rule applies, so a request met with silence or a closed connection
    // still shows in count(). The entry is copied, so the user id has to be set first.
    log.push_back(logged);
    // The parser may accept a payload with bytes to spare; this comparison catches such a message.
    if (shape.size != uint64_t(request.size()))
        violation(x, "the length differs from the layout");

    const SimFaultRule *rule = nullptr;
    // The first rule that fits wins, in the order they were added, and one of its uses is spent. A
    // rule without a user fits any request with that code; a rule with a user needs that very id.
    // Used-up rules stay in the list and are passed over.
    for (SimFaultRule &candidate : faults) {
        if (candidate.count > 0 && candidate.code == x.code
            && (!candidate.userId || candidate.userId == shape.userId)) {
            --candidate.count;
            // The pointer stays valid because faults cannot change while the mutex is held.
            rule = &candidate;
            break;
        }
    }
    if (rule)
        applyFault(*rule, x);
    else
        answerRequest(x);
    return x.answer;
}

// Works in two stages. The first switch deals with the modes that replace, drop or delay the reply
// and returns; the others fall through, get a normal reply and have its bytes damaged.
void SimServiceModel::applyFault(const SimFaultRule &rule, Exchange &x)
{
    SimAnswer &a = x.answer;
    // Modes that only concern a reply, such as Delay or BadMagic, have nothing to act on here, so
    // the request is handled as usual.
    if (!answered(x.code)) {
        // Nothing is ever sent back for these: silence means no broadcast either.
        if (rule.mode == SimFault::Close)
            a.closeConnection = true;
        else if (rule.mode != SimFault::Silent && rule.mode != SimFault::False)
            answerRequest(x);
        return;
    }
    switch (rule.mode) {
    case SimFault::False:
        a.hasReply = true;
        // A new user is refused with its own reply type, so this stays a well-formed refusal and
        // not a wrong type.
        a.reply = x.code == KDRequestAddUser::Code ? addUserReply(false, 0) : trueFalse(false);
        return;
    case SimFault::WrongType:
        a.hasReply = true;
        // Picks a valid reply that is not the one due: a safe search reply where true or false is
        // expected, and true or false elsewhere.
        if (dueReply(x.code) == KDReplyTrueFalse::Code) {
            KDReplySafeSearch other;
            a.reply = bytesOf(other);
        } else {
            a.reply = trueFalse(false);
        }
        return;
    case SimFault::Silent:
        return;
    case SimFault::Close:
        a.closeConnection = true;
        return;
    // Claims success with the id from the rule, while no user is added to the state.
    case SimFault::IdOverride:
        a.hasReply = true;
        a.reply = addUserReply(true, rule.value);
        return;
    case SimFault::Delay:
        // The state changes at once; only the sending of the reply is put off.
        answerRequest(x);
        a.delayMs = rule.delayMs;
        return;
    default:
        break;
    }
    // The reply is spoilt on its way: the service is taken not to have acted.
    const SimState before = st;
    // A real answer is built first, so that the damage below is the only thing wrong with the
    // reply. Then the state is put back and the broadcasts are dropped. What lies outside the
    // state, such as the violation count, is kept.
    answerRequest(x);
    st = before;
    a.broadcasts.clear();
    QByteArray &reply = a.reply;
    // The edits below write at fixed places in the header, so a shorter reply is left alone.
    if (!a.hasReply || reply.size() < int(KDSocketHeader::Size))
        return;
    switch (rule.mode) {
    // One changed byte at the very start is enough.
    case SimFault::BadMagic:
        reply[0] = 'X';
        break;
    // Overwrites the 11 bytes from 137 to 147 with an x and zeros.
    case SimFault::BadCheck:
        // A check text is decimal: this one can never match.
        for (int i = 137; i < 148; ++i)
            reply[i] = i == 137 ? 'x' : '\0';
        break;
    case SimFault::Truncated: {
        // The last byte goes and the length at byte 24 is rewritten, lowest byte first, so that
        // header and length agree and only the payload is short. A reply of 153 bytes becomes 152,
        // written 98 00 00 00.
        reply.chop(1);
        const uint32_t size = uint32_t(reply.size());
        for (int i = 0; i < 4; ++i)
            reply[24 + i] = char((size >> (8 * i)) & 0xFF);
        break;
    }
    case SimFault::BadUserBlob:
        // XOR with a value other than 0 always changes the byte. Replies to other requests pass
        // through undamaged in this mode.
        if (x.code == KDRequestUser::Code && reply.size() >= 164)
            reply[160] = char(reply[160] ^ 0x5A);
        break;
    default:
        break;
    }
}

namespace {

// Single quotes keep the shell from reading anything inside them. A quote in the text itself has
// to close the string, add an escaped quote and open it again: it's becomes 'it'\''s'.
QByteArray shellQuoted(const QString &text)
{
    QByteArray quoted = text.toUtf8();
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

// The stand-in setup program. Run, it "installs" for a moment and then does
// what ends a real installation for the interface: it has the service
// announce a new category list (request 128 carrying broadcast 513), on which
// the program ends and its new copy starts. The request's bytes are made
// here by the message classes; the port is read from the service's port file
// when the setup runs.
QByteArray setupProgram(const QString &nativeDataFolder)
{
    KDRequestBroadcast request;
    request.setBroadcastType(NewCategoryList);
    QByteArray bytes;
    // Each byte is written as a backslash, x and two hex digits, so 10 becomes \x0a. The padding
    // gives each escape the same width. The message holds zero bytes, which a bash string could
    // not carry as they are.
    for (const char byte : bytesOf(request))
        bytes += "\\x" + QByteArray::number(uint8_t(byte), 16).rightJustified(2, '0');
    // Opening /dev/tcp is a feature of bash, hence the first line. If the port file or the
    // connection is missing, the script ends with 1 and sends nothing. As all the bytes are hex
    // escapes, none of them can end the quoted text or act as a printf format.
    return "#!/bin/bash\n"
           "# Stand-in setup program of the service simulator: after a moment it has\n"
           "# the service announce a new category list, which restarts the interface.\n"
           "sleep 1\n"
           "port=$(cat -- "
           + shellQuoted(nativeDataFolder + QStringLiteral("/DFPort.dat"))
           + " 2>/dev/null) || exit 1\n"
             "{ exec 3<>\"/dev/tcp/127.0.0.1/$port\"; } 2>/dev/null || exit 1\n"
             "printf '"
           + bytes + "' >&3\n";
}

} // namespace

// The Windows path that broadcast 419 names, as the program sees it under the
// platform root; empty when the file cannot be made.
QString SimServiceModel::setupFile()
{
    // Works with two names for one file: the Windows path that is returned and the native path
    // that is written.
    std::u16string folder;
    try {
        folder = KD::WinHelper::getProgramDataFolder();
    } catch (const std::system_error &) {
        return QString();
    }
    const QString windowsFolder = QString::fromStdU16String(folder) + "\\Download";
    // A data folder that was set replaces only the native side. It must therefore be the place
    // where the Windows folder really lies, or the returned path would name another file.
    const QString served
        = dataFolder.isEmpty() ? kdwin::nativePath(QString::fromStdU16String(folder)) : dataFolder;
    const QString native = served + "/Download";
    // mkpath() also succeeds when the folder exists, so repeated downloads pass here.
    if (!QDir().mkpath(native))
        return QString();
    // As the service leaves it: only its user may change the folder or the
    // file, and the file is signed, so the program accepts to start it.
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther;
    QFile::setPermissions(native, readable);
    QFile file(native + "/TutelioSetup.exe");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(setupProgram(served)) < 0)
        return QString();
    // Closing writes out what is still buffered, which has to happen before the file is signed by
    // its name.
    file.close();
    file.setPermissions(readable);
    // A file that could not be signed counts as no file, and the download is then announced as
    // failed.
    if (!signSetupFile(file.fileName()))
        return QString();
    return windowsFolder + "\\TutelioSetup.exe";
}

// Handles one parsed request against the state. Each case checks first and changes afterwards, so
// a refusal leaves the state as it was. Broadcasts are only queued in the answer, in the order
// they are added, each with its own delay.
void SimServiceModel::answerRequest(Exchange &x)
{
    SimAnswer &a = x.answer;
    a.hasReply = answered(x.code);
    KDSocketStructure &m = *x.message;
    auto broadcast = [&a](int type, const BroadcastFields &fields, int delayMs = 0) {
        a.broadcasts.append(SimBroadcast{delayMs, broadcastMessage(type, fields)});
    };
    // For changes that the service announces with nothing but the user's id. Silent while echoing
    // is off.
    auto echoUser = [&](int type, int32_t id) {
        if (!echo)
            return;
        BroadcastFields fields;
        fields.intValue1 = id;
        broadcast(type, fields);
    };
    // Returns a pointer into the map, so changes through it are stored at once. It becomes invalid
    // when that user is erased.
    auto find = [this](int32_t id) -> SimUser * {
        auto it = st.users.find(id);
        return it == st.users.end() ? nullptr : &it->second;
    };
    // Uses sameName(), so "tom" is taken as soon as there is a "Tom".
    auto nameTaken = [this](const std::u16string &name) {
        for (const auto &entry : st.users)
            if (sameName(entry.second.name, name))
                return true;
        return false;
    };
    // Follows the kind set by setNewPasswordKind(), whatever kind the user had before. Only kind 2
    // draws a random salt, so equal passwords then give different hashes.
    auto storePassword = [this](SimUser &user, const std::u16string &password) {
        const uint32_t salt = newPasswordKind == 2 ? QRandomGenerator::system()->generate() : 0;
        setPassword(user, password, newPasswordKind, salt);
    };

    switch (x.code) {
    case KDRequestAddUser::Code: {
        auto &r = static_cast<KDRequestAddUser &>(m);
        const std::u16string name = r.getName();
        const uint8_t level = r.getLevel();
        // Levels 1 to 6 can be asked for; 0 and 7 exist in the seed but are refused here.
        if (name.empty() || name.size() > MaxNameUnits || nameTaken(name) || level < 1
            || level > 6) {
            a.reply = addUserReply(false, 0);
            return;
        }
        // The id is used up only now, after the checks, so a refused request leaves no gap in the
        // numbering.
        SimUser user = makeUser(st.nextId++, name, level,
                                r.getRid() != 0 ? KDUserInfo::FlagBound : 0, uint32_t(r.getRid()));
        storePassword(user, r.getPassword());
        user.planning = r.getPlanning();
        const auto hours = r.getQuotas();
        // The request gives hours with Sunday last, while the state keeps minutes with Sunday
        // first. Hours 1, 2, 3, 4, 5, 6, 7 are stored as 420, 60, 120, 180, 240, 300, 360.
        user.quotaMinutes[0] = int32_t(hours[6]) * 60;
        for (int d = 1; d < 7; ++d)
            user.quotaMinutes[size_t(d)] = int32_t(hours[size_t(d - 1)]) * 60;
        st.users[user.id] = user;
        a.reply = addUserReply(true, user.id);
        echoUser(KDSocketStructure::BROADCAST_NOTIFY_ADD_USER, user.id);
        return;
    }
    case KDRequestValidatePassword::Code: {
        auto &r = static_cast<KDRequestValidatePassword &>(m);
        const SimUser *target = nullptr;
        // An empty name stands for the parent. The map is searched by ascending id, and the first
        // match is used.
        for (const auto &entry : st.users) {
            const SimUser &u = entry.second;
            if (r.getName().empty() ? (u.flags & KDUserInfo::FlagParent) != 0
                                    : sameName(u.name, r.getName())) {
                target = &u;
                break;
            }
        }
        // The password is hashed with the kind and salt of the user found, so users with different
        // kinds can stand side by side. An unknown name gives the same false as a wrong password.
        a.reply
            = trueFalse(target
                        && passwordHash(r.getPassword(), target->passwordType, target->passwordSalt)
                               == target->passwordHash);
        return;
    }
    case KDRequestAddPersonalList::Code: {
        auto &r = static_cast<KDRequestAddPersonalList &>(m);
        SimUser *user = find(r.getUserId());
        if (!user) {
            a.reply = trueFalse(false);
            return;
        }
        // Items apply in order, so the last one for an address counts. Removing an address that is
        // not listed does nothing.
        for (const auto &item : r.getItems()) {
            if (item.isAdd)
                user->personal[item.url] = item.isBlackList ? 0 : 1;
            else
                user->personal.erase(item.url);
        }
        a.reply = trueFalse(true);
        // Sent once per request, however many sites it held and whether they were added or
        // removed.
        echoUser(KDSocketStructure::BROADCAST_NOTIFY_ADD_WHITELIST, user->id);
        return;
    }
    case KDRequestAllowCategory::Code: {
        auto &r = static_cast<KDRequestAllowCategory &>(m);
        SimUser *user = find(r.getUserId());
        if (!user) {
            a.reply = trueFalse(false);
            return;
        }
        for (const auto &item : r.getItems()) {
            const int32_t id = item.categoryId;
            // Each branch takes the id out of one set before adding it to the other, so no id is
            // in both. Only an allowed category is announced, with one broadcast per item, since
            // the message has room for one id.
            if (item.allowed) {
                user->normalBlock.erase(id);
                user->normalAllow.insert(id);
                if (echo) {
                    BroadcastFields fields;
                    fields.intValue1 = user->id;
                    fields.intValue2 = id;
                    broadcast(KDSocketStructure::BROADCAST_NOTIFY_ADD_CATEGORY, fields);
                }
            } else {
                user->normalAllow.erase(id);
                user->normalBlock.insert(id);
            }
        }
        a.reply = trueFalse(true);
        return;
    }
    case KDRequestModifyPlanning::Code: {
        auto &r = static_cast<KDRequestModifyPlanning &>(m);
        SimUser *user = find(r.getUserId());
        // An unknown user gets false, and nothing is announced.
        if (user) {
            user->planning = r.getPlanning();
            echoUser(KDSocketStructure::BROADCAST_NOTIFY_PLANNING, user->id);
        }
        a.reply = trueFalse(user != nullptr);
        return;
    }
    case KDRequestModifyQuota::Code: {
        auto &r = static_cast<KDRequestModifyQuota &>(m);
        SimUser *user = find(r.getUserId());
        const auto hours = r.getQuotas();
        // All values are checked before any is stored, so one day of 25 hours refuses the whole
        // week.
        const bool inRange
            = std::all_of(hours.begin(), hours.end(), [](int32_t h) { return h >= 0 && h <= 24; });
        if (user && inRange) {
            // The same shift as for a new user: the seventh value is Sunday and goes first.
            user->quotaMinutes[0] = hours[6] * 60;
            for (int d = 1; d < 7; ++d)
                user->quotaMinutes[size_t(d)] = hours[size_t(d - 1)] * 60;
        }
        a.reply = trueFalse(user && inRange);
        return;
    }
    case KDRequestDeleteUser::Code: {
        const int32_t id = static_cast<KDRequestDeleteUser &>(m).getUserId();
        SimUser *user = find(id);
        if (!user || (user->flags & FlagsNeverChanged)) {
            a.reply = trueFalse(false);
            return;
        }
        // The name has to be copied before the erase, because user points into the entry that is
        // about to go. The broadcast carries it since the profile can no longer be asked for by
        // then.
        BroadcastFields fields;
        fields.intValue1 = id;
        setUserName(fields, user->name);
        st.users.erase(id);
        a.reply = trueFalse(true);
        if (echo)
            broadcast(KDSocketStructure::BROADCAST_NOTIFY_DELETE_USER, fields);
        return;
    }
    case KDRequestEnableUser::Code: {
        auto &r = static_cast<KDRequestEnableUser &>(m);
        SimUser *user = find(r.getUserId());
        if (!user || (user->flags & FlagsNeverChanged)) {
            a.reply = trueFalse(false);
            return;
        }
        // Enabling only lifts the mark and does not log the user in. Disabling also ends the
        // user's log-in.
        if (r.getEnabled()) {
            user->flags &= uint16_t(~KDUserInfo::FlagDisabled);
        } else {
            // Must be read before the flag is cleared two lines down.
            const bool wasLogged = (user->flags & KDUserInfo::FlagLogged) != 0;
            user->flags |= KDUserInfo::FlagDisabled;
            user->flags &= uint16_t(~KDUserInfo::FlagLogged);
            if (wasLogged) {
                // Someone must stay logged in: the service falls back on the offline profile.
                for (auto &entry : st.users)
                    if (entry.second.flags & KDUserInfo::FlagOffline) {
                        // The first offline profile takes over. If the state has none, nobody is
                        // logged in afterwards.
                        entry.second.flags |= KDUserInfo::FlagLogged;
                        break;
                    }
            }
        }
        a.reply = trueFalse(true);
        echoUser(r.getEnabled() ? KDSocketStructure::BROADCAST_NOTIFY_ENABLE_USER
                                : KDSocketStructure::BROADCAST_NOTIFY_DISABLE_USER,
                 user->id);
        return;
    }
    case KDRequestChangeUserName::Code: {
        auto &r = static_cast<KDRequestChangeUserName &>(m);
        SimUser *user = find(r.getUserId());
        // A name of 21 units passes and one of 22 is refused.
        const bool ok = user && !r.getName().empty() && r.getName().size() <= MaxNameUnits;
        if (ok)
            user->name = r.getName();
        a.reply = trueFalse(ok);
        return;
    }
    case KDRequestChangePassword::Code: {
        auto &r = static_cast<KDRequestChangePassword &>(m);
        SimUser *user = nullptr;
        // Id 0 stands for the parent, whatever the parent's real id is.
        if (r.getUserId() == 0) {
            for (auto &entry : st.users)
                if (entry.second.flags & KDUserInfo::FlagParent) {
                    user = &entry.second;
                    break;
                }
        } else {
            user = find(r.getUserId());
        }
        // A parent may not end up with an empty password, while other users may. This holds
        // whether the parent was named by 0 or by the real id.
        const bool parent = user && (user->flags & KDUserInfo::FlagParent);
        if (!user || (parent && r.getPassword().empty())) {
            a.reply = trueFalse(false);
            return;
        }
        storePassword(*user, r.getPassword());
        a.reply = trueFalse(true);
        if (parent && echo) {
            // Announced without the password: the broadcast channel is open
            // to every local account, and the interface reads the new hash
            // from the parent's record.
            BroadcastFields fields;
            fields.intValue1 = 0;
            broadcast(KDSocketStructure::BROADCAST_NOTIFY_CHANGE_PASSWORD, fields);
        }
        return;
    }
    case KDRequestChangeLevel::Code: {
        auto &r = static_cast<KDRequestChangeLevel &>(m);
        SimUser *user = find(r.getUserId());
        const uint8_t level = r.getLevel();
        // A new level starts afresh: the locked groups come from the level and the three other
        // category lists are emptied. Personal sites, planning, quotas and safe search stay.
        const bool ok = user && level >= 1 && level <= 6;
        if (ok) {
            user->level = level;
            user->afnorBlock = levelBlockedGroups(level);
            user->afnorAllow.clear();
            user->normalBlock.clear();
            user->normalAllow.clear();
        }
        a.reply = trueFalse(ok);
        return;
    }
    case KDRequestChangeLoggedUser::Code: {
        SimUser *user = find(static_cast<KDRequestChangeLoggedUser &>(m).getUserId());
        // Checked before any flag is touched, so a refused change leaves the present user logged
        // in.
        if (!user || (user->flags & KDUserInfo::FlagDisabled)) {
            a.reply = trueFalse(false);
            return;
        }
        // The flag is taken from all users before one gets it, which keeps a single user logged
        // in.
        for (auto &entry : st.users)
            entry.second.flags &= uint16_t(~KDUserInfo::FlagLogged);
        user->flags |= KDUserInfo::FlagLogged;
        a.reply = trueFalse(true);
        echoUser(KDSocketStructure::BROADCAST_NOTIFY_LOGIN, user->id);
        return;
    }
    case KDRequestChangeEmail::Code: {
        const std::u16string email = static_cast<KDRequestChangeEmail &>(m).getEmail();
        // An @ anywhere is enough. Otherwise the old address stays and the reply is false.
        const bool ok = email.find(u'@') != std::u16string::npos;
        if (ok)
            st.config.email = email;
        a.reply = trueFalse(ok);
        return;
    }
    case KDRequestChangeQuestionAnswer::Code: {
        auto &r = static_cast<KDRequestChangeQuestionAnswer &>(m);
        st.config.question = r.getQuestion();
        // A new salt is drawn for each change of answer, so the same answer gives another salted
        // hash each time.
        QByteArray salt(4, '\0');
        const quint32 random = QRandomGenerator::system()->generate();
        for (int i = 0; i < 4; ++i)
            salt[i] = char((random >> (8 * i)) & 0xFF);
        setAnswer(st.config, r.getAnswer(), salt);
        // Returns both hashes but not the salt, which goes out with the reply to a configuration
        // request.
        KDReplyAnswer reply;
        reply.setAnswerHash(st.config.answerHash);
        reply.setAnswerHash256(st.config.answerHash256);
        a.reply = bytesOf(reply);
        return;
    }
    case KDRequestConfigEntry::Code: {
        KDReplyConfigEntry reply;
        reply.setQuestion(st.config.question);
        reply.setAnswerHash(st.config.answerHash);
        reply.setAnswerHash256(st.config.answerHash256);
        reply.setAnswerSalt(st.config.answerSalt);
        reply.setEmail(st.config.email);
        reply.setAllowStatistic(st.config.allowStatistic);
        a.reply = bytesOf(reply);
        return;
    }
    case KDRequestChangeStatistic::Code: {
        st.config.allowStatistic = static_cast<KDRequestChangeStatistic &>(m).getAllowStatistic();
        // The reply keeps its initial fields; its type alone is the confirmation.
        KDReplyAnswer reply;
        a.reply = bytesOf(reply);
        return;
    }
    case KDRequestUserIDList::Code: {
        // Ids come in ascending order, as the map keeps them.
        std::vector<int32_t> ids;
        for (const auto &entry : st.users)
            ids.push_back(entry.first);
        KDReplyUserIDList reply;
        reply.setIds(ids);
        a.reply = bytesOf(reply);
        return;
    }
    case KDRequestUser::Code: {
        const SimUser *user = find(static_cast<KDRequestUser &>(m).getUserId());
        // An unknown id gets a reply of the right type with its initial content, not a false.
        KDReplyUser reply;
        if (user) {
            reply.setUser(userRecord(*user));
            reply.setProfile(profileRecord(*user));
        }
        a.reply = bytesOf(reply);
        return;
    }
    case KDRequestUserInfo::Code: {
        const SimUser *user = find(static_cast<KDRequestUserInfo &>(m).getUserId());
        // Here too an unknown id yields a record left at its initial values.
        KDReplyUserInfo reply;
        if (user)
            reply.setUserInfo(userInfo(*user));
        a.reply = bytesOf(reply);
        return;
    }
    case KDRequestBroadcast::Code: {
        const int32_t type = static_cast<KDRequestBroadcast &>(m).getBroadcastType();
        if (knownBroadcast(type))
            broadcast(type, BroadcastFields());
        else
            violation(x, "request 128 carries no broadcast type");
        return;
    }
    case KDRequestSafeSearch::Code: {
        const SimUser *user = find(static_cast<KDRequestSafeSearch &>(m).getUserId());
        KDReplySafeSearch reply;
        // Off (0) is also what an unknown user gets.
        reply.setState(user ? user->safeSearch : 0);
        a.reply = bytesOf(reply);
        return;
    }
    case KDRequestSetSafeSearch::Code: {
        auto &r = static_cast<KDRequestSetSafeSearch &>(m);
        SimUser *user = find(r.getUserId());
        if (user)
            user->safeSearch = r.getState();
        a.reply = trueFalse(user != nullptr);
        return;
    }
    case KDRequestCheckUpdate::Code: {
        // Counted only; the check is still carried out.
        if (static_cast<KDRequestCheckUpdate &>(m).getMode() != 0)
            violation(x, "request 139 carries a mode other than 0");
        const SimUpdate &u = st.update;
        // The broadcasts are kept 60 ms apart so they arrive in order. With a delay of 100, the
        // announcement goes at 100, the result at 160 and the new version at 220; without the
        // announcement the last two go at 100 and 160.
        int delay = u.checkDelayMs;
        if (u.announceCheck) {
            broadcast(CheckRequested, BroadcastFields(), delay);
            delay += 60;
        }
        BroadcastFields result;
        result.intValue6 = u.checkResult;
        result.text = u.versionText;
        broadcast(KDSocketStructure::BROADCAST_NOTIFY_RESULT_CHECK_UPDATE, result, delay);
        // Only result 2 means there is something newer, so no other result is followed by this
        // message.
        if (u.checkResult == 2 && u.announceNewVersion) {
            BroadcastFields version;
            version.text = u.versionText;
            broadcast(KDSocketStructure::BROADCAST_NOTIFY_HAVE_NEW_VERSION, version, delay + 60);
        }
        return;
    }
    case KDRequestDownloadUpdate::Code: {
        if (static_cast<KDRequestDownloadUpdate &>(m).getFlag() != 0)
            violation(x, "request 140 carries a flag other than 0");
        const SimUpdate &u = st.update;
        a.reply = trueFalse(u.downloadAccept);
        // After a refusal no broadcast follows, so a listener must not wait for one.
        if (!u.downloadAccept)
            return;
        broadcast(KDSocketStructure::BROADCAST_NOTIFY_DOWNLOAD_START, BroadcastFields());
        BroadcastFields outcome;
        // A download that cannot leave its file behind failed.
        QString path = u.setupFilePath;
        bool finished = u.downloadFinishes;
        // The file is made only when the download should finish and no path was given. A path from
        // the state is announced as it stands, without checking that the file exists.
        if (finished && path.isEmpty()) {
            path = setupFile();
            finished = !path.isEmpty();
        }
        outcome.text = path.toStdU16String();
        // The start goes out without delay, so the outcome waits at least 60 ms to come after it,
        // even if the delay is set to 0.
        const int delay = std::max(u.downloadDelayMs, 60);
        broadcast(finished ? KDSocketStructure::BROADCAST_NOTIFY_DOWNLOAD_FINISHED
                           : KDSocketStructure::BROADCAST_NOTIFY_DOWNLOAD_ERROR,
                  outcome, delay);
        // Follows the outcome by another 60 ms, whether the download finished or failed.
        if (u.announceInstallStop)
            broadcast(KDSocketStructure::BROADCAST_NOTIFY_SILENT_INSTALL_STOP, BroadcastFields(),
                      delay + 60);
        return;
    }
    case KDRequestLoadProfileHistory::Code: {
        const int32_t id = int32_t(static_cast<KDRequestLoadProfileHistory &>(m).getUserId());
        const SimUser *user = find(id);
        KDReplyLoadProfileHistory reply;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        KDProfileHistory history;
        // A stored history is sent unchanged, with its own begin and end, even if those lie far
        // from today.
        if (user)
            history = user->history ? *user->history : madeUpWeek(id, now);
        else {
            // An unknown user gets no rows and a span of zero length at the present moment.
            history.begin = int32_t(now);
            history.end = int32_t(now);
        }
        reply.setProfileHistory(history);
        a.reply = bytesOf(reply);
        return;
    }
    case KDRequestCategoryList::Code: {
        KDReplyCategoryList reply;
        reply.setCategoryGroups(st.categoryTree);
        a.reply = bytesOf(reply);
        return;
    }
    // A code that requestFor() knows but that has no case above would end here as a refusal.
    default:
        a.reply = trueFalse(false);
        return;
    }
}

// Returns a full copy, so the caller can look through it without holding the lock.
SimState SimServiceModel::state() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return st;
}

// Replaces users, configuration, tree and update settings in one go. The log, the fault rules and
// the echo setting stay.
void SimServiceModel::setState(const SimState &state)
{
    std::lock_guard<std::mutex> lock(mutex);
    st = state;
}

// Reads the file before any lock is taken; setState() then locks for itself, so the mutex must not
// be held here. If reading fails, the present state stays.
bool SimServiceModel::loadFixture(const QString &path, QString *error)
{
    SimState read;
    if (!loadFixtureFile(path, read, error))
        return false;
    setState(read);
    return true;
}

// Gives a copy; changes to it count only once they are passed to setUser().
std::optional<SimUser> SimServiceModel::user(int32_t id) const
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = st.users.find(id);
    if (it == st.users.end())
        return std::nullopt;
    return it->second;
}

// Adds the user or replaces the one with the same id. nextId does not move, so it has to be raised
// separately if the new id reaches it.
void SimServiceModel::setUser(const SimUser &user)
{
    std::lock_guard<std::mutex> lock(mutex);
    st.users[user.id] = user;
}

// Unlike the request to delete, this also removes protected profiles and sends no broadcast. False
// means there was no such user.
bool SimServiceModel::removeUser(int32_t id)
{
    std::lock_guard<std::mutex> lock(mutex);
    return st.users.erase(id) > 0;
}

std::vector<int32_t> SimServiceModel::userIds() const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<int32_t> ids;
    for (const auto &entry : st.users)
        ids.push_back(entry.first);
    return ids;
}

SimConfig SimServiceModel::config() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return st.config;
}

void SimServiceModel::setConfig(const SimConfig &config)
{
    std::lock_guard<std::mutex> lock(mutex);
    st.config = config;
}

int32_t SimServiceModel::nextId() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return st.nextId;
}

// The next added user gets this id, so it should be one that is not in use: storing under an
// existing id replaces that user.
void SimServiceModel::setNextId(int32_t id)
{
    std::lock_guard<std::mutex> lock(mutex);
    st.nextId = id;
}

void SimServiceModel::setCategoryTree(const std::vector<KDCategoryGroupRecord> &tree)
{
    std::lock_guard<std::mutex> lock(mutex);
    st.categoryTree = tree;
}

SimUpdate SimServiceModel::update() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return st.update;
}

// Applies from the next check or download on; broadcasts already handed out keep their text and
// delay.
void SimServiceModel::setUpdate(const SimUpdate &update)
{
    std::lock_guard<std::mutex> lock(mutex);
    st.update = update;
}

// Governs only the broadcasts that follow from changes to profiles. Request 128, update checks and
// downloads send theirs regardless.
void SimServiceModel::setEchoBroadcasts(bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    echo = on;
}

bool SimServiceModel::echoBroadcasts() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return echo;
}

// An empty folder brings back the native form of the program data folder.
void SimServiceModel::setDataFolder(const QString &nativeFolder)
{
    std::lock_guard<std::mutex> lock(mutex);
    dataFolder = nativeFolder;
}

void SimServiceModel::setNewPasswordKind(uint8_t kind)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Any other kind is ignored and the present one stays. Passwords already stored keep the kind
    // they were hashed with.
    if (kind >= 1 && kind <= 3)
        newPasswordKind = kind;
}

// Rules are tried in the order they were added, so a narrow rule should come before a general one
// for the same code.
void SimServiceModel::addFault(const SimFaultRule &rule)
{
    std::lock_guard<std::mutex> lock(mutex);
    faults.push_back(rule);
}

// Takes no lock itself, because the call at the end does and the mutex cannot be locked twice by
// one thread. Modes that need a delay or an id must use the other form.
void SimServiceModel::addFault(int code, SimFault mode, int count, std::optional<int32_t> userId)
{
    SimFaultRule rule;
    rule.code = code;
    rule.mode = mode;
    rule.count = count;
    rule.userId = userId;
    addFault(rule);
}

void SimServiceModel::clearFaults()
{
    std::lock_guard<std::mutex> lock(mutex);
    faults.clear();
}

int SimServiceModel::faultsLeft() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Sums the uses left over all rules. A negative count never applies and is taken as 0, so it
    // cannot hide the uses of another rule.
    int left = 0;
    for (const SimFaultRule &rule : faults)
        left += std::max(rule.count, 0);
    return left;
}

// Code 0 returns the whole log, in the order the requests came.
std::vector<SimRequest> SimServiceModel::requests(int code) const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<SimRequest> found;
    for (const SimRequest &request : log)
        if (code == 0 || request.code == code)
            found.push_back(request);
    return found;
}

// Here code 0 does not mean all: it counts only the entries logged under 0, as those with a bad
// header are.
int SimServiceModel::count(int code) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(std::count_if(log.begin(), log.end(),
                             [code](const SimRequest &r) { return r.code == code; }));
}

// Entries without a user id never match, which includes requests whose payload did not parse.
int SimServiceModel::count(int code, int32_t userId) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(std::count_if(log.begin(), log.end(), [code, userId](const SimRequest &r) {
        return r.code == code && r.userId == userId;
    }));
}

// Counts broken rules, not requests, so it can be higher than the number of requests logged.
int SimServiceModel::violations() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return violationCount;
}

// The log and the violation count start again together; state and fault rules are not touched.
void SimServiceModel::clearLog()
{
    std::lock_guard<std::mutex> lock(mutex);
    log.clear();
    violationCount = 0;
}

} // namespace kdsim
