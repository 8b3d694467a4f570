/*
 * Implements the registry calls on JSON hive files below the platform root, one for the machine
 * and one per user. A key handle holds no data, just its hive file, path and rights, so each query
 * loads the file again and finds the key by its path. Changes pass through modifyHive, which
 * locks, reloads, edits the tree in memory and saves it whole. Open handles are listed in a set
 * that is checked before one is used, so a closed handle is refused.
 */
#include "KdRegistry.h"

#include "KdMachineGuid.h"
#include "KdPlatform.h"
#include "KdSid.h"
#include "KdSystemConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace kdwin {

// The kind selects the hive file and decides whether the machine GUID is seeded and whether the
// 32-bit view and the elevation rule apply.
enum class HiveKind { Machine, User };

// An HKEY points to one of these. The path is looked up in the hive at each use, so a key that has
// disappeared meanwhile shows up as ERROR_KEY_DELETED.
struct RegKeyObject
{
    HiveKind hive;
    bool predefined;
    QString file;     // hive file, fixed when the key was opened; empty for the predefined roots
    QStringList path; // key path inside the hive, in the case the caller gave
    REGSAM access;
};

namespace {

// Rights that change a key; a process that is not elevated gets none of them
// on HKEY_LOCAL_MACHINE. DELETE, WRITE_DAC and WRITE_OWNER come with
// KEY_ALL_ACCESS.
constexpr REGSAM kWriteRights
    = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | 0x10000 | 0x40000 | 0x80000;
constexpr int kLockTimeoutMs = 10000;

// The two roots are static objects and never enter g_handles, so resolve and RegCloseKey recognise
// them by address. Their file stays empty because resolve works it out at each use, which lets
// them follow a changed platform root.
RegKeyObject g_machineRoot{HiveKind::Machine, true, {}, {}, KEY_ALL_ACCESS};
RegKeyObject g_userRoot{HiveKind::User, true, {}, {}, KEY_ALL_ACCESS};

std::mutex g_handleMutex;
std::unordered_set<RegKeyObject *> g_handles; // guarded by g_handleMutex

// Serialises the read-modify-write of hive files between the threads of this
// process; the lock file next to each hive does it between processes.
QMutex g_writeMutex;

// Reports an error both ways, as return value and as last error. Successful calls leave the last
// error as it was.
LSTATUS fail(DWORD error)
{
    SetLastError(error);
    return static_cast<LSTATUS>(error);
}

// Registry names compare like Windows does: one character at a time, in
// upper case, so a name keeps its length.
QString fold(const QString &name)
{
    QString folded = name;
    for (QChar &c : folded)
        c = c.toUpper();
    return folded;
}

bool sameName(const QString &a, const QString &b)
{
    // Comparing the sizes first is valid because fold never changes the length.
    return a.size() == b.size() && fold(a) == fold(b);
}

// ---------------------------------------------------------------- hive tree

struct Value
{
    // An empty name is the key's default value.
    QString name;
    DWORD type = REG_NONE;
    QByteArray data;
};

struct Node
{
    // Empty for the root of a hive; other keys keep the case they were created with.
    QString name;
    std::vector<Node> keys;
    std::vector<Value> values;

    // The pointer leads into the vector, so adding a key beside it can make it invalid. findValue
    // has the same limit.
    Node *findKey(const QString &keyName)
    {
        for (Node &k : keys)
            if (sameName(k.name, keyName))
                return &k;
        return nullptr;
    }
    Value *findValue(const QString &valueName)
    {
        for (Value &v : values)
            if (sameName(v.name, valueName))
                return &v;
        return nullptr;
    }
};

// An empty path gives the root itself. Nothing is created on the way; one part that is not found
// ends the search with null.
Node *findPath(Node &root, const QStringList &path)
{
    Node *node = &root;
    for (const QString &part : path) {
        node = node->findKey(part);
        if (!node)
            return nullptr;
    }
    return node;
}

// ------------------------------------------------------------- file format
//
// A hive file is the root key as a JSON object: {"keys": {name: key, ...},
// "values": {name: value, ...}}, both members optional. A value is
// {"type": n} with its data as one of:
//   "text": the UTF-16 units of a REG_SZ, its final NUL left out, and
//           "terminated": false when the data had no final NUL;
//   "dword": the number of a 4-byte REG_DWORD;
//   "base64": the bytes of anything else (odd sizes, other types).

QJsonObject valueToJson(const Value &value)
{
    QJsonObject obj;
    // JSON numbers are doubles here, and a double holds every 32-bit number exactly.
    obj.insert(QStringLiteral("type"), static_cast<double>(value.type));
    const QByteArray &d = value.data;
    // Text is stored in whole 16-bit units, so a string with an odd byte count goes to base64.
    // Empty data becomes "" with "terminated": false, and so reads back as 0 bytes and not as a
    // lone NUL.
    if (value.type == REG_SZ && d.size() % 2 == 0) {
        const int units = d.size() / 2;
        QString text(units, QChar());
        // The low byte comes first: 41 00 gives 0x0041, the letter A.
        for (int i = 0; i < units; ++i)
            text[i] = QChar(static_cast<ushort>(static_cast<uchar>(d[2 * i])
                                                | (static_cast<uchar>(d[2 * i + 1]) << 8)));
        // Just one final NUL is taken off. Further ones stay in the text, so the bytes come back
        // exactly as they were.
        const bool terminated = units > 0 && text.at(units - 1).isNull();
        if (terminated)
            text.chop(1);
        obj.insert(QStringLiteral("text"), text);
        if (!terminated)
            obj.insert(QStringLiteral("terminated"), false);
    } else if (value.type == REG_DWORD && d.size() == 4) {
        // 01 02 00 00 gives 1 + 2 * 256 = 513. The top byte is widened to unsigned before the
        // shift because it would otherwise reach the sign bit of an int.
        const uint32_t n = static_cast<uchar>(d[0]) | (static_cast<uchar>(d[1]) << 8)
                           | (static_cast<uchar>(d[2]) << 16)
                           | (static_cast<uint32_t>(static_cast<uchar>(d[3])) << 24);
        obj.insert(QStringLiteral("dword"), static_cast<double>(n));
    } else {
        obj.insert(QStringLiteral("base64"), QString::fromLatin1(d.toBase64()));
    }
    return obj;
}

QJsonObject nodeToJson(const Node &node)
{
    // Empty members are left out, which nodeFromJson reads as empty. A JSON object holds each name
    // once, so this relies on names being unique within a key.
    QJsonObject obj;
    if (!node.keys.empty()) {
        QJsonObject keys;
        for (const Node &k : node.keys)
            keys.insert(k.name, nodeToJson(k));
        obj.insert(QStringLiteral("keys"), keys);
    }
    if (!node.values.empty()) {
        QJsonObject values;
        for (const Value &v : node.values)
            values.insert(v.name, valueToJson(v));
        obj.insert(QStringLiteral("values"), values);
    }
    return obj;
}

bool readUint32(const QJsonValue &json, uint32_t &out)
{
    if (!json.isDouble())
        return false;
    const double d = json.toDouble();
    // Written as a negation so that NaN is refused too. 4294967295 passes; 4294967296, -1 and 1.5
    // do not, and out stays unchanged.
    if (!(d >= 0 && d <= 4294967295.0) || std::floor(d) != d)
        return false;
    out = static_cast<uint32_t>(d);
    return true;
}

// The first member found of "text", "dword" and "base64" supplies the data, whatever the type
// number says. After a failure the value may be partly filled, and the caller drops it.
bool valueFromJson(const QString &name, const QJsonValue &json, Value &value)
{
    if (!json.isObject())
        return false;
    const QJsonObject obj = json.toObject();
    value.name = name;
    if (!readUint32(obj.value(QStringLiteral("type")), value.type))
        return false;
    if (obj.contains(QStringLiteral("text"))) {
        const QJsonValue text = obj.value(QStringLiteral("text"));
        const QJsonValue terminated = obj.value(QStringLiteral("terminated"));
        if (!text.isString() || !(terminated.isUndefined() || terminated.isBool()))
            return false;
        QString units = text.toString();
        // Without the "terminated" member the NUL is put back: the text "A" becomes the four bytes
        // 41 00 00 00.
        if (terminated.toBool(true))
            units += QChar();
        value.data.resize(units.size() * 2);
        for (int i = 0; i < units.size(); ++i) {
            value.data[2 * i] = static_cast<char>(units.at(i).unicode() & 0xFF);
            value.data[2 * i + 1] = static_cast<char>(units.at(i).unicode() >> 8);
        }
        return true;
    }
    if (obj.contains(QStringLiteral("dword"))) {
        uint32_t n = 0;
        if (!readUint32(obj.value(QStringLiteral("dword")), n))
            return false;
        value.data.resize(4);
        // Low byte first, the reverse of valueToJson: 513 becomes 01 02 00 00.
        for (int i = 0; i < 4; ++i)
            value.data[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        return true;
    }
    const QJsonValue b64 = obj.value(QStringLiteral("base64"));
    if (!b64.isString())
        return false;
    // Strict decoding: a bad character makes the whole hive count as corrupt, where lenient
    // decoding would quietly lose bytes.
    const auto decoded = QByteArray::fromBase64Encoding(b64.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    value.data = *decoded;
    return true;
}

bool nodeFromJson(const QString &name, const QJsonValue &json, Node &node)
{
    if (!json.isObject())
        return false;
    const QJsonObject obj = json.toObject();
    node.name = name;
    const QJsonValue keys = obj.value(QStringLiteral("keys"));
    const QJsonValue values = obj.value(QStringLiteral("values"));
    // An absent member counts as empty, but one of the wrong type is refused.
    if (!(keys.isUndefined() || keys.isObject()) || !(values.isUndefined() || values.isObject()))
        return false;
    // splitPath cuts at backslashes and refuses empty parts, so a key whose name is empty or
    // contains one could never be reached.
    const QJsonObject keyObj = keys.toObject();
    for (auto it = keyObj.begin(); it != keyObj.end(); ++it) {
        // Two names that differ only in case cannot both exist in a registry;
        // a file that has them was not written here and is refused whole.
        if (it.key().isEmpty() || it.key().contains(QLatin1Char('\\')) || node.findKey(it.key()))
            return false;
        Node child;
        if (!nodeFromJson(it.key(), it.value(), child))
            return false;
        node.keys.push_back(std::move(child));
    }
    const QJsonObject valueObj = values.toObject();
    // Unlike key names, value names may be empty or contain a backslash; just names that differ in
    // case alone are refused.
    for (auto it = valueObj.begin(); it != valueObj.end(); ++it) {
        if (node.findValue(it.key()))
            return false;
        Value v;
        if (!valueFromJson(it.key(), it.value(), v))
            return false;
        node.values.push_back(std::move(v));
    }
    return true;
}

// -------------------------------------------------------------- hive files

enum class HiveState { Ok, Missing, Corrupt, Unreadable };

// Worked out from the current root and effective uid at each call. A handle that is already open
// keeps the file it was opened with.
QString hiveFile(HiveKind kind)
{
    const QString dir = platformRoot() + QStringLiteral("/registry");
    if (kind == HiveKind::Machine)
        return dir + QStringLiteral("/HKLM.json");
    return dir + QStringLiteral("/HKU/") + QString::fromStdU16String(sidStringForUid(geteuid()))
           + QStringLiteral(".json");
}

// The tree is emptied first, so every result except Ok leaves root empty. A file without content
// is no valid JSON and counts as corrupt, not as missing.
HiveState loadFile(const QString &path, Node &root)
{
    root = Node();
    QFile file(path);
    if (!file.exists())
        return HiveState::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return HiveState::Unreadable;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()
        || !nodeFromJson(QString(), doc.object(), root)) {
        // The parse may have filled part of the tree before it failed.
        root = Node();
        return HiveState::Corrupt;
    }
    return HiveState::Ok;
}

const QStringList &cryptographyPath()
{
    static const QStringList path
        = {QStringLiteral("SOFTWARE"), QStringLiteral("Microsoft"), QStringLiteral("Cryptography")};
    return path;
}

const QString &machineGuidName()
{
    static const QString name = QStringLiteral("MachineGuid");
    return name;
}

// The data of a REG_SZ, low byte first and with its final NUL: "A" gives 41 00 00 00.
QByteArray szBytes(const std::u16string &text)
{
    QByteArray bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    bytes += '\0';
    bytes += '\0';
    return bytes;
}

// Adds MachineGuid when it is missing; true when the tree changed.
bool seedMachineGuid(Node &root)
{
    Node *node = &root;
    for (const QString &part : cryptographyPath()) {
        Node *child = node->findKey(part);
        if (!child) {
            node->keys.push_back(Node{part, {}, {}});
            // Taken after the push_back because that may move the other children. node itself is
            // not in the vector that grows, so it stays valid.
            child = &node->keys.back();
        }
        node = child;
    }
    // An existing value is kept whatever its type or content. When it exists all its parent keys
    // did too, so nothing was added and false is right.
    if (node->findValue(machineGuidName()))
        return false;
    node->values.push_back(Value{machineGuidName(), REG_SZ, szBytes(derivedMachineGuid())});
    return true;
}

DWORD saveFile(const QString &path, const Node &root)
{
    // QSaveFile writes a temporary file and puts it in place on commit(). Readers take no lock,
    // and this way they find either the old hive or the new one, never half of one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.error() == QFileDevice::PermissionsError ? ERROR_ACCESS_DENIED
                                                             : ERROR_WRITE_FAULT;
    const QByteArray json = QJsonDocument(nodeToJson(root)).toJson(QJsonDocument::Indented);
    // Without a successful commit() the temporary file is dropped and the old hive stays.
    if (file.write(json) != json.size() || !file.commit())
        return file.error() == QFileDevice::PermissionsError ? ERROR_ACCESS_DENIED
                                                             : ERROR_WRITE_FAULT;
    return ERROR_SUCCESS;
}

// Reads the hive, lets change() edit it and writes it back when change()
// says it changed something. The file is read again under the lock so a
// change made meanwhile by another process is kept. A hive that cannot be
// parsed is never overwritten.
using Change = std::function<DWORD(Node &root, bool &changed)>;

DWORD modifyHive(const QString &path, HiveKind kind, const Change &change)
{
    // Held until the function returns, so change() runs under both locks. It must not call
    // modifyHive or readHive: the mutex is not recursive and the thread would wait for itself.
    QMutexLocker threads(&g_writeMutex);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return ERROR_ACCESS_DENIED;
    // The lock file lies beside the hive, which is why the folder is created first. After 10
    // seconds without the lock the call gives up; the destructor releases it on every return path.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockTimeoutMs))
        return lock.error() == QLockFile::PermissionError ? ERROR_ACCESS_DENIED
                                                          : ERROR_LOCK_VIOLATION;
    Node root;
    bool changed = false;
    switch (loadFile(path, root)) {
    case HiveState::Ok:
        break;
    case HiveState::Missing:
        // Seeding sets changed, so a new machine hive is written even when change() edits nothing.
        // readHive relies on this.
        if (kind == HiveKind::Machine)
            changed = seedMachineGuid(root);
        break;
    case HiveState::Corrupt:
        return ERROR_REGISTRY_CORRUPT;
    case HiveState::Unreadable:
        return ERROR_ACCESS_DENIED;
    }
    const DWORD result = change(root, changed);
    // The edits were made on a copy in memory, so an error drops them all, including a freshly
    // seeded GUID, and the file stays as it was.
    if (result != ERROR_SUCCESS)
        return result;
    return changed ? saveFile(path, root) : ERROR_SUCCESS;
}

// The hive as it stands now. A hive that cannot be parsed reads as empty; the
// machine hive of a fresh root is first created holding the machine GUID, as
// every Windows machine has one.
DWORD readHive(const QString &path, HiveKind kind, Node &root)
{
    switch (loadFile(path, root)) {
    case HiveState::Ok:
    // loadFile has emptied the tree, so keys are simply not found. Writing to such a hive still
    // fails with ERROR_REGISTRY_CORRUPT.
    case HiveState::Corrupt:
        return ERROR_SUCCESS;
    case HiveState::Unreadable:
        return ERROR_ACCESS_DENIED;
    case HiveState::Missing:
        break;
    }
    // A user hive that does not exist reads as empty and is not created before the first change.
    if (kind == HiveKind::Machine) {
        // Best effort: when the seeded hive cannot be written the reader still
        // sees the machine as it should be.
        modifyHive(path, kind, [](Node &, bool &) { return ERROR_SUCCESS; });
        // Loaded again and not assumed, because another process may have created the hive first
        // with content of its own.
        if (loadFile(path, root) != HiveState::Ok) {
            root = Node();
            seedMachineGuid(root);
        }
    }
    return ERROR_SUCCESS;
}

// ----------------------------------------------------------------- handles

struct KeyRef
{
    // A copy of the handle's fields, so a call can go on with them when another thread closes the
    // handle meanwhile.
    HiveKind hive;
    bool predefined;
    QString file;
    QStringList path;
    REGSAM access;
};

bool resolve(HKEY key, KeyRef &ref)
{
    // The roots are matched by address and get the hive file that is current at this moment.
    if (key == &g_machineRoot || key == &g_userRoot) {
        ref = KeyRef{key->hive, true, hiveFile(key->hive), {}, key->access};
        return true;
    }
    std::lock_guard<std::mutex> lock(g_handleMutex);
    // The set compares addresses, so the pointer is not followed before it is known to be an open
    // key.
    if (!key || g_handles.find(key) == g_handles.end())
        return false;
    ref = KeyRef{key->hive, false, key->file, key->path, key->access};
    return true;
}

// The file comes from the parent, so every key below a handle stays in the same hive file.
// RegCloseKey deletes the object.
HKEY newHandle(const KeyRef &parent, const QStringList &path, REGSAM access)
{
    auto *key = new RegKeyObject{parent.hive, false, parent.file, path, access};
    std::lock_guard<std::mutex> lock(g_handleMutex);
    g_handles.insert(key);
    return key;
}

bool processIsElevated()
{
    // A boolean "elevated" setting wins over the uid in both directions; a setting that is absent
    // or of another type leaves the decision to the effective uid.
    const QJsonValue elevated = systemConfig().value(QStringLiteral("elevated"));
    if (elevated.isBool())
        return elevated.toBool();
    return geteuid() == 0;
}

// Whether the handle carries the rights asked for. The machine root itself is
// writable only by an elevated process, like the real HKEY_LOCAL_MACHINE.
bool hasRights(const KeyRef &ref, REGSAM rights)
{
    // For the roots the stored access is not consulted: the user root allows everything, and the
    // machine root allows reading to everyone.
    if (ref.predefined)
        return ref.hive == HiveKind::User || !(rights & kWriteRights) || processIsElevated();
    // Every bit asked for must be present, so a handle opened with KEY_QUERY_VALUE alone cannot
    // set a value.
    return (ref.access & rights) == rights;
}

// Splits a sub-key path. An empty or null path names the key itself; a
// trailing backslash is allowed, empty names elsewhere are not.
bool splitPath(const WCHAR *subKey, QStringList &parts)
{
    parts.clear();
    if (!subKey || !*subKey)
        return true;
    // "A\B\" gives A and B. A leading backslash or a path that is a single backslash leaves an
    // empty part and is refused.
    QString text = QString::fromUtf16(subKey);
    if (text.endsWith(QLatin1Char('\\')))
        text.chop(1);
    parts = text.split(QLatin1Char('\\'));
    for (const QString &part : parts)
        if (part.isEmpty())
            return false;
    return true;
}

// The 32-bit view of HKEY_LOCAL_MACHINE keeps SOFTWARE's content under
// SOFTWARE\Wow6432Node; a path that already names that node stays as it is.
QStringList viewPath(HiveKind hive, QStringList path, REGSAM access)
{
    if (hive != HiveKind::Machine || !(access & KEY_WOW64_32KEY) || path.isEmpty()
        || !sameName(path.at(0), QStringLiteral("SOFTWARE")))
        return path;
    // A handle opened in the 32-bit view already has the node in its path; without this test,
    // opening a key below it would insert the node twice.
    if (path.size() >= 2 && sameName(path.at(1), QStringLiteral("Wow6432Node")))
        return path;
    // SOFTWARE\X becomes SOFTWARE\Wow6432Node\X.
    path.insert(1, QStringLiteral("Wow6432Node"));
    return path;
}

// A null name and an empty one both mean the default value.
QString valueNameOf(const WCHAR *name)
{
    return name ? QString::fromUtf16(name) : QString();
}

} // namespace

HKEY hkeyLocalMachine()
{
    return &g_machineRoot;
}

HKEY hkeyCurrentUser()
{
    return &g_userRoot;
}

namespace {

// What opening and creating a key share: the parent key, the path in the
// view the access asks for, and the rights the handle will carry; 0 or the
// error to report.
DWORD locateKey(HKEY root, const WCHAR *subKey, REGSAM access, KeyRef &parent, QStringList &path,
                REGSAM &rights)
{
    if (!resolve(root, parent))
        return ERROR_INVALID_HANDLE;
    QStringList parts;
    // The two view flags contradict each other, so setting both is an error; with neither, the
    // path is used as given.
    if (!splitPath(subKey, parts)
        || (access & (KEY_WOW64_32KEY | KEY_WOW64_64KEY)) == (KEY_WOW64_32KEY | KEY_WOW64_64KEY))
        return ERROR_INVALID_PARAMETER;
    // The view flags choose the path and are no rights, so the handle does not keep them. Each
    // open below it has to state the view again.
    rights = access & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
    // Asking for any write right is refused here, before the hive is read. KEY_ALL_ACCESS on an
    // existing machine key therefore fails for a process that is not elevated.
    if (parent.hive == HiveKind::Machine && (rights & kWriteRights) && !processIsElevated())
        return ERROR_ACCESS_DENIED;
    // The view is applied to the joined path, so opening X below a handle to SOFTWARE is
    // redirected as well.
    path = viewPath(parent.hive, parent.path + parts, access);
    return ERROR_SUCCESS;
}

} // namespace

LSTATUS RegOpenKeyExW(HKEY root, const WCHAR *subKey, DWORD options, REGSAM access, HKEY *result)
{
    Q_UNUSED(options);
    // The result is cleared right after this check, so every later failure leaves the caller with
    // a null handle.
    if (!result)
        return fail(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    KeyRef parent;
    QStringList path;
    REGSAM rights = 0;
    if (const DWORD error = locateKey(root, subKey, access, parent, path, rights))
        return fail(error);
    Node hive;
    if (const DWORD error = readHive(parent.file, parent.hive, hive))
        return fail(error);
    // Checked apart from the key itself to tell a handle whose own key has gone from a sub-key
    // that does not exist.
    if (!findPath(hive, parent.path))
        return fail(ERROR_KEY_DELETED);
    if (!findPath(hive, path))
        return fail(ERROR_FILE_NOT_FOUND);
    *result = newHandle(parent, path, rights);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY root, const WCHAR *subKey, DWORD reserved, WCHAR *keyClass,
                        DWORD options, REGSAM access, void *securityAttributes, HKEY *result,
                        DWORD *disposition)
{
    Q_UNUSED(reserved);
    Q_UNUSED(keyClass);
    Q_UNUSED(options);
    Q_UNUSED(securityAttributes);
    // Unlike RegOpenKeyExW, a null sub-key is refused here, while an empty one opens the key of
    // the handle itself.
    if (!result || !subKey)
        return fail(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    KeyRef parent;
    QStringList path;
    REGSAM rights = 0;
    if (const DWORD error = locateKey(root, subKey, access, parent, path, rights))
        return fail(error);
    // Lacking this right matters only if a key has to be created; a path that exists in full is
    // opened without it.
    const bool mayCreate = hasRights(parent, KEY_CREATE_SUB_KEY);
    DWORD outcome = REG_OPENED_EXISTING_KEY;
    const DWORD error = modifyHive(parent.file, parent.hive, [&](Node &hive, bool &changed) {
        if (!findPath(hive, parent.path))
            return ERROR_KEY_DELETED;
        Node *node = &hive;
        // Creates every level that does not exist yet: with A present, A\B\C adds B and C, and the
        // outcome is REG_CREATED_NEW_KEY.
        for (const QString &part : path) {
            Node *child = node->findKey(part);
            if (!child) {
                if (!mayCreate)
                    return ERROR_ACCESS_DENIED;
                node->keys.push_back(Node{part, {}, {}});
                child = &node->keys.back();
                changed = true;
                outcome = REG_CREATED_NEW_KEY;
            }
            node = child;
        }
        return ERROR_SUCCESS;
    });
    // The handle is made after the hive was saved, so a failed save gives out no handle to a key
    // that does not exist.
    if (error)
        return fail(error);
    if (disposition)
        *disposition = outcome;
    *result = newHandle(parent, path, rights);
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, const WCHAR *valueName, DWORD *reserved, DWORD *type, BYTE *data,
                         DWORD *size)
{
    KeyRef ref;
    if (!resolve(key, ref))
        return fail(ERROR_INVALID_HANDLE);
    if (reserved || (data && !size))
        return fail(ERROR_INVALID_PARAMETER);
    if (!hasRights(ref, KEY_QUERY_VALUE))
        return fail(ERROR_ACCESS_DENIED);
    Node hive;
    if (const DWORD error = readHive(ref.file, ref.hive, hive))
        return fail(error);
    // The key was there when the handle was opened, so null means it has gone since.
    Node *node = findPath(hive, ref.path);
    if (!node)
        return fail(ERROR_KEY_DELETED);
    const Value *value = node->findValue(valueNameOf(valueName));
    if (!value)
        return fail(ERROR_FILE_NOT_FOUND);
    // Set before the size is checked, so the caller learns the type even when the buffer is too
    // small or absent.
    if (type)
        *type = value->type;
    const DWORD needed = static_cast<DWORD>(value->data.size());
    // Without a buffer the call just reports the size, so the caller can allocate and ask again.
    if (!data) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    // For 10 bytes of data and a size of 4, the size becomes 10 and no byte is copied. The value
    // may grow between two calls, so a caller must be ready for this again.
    if (*size < needed) {
        *size = needed;
        return fail(ERROR_MORE_DATA);
    }
    if (needed > 0)
        std::memcpy(data, value->data.constData(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, const WCHAR *valueName, DWORD reserved, DWORD type,
                       const BYTE *data, DWORD size)
{
    Q_UNUSED(reserved);
    KeyRef ref;
    if (!resolve(key, ref))
        return fail(ERROR_INVALID_HANDLE);
    if (!data && size > 0)
        return fail(ERROR_INVALID_PARAMETER);
    // Must come before the cast below, since a larger size would turn negative as an int.
    if (size > 0x7FFFFFFFu)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    if (!hasRights(ref, KEY_SET_VALUE))
        return fail(ERROR_ACCESS_DENIED);
    // Name and data are copied before the lock is taken. Null data with size 0 is allowed and
    // stores an empty value.
    const QString name = valueNameOf(valueName);
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const DWORD error = modifyHive(ref.file, ref.hive, [&](Node &hive, bool &changed) {
        Node *node = findPath(hive, ref.path);
        if (!node)
            return ERROR_KEY_DELETED;
        // Overwriting replaces type and data but keeps the name in the case it was first written.
        if (Value *existing = node->findValue(name)) {
            existing->type = type;
            existing->data = bytes;
        } else {
            node->values.push_back(Value{name, type, bytes});
        }
        // Set even when the new data equals the old, so each successful call rewrites the file.
        changed = true;
        return ERROR_SUCCESS;
    });
    return error ? fail(error) : ERROR_SUCCESS;
}

LSTATUS RegDeleteValueW(HKEY key, const WCHAR *valueName)
{
    KeyRef ref;
    if (!resolve(key, ref))
        return fail(ERROR_INVALID_HANDLE);
    if (!hasRights(ref, KEY_SET_VALUE))
        return fail(ERROR_ACCESS_DENIED);
    const QString name = valueNameOf(valueName);
    const DWORD error = modifyHive(ref.file, ref.hive, [&](Node &hive, bool &changed) {
        Node *node = findPath(hive, ref.path);
        if (!node)
            return ERROR_KEY_DELETED;
        // Names are unique within a key, so the first match is the only one. The loop is left
        // right after erase(), which makes the iterator invalid.
        for (auto it = node->values.begin(); it != node->values.end(); ++it) {
            if (sameName(it->name, name)) {
                node->values.erase(it);
                changed = true;
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
    return error ? fail(error) : ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key)
{
    // Closing a root succeeds and changes nothing; the static objects must not reach delete.
    if (key == &g_machineRoot || key == &g_userRoot)
        return ERROR_SUCCESS;
    {
        std::lock_guard<std::mutex> lock(g_handleMutex);
        // erase() reports 0 for an unknown or already closed handle, so a second close is an error
        // and does not delete the object twice.
        if (!key || g_handles.erase(key) == 0)
            return fail(ERROR_INVALID_HANDLE);
    }
    // Once out of the set, no call can find the object any more, and calls already running work on
    // their own KeyRef copy.
    delete key;
    return ERROR_SUCCESS;
}

namespace testing {
// The two roots are not counted, so 0 means every opened key has been closed.
size_t openRegistryKeyCount()
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    return g_handles.size();
}
} // namespace testing

namespace detail {

std::u16string machineGuidFromRegistry()
{
    const QString path = hiveFile(HiveKind::Machine);
    Node hive;
    if (readHive(path, HiveKind::Machine, hive) == ERROR_SUCCESS) {
        if (Node *node = findPath(hive, cryptographyPath())) {
            if (const Value *value = node->findValue(machineGuidName())) {
                std::u16string text;
                // Stops at the first NUL; an odd byte at the end is ignored.
                for (int i = 0; i + 1 < value->data.size(); i += 2) {
                    const char16_t unit
                        = static_cast<char16_t>(static_cast<uchar>(value->data[i])
                                                | (static_cast<uchar>(value->data[i + 1]) << 8));
                    if (unit == 0)
                        break;
                    text += unit;
                }
                // A value of another type or without text is passed over, and the derived GUID is
                // returned in its place.
                if (value->type == REG_SZ && !text.empty())
                    return text;
            }
        }
    }
    // Writes the GUID when the value does not exist; one of another type is left alone. The result
    // is not looked at, so the caller gets the derived GUID even if the hive cannot be written.
    modifyHive(path, HiveKind::Machine, [](Node &root, bool &changed) {
        // modifyHive may already have seeded a new hive. The second seeding then returns false,
        // and keeping the earlier changed makes sure the hive is still saved.
        changed = seedMachineGuid(root) || changed;
        return ERROR_SUCCESS;
    });
    return derivedMachineGuid();
}

} // namespace detail
} // namespace kdwin
