/*
 * Builds the states a simulated service starts from, either the seed family made in code or one
 * read from JSON. Both ways create profiles with makeUser(), which fills in the defaults of a
 * level, and then override single fields. Reading is all or nothing: parseFixture() works on a
 * local state and hands it over only after the last check, so an error leaves the caller's state
 * as it was. The hashing functions here are shared with the model, which must hash a password
 * exactly as it was stored to be able to compare the two.
 */
#include "SimFixture.h"

#include "KDCodeTables.h"
#include "KDUserInfo.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kdsim {

namespace {

// Writes each unit low byte first by hand, so the bytes do not depend on the machine. "ab" becomes
// 61 00 62 00 00 00; the closing NUL is part of what gets hashed.
QByteArray textWithNul(const std::u16string &text)
{
    QByteArray data;
    data.reserve(int(text.size()) * 2 + 2);
    for (char16_t unit : text) {
        data.append(char(unit & 0xFF));
        data.append(char(unit >> 8));
    }
    data.append('\0');
    data.append('\0');
    return data;
}

std::u16string u16(const QString &text)
{
    return text.toStdU16String();
}

std::u16string latin(const QByteArray &text)
{
    return QString::fromLatin1(text).toStdU16String();
}

// The name is looked up from the id in the label table, so the tree only has to list ids. The
// profiles text is stored as given.
KDCategoryRecord category(int id, const char *profiles)
{
    KDCategoryRecord record;
    record.id = KD::CategoryID(id);
    record.name = QString::fromStdString(KD::categoryLabel(id)).toStdU16String();
    record.profiles = QString::fromLatin1(profiles).toStdU16String();
    return record;
}

// Gives the same profiles text to all the categories of the group; one that needs another text has
// to be added separately.
KDCategoryGroupRecord group(int id, std::initializer_list<int> ids, const char *profiles)
{
    KDCategoryGroupRecord record;
    record.id = KD::CategoryID(id);
    record.name = QString::fromStdString(KD::categoryLabel(id)).toStdU16String();
    for (int categoryId : ids)
        record.subCategories.push_back(category(categoryId, profiles));
    return record;
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// An absent key is fine and leaves the set alone, which keeps the defaults makeUser() put there.
// An empty array, on the other hand, empties the set. After a failure the set may be half filled,
// so the caller must drop the user.
bool readIdSet(const QJsonValue &value, std::set<int32_t> &out)
{
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return false;
    out.clear();
    for (const QJsonValue &item : value.toArray()) {
        // JSON has one number type, double. A number that is not whole passes this test, but
        // toInt() then turns it into 0.
        if (!item.isDouble())
            return false;
        out.insert(item.toInt());
    }
    return true;
}

// "history": {"id": 9, "times": [[day, minutes, night], ...],
//              "pages": [[day, outsideHours, blockedA, blockedB], ...]}
// Lists of any length and any day index, as a service might send them.
bool readHistory(const QJsonValue &value, std::optional<KDProfileHistory> &out)
{
    // Without a history the optional stays empty, and the model then answers with a made-up week.
    if (value.isUndefined())
        return true;
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    KDProfileHistory history;
    history.id = object.value("id").toInt(1);
    history.begin = int32_t(object.value("begin").toDouble(0));
    history.end = int32_t(object.value("end").toDouble(0));
    // Reads one row of exactly count values, taking true as 1 and false as 0: [3, 65, true] gives
    // 3, 65, 1. A row of another length, or one holding a text or null, is refused.
    auto numbers = [](const QJsonValue &row, int count, std::vector<int32_t> &fields) {
        const QJsonArray array = row.toArray();
        if (!row.isArray() || array.size() != count)
            return false;
        fields.clear();
        for (const QJsonValue &field : array) {
            if (!field.isDouble() && !field.isBool())
                return false;
            fields.push_back(field.isBool() ? int32_t(field.toBool()) : int32_t(field.toDouble()));
        }
        return true;
    };
    std::vector<int32_t> f;
    // A missing "times" or "pages" reads as an empty array and gives no rows, which is no error.
    for (const QJsonValue &row : object.value("times").toArray()) {
        if (!numbers(row, 3, f))
            return false;
        STBlockingTimes record;
        record.day = f[0];
        record.minutes = f[1];
        record.night = uint8_t(f[2] != 0);
        history.times.push_back(record);
    }
    for (const QJsonValue &row : object.value("pages").toArray()) {
        if (!numbers(row, 4, f))
            return false;
        STBlockingPages record;
        record.day = f[0];
        record.outsideHours = f[1];
        record.blocked[0] = f[2];
        record.blocked[1] = f[3];
        history.pages.push_back(record);
    }
    // Assigned only after all the rows have been read, so a bad row leaves no partial history
    // behind.
    out = history;
    return true;
}

// Fills the user in two steps: makeUser() sets the defaults for the level, then each key that is
// present replaces its own part. On false the user may be partly filled and must not be stored.
bool readUser(const QJsonObject &object, SimUser &user, QString *error)
{
    if (!object.value("id").isDouble() || !object.value("name").isString())
        return fail(error, "a user needs a numeric \"id\" and a \"name\"");
    const uint8_t level = uint8_t(object.value("level").toInt(0));
    user = makeUser(object.value("id").toInt(), u16(object.value("name").toString()), level,
                    uint16_t(object.value("flags").toInt(0)),
                    uint32_t(object.value("rid").toDouble(0)));
    const QString where = QString("user %1: ").arg(user.id);
    // Type and salt are read only along with a hash. Without one, the user keeps the empty
    // password of kind 3 that makeUser() set.
    if (object.contains("passwordHash")) {
        user.passwordHash = u16(object.value("passwordHash").toString());
        user.passwordType = uint8_t(object.value("passwordType").toInt(3));
        user.passwordSalt = uint32_t(object.value("passwordSalt").toDouble(0));
    }
    if (user.passwordType < 1 || user.passwordType > 3)
        return fail(error, where + "\"passwordType\" must be 1, 2 or 3");
    const QJsonValue personal = object.value("personal");
    if (personal.isObject()) {
        const QJsonObject sites = personal.toObject();
        // True or a number other than 0 is stored as 1 (allowed). Anything else, a text included,
        // is stored as 0 (blocked).
        for (auto it = sites.begin(); it != sites.end(); ++it)
            user.personal[u16(it.key())] = it.value().toBool() || it.value().toInt() != 0 ? 1 : 0;
    } else if (!personal.isUndefined()) {
        return fail(error, where + "\"personal\" must map addresses to true (allowed) or false");
    }
    if (!readIdSet(object.value("normalBlock"), user.normalBlock)
        || !readIdSet(object.value("normalAllow"), user.normalAllow)
        || !readIdSet(object.value("afnorBlock"), user.afnorBlock)
        || !readIdSet(object.value("afnorAllow"), user.afnorAllow))
        return fail(error, where + "category lists must be arrays of numbers");
    // An id may stand in only one of the two normal lists. If a fixture names it in both, allowed
    // wins: block {7, 9} and allow {9} leave {7} blocked.
    for (int32_t id : user.normalAllow)
        user.normalBlock.erase(id);
    const QJsonValue planning = object.value("planning");
    if (planning.isString()) {
        const QString table = planning.toString();
        // 336 is 7 days of 48 half-hours. The length is checked first because the loop below reads
        // all 336 places.
        if (table.size() != 336)
            return fail(error, where + "\"planning\" must hold 336 characters 0 or 1");
        // Only the character 0 gives 0; any other character counts as 1.
        for (int i = 0; i < 336; ++i)
            user.planning[size_t(i)] = table.at(i) == QLatin1Char('0') ? 0 : 1;
    } else if (!planning.isUndefined()) {
        return fail(error, where + "\"planning\" must be a text of 336 characters");
    }
    const QJsonValue quotas = object.value("quotaMinutes");
    if (quotas.isArray()) {
        const QJsonArray days = quotas.toArray();
        if (days.size() != 7)
            return fail(error, where + "\"quotaMinutes\" needs 7 values, Sunday first");
        // An entry that is not a whole number becomes 1440 minutes, a full day.
        for (int i = 0; i < 7; ++i)
            user.quotaMinutes[size_t(i)] = days.at(i).toInt(1440);
    } else if (!quotas.isUndefined()) {
        return fail(error, where + "\"quotaMinutes\" must be an array");
    }
    user.safeSearch = object.value("safeSearch").toInt(0);
    if (!readHistory(object.value("history"), user.history))
        return fail(error, where
                               + "\"history\" needs \"times\" rows [day, minutes, night] and "
                                 "\"pages\" rows [day, outsideHours, blockedA, blockedB]");
    return true;
}

} // namespace

// Kinds other than 1 and 2 fall to SHA-256. For kind 2 the salt goes after the text's NUL, lowest
// byte first: 0x04030201 appends 01 02 03 04. Changing the order of these bytes would make stored
// hashes stop matching.
std::u16string passwordHash(const std::u16string &password, uint8_t kind, uint32_t salt)
{
    QByteArray data = textWithNul(password);
    QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha256;
    if (kind == 1 || kind == 2)
        algorithm = QCryptographicHash::Sha1;
    if (kind == 2) {
        for (int i = 0; i < 4; ++i)
            data.append(char((salt >> (8 * i)) & 0xFF));
    }
    const std::u16string hash = latin(QCryptographicHash::hash(data, algorithm).toHex());
    // Overwrites this buffer's copy of the password once the hash has been taken.
    data.fill('\0');
    return hash;
}

// Hash, kind and salt must change together, since a later check hashes with the stored kind and
// salt. Kinds 1 and 3 do not use a salt, so 0 is stored for them.
void setPassword(SimUser &user, const std::u16string &password, uint8_t kind, uint32_t salt)
{
    user.passwordType = kind;
    user.passwordSalt = kind == 2 ? salt : 0;
    user.passwordHash = passwordHash(password, kind, salt);
}

// Hashes the same bytes twice: SHA-256 without the salt, written as hex, and SHA-1 with the salt
// at the end, written as base64. The salt is stored as base64 too, so that the second hash can be
// worked out again.
void setAnswer(SimConfig &config, const std::u16string &answer, const QByteArray &salt)
{
    QByteArray data = textWithNul(answer);
    config.answerHash256
        = latin(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    config.answerHash
        = latin(QCryptographicHash::hash(data + salt, QCryptographicHash::Sha1).toBase64());
    config.answerSalt = latin(salt.toBase64());
    data.fill('\0');
}

// The result replaces a user's whole afnorBlock set, both when a profile is made and when its
// level changes. Levels not listed get an empty set.
std::set<int32_t> levelBlockedGroups(uint8_t level)
{
    // As the levels' descriptions in the program's texts tell a parent.
    switch (level) {
    case 1: // every group
        return {100, 101, 102, 103, 104, 105, 106, 107, 111, 112, 113, 114};
    case 2: // social networks, chat, risky behaviour, sex, violence, malicious sites
    case 5: // the same, gambling (a risky behaviour) named too
        return {102, 103, 111, 112, 113, 114};
    case 3: // risky behaviour, sex, violence, malicious sites
        return {103, 111, 112, 113};
    case 4: // malicious sites
        return {112};
    default: // 6 chosen by the parent, 7 not filtered
        return {};
    }
}

// Only the fields set here depend on the arguments; planning, quotas and the other lists keep the
// defaults of SimUser. The password starts as the empty text under kind 3, so there is always a
// hash to compare with.
SimUser makeUser(int32_t id, const std::u16string &name, uint8_t level, uint16_t flags,
                 uint32_t rid)
{
    SimUser user;
    user.id = id;
    user.name = name;
    user.level = level;
    user.flags = flags;
    user.rid = rid;
    user.afnorBlock = levelBlockedGroups(level);
    setPassword(user, u"", 3);
    return user;
}

// The groups and their categories are kept in the order written here, and the category list reply
// sends them from this vector.
std::vector<KDCategoryGroupRecord> defaultCategoryTree()
{
    std::vector<KDCategoryGroupRecord> tree = {
        group(103, {2, 12, 18, 21, 23, 62, 65, 67, 73, 75, 77}, "18,0"),
        group(111, {13, 29, 33}, "18,0"),
        group(113, {46, 47, 78}, "18,0"),
        group(104, {1}, "13,18,0"),
        group(112, {3, 10, 31, 40, 42, 61, 71}, "18,0"),
        group(105, {0}, "13,18,0"),
        group(100, {27}, "13,18,0"),
        group(102, {7, 9, 70}, "13,18,0"),
        group(106, {48}, "9,13,18,0"),
        group(114, {39}, "9,13,18,0"),
        group(107, {37}, "6,9,13,18,0"),
        group(101, {4,  5,  6,  11, 14, 15, 16, 17, 19, 20, 22, 24, 26, 28,
                    30, 32, 34, 35, 36, 38, 41, 44, 45, 49, 50, 63, 64, 68},
              "6,9,13,18,0"),
    };
    // These four belong to group 101 but carry another profiles text. They are added through
    // tree.back(), so group 101 has to stay last in the list above.
    for (int id : {69, 72, 74, 76})
        tree.back().subCategories.push_back(category(id, "18,0"));
    return tree;
}

// The ids 1 to 6 are all taken here, which is why nextId is 7. Adding a profile to the seed means
// raising it as well.
SimState seedState()
{
    SimState state;
    SimUser parent = makeUser(1, u"Parent", 7, KDUserInfo::FlagParent);
    // Replaces the empty password from makeUser(). Kind 2 with a fixed salt gives the same hash in
    // each run.
    setPassword(parent, u"Parent1", 2, 0x04030201);
    SimUser tom = makeUser(6, u"Tom", 3, KDUserInfo::FlagBound, 1001);
    setPassword(tom, u"abcd", 3);
    tom.safeSearch = 1;
    SimUser lea = makeUser(5, u"Léa", 1, 0);
    lea.safeSearch = 1;
    // The list copies the users, so parent, tom and lea must be complete before this loop. Their
    // order here does not matter, because the map sorts by id.
    for (SimUser user :
         {parent, makeUser(2, u"Profil par défaut", 4, KDUserInfo::FlagDefault),
          makeUser(3, u"Hors ligne", 0, KDUserInfo::FlagOffline | KDUserInfo::FlagLogged),
          makeUser(4, u"Invité", 4, KDUserInfo::FlagSpecial), lea, tom})
        state.users[user.id] = user;
    state.config.question = u"Couleur préférée ?";
    setAnswer(state.config, u"bleu", QByteArray::fromHex("10203040"));
    state.config.email = u"parent@example.org";
    state.config.allowStatistic = 1;
    state.nextId = 7;
    state.categoryTree = defaultCategoryTree();
    return state;
}

// Only a text that is not JSON, a root that is no object, or a bad user makes this fail. In the
// config, tree and update parts, a missing or mistyped value falls back to a default instead.
bool parseFixture(const QByteArray &json, SimState &state, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (document.isNull())
        return fail(error, "not JSON: " + parseError.errorString());
    if (!document.isObject())
        return fail(error, "a fixture is a JSON object");
    const QJsonObject root = document.object();

    SimState read;
    read.categoryTree = defaultCategoryTree();
    for (const QJsonValue &value : root.value("users").toArray()) {
        SimUser user;
        if (!value.isObject())
            return fail(error, "every user must be an object");
        if (!readUser(value.toObject(), user, error))
            return false;
        // Ids must be above 0, since request handling uses 0 to mean the parent, and a repeated id
        // would silently replace the earlier user.
        if (read.users.count(user.id) || user.id <= 0)
            return fail(error, QString("user id %1 is not positive or not unique").arg(user.id));
        read.users[user.id] = user;
    }

    const QJsonObject config = root.value("config").toObject();
    read.config.question = u16(config.value("question").toString());
    read.config.answerHash = u16(config.value("answerHash").toString());
    read.config.answerHash256 = u16(config.value("answerHash256").toString());
    read.config.answerSalt = u16(config.value("answerSalt").toString());
    read.config.email = u16(config.value("email").toString());
    read.config.allowStatistic = uint8_t(config.value("allowStatistic").toInt(1));

    // The map is sorted by id, so its last key is the highest: users 2 and 9 give 10. A "nextId"
    // in the fixture overrides this, unless it is not a whole number.
    read.nextId = read.users.empty() ? 1 : read.users.rbegin()->first + 1;
    if (root.contains("nextId"))
        read.nextId = root.value("nextId").toInt(read.nextId);

    // A tree in the fixture replaces the default one as a whole; an empty array gives an empty
    // tree.
    if (root.contains("categoryTree")) {
        read.categoryTree.clear();
        for (const QJsonValue &value : root.value("categoryTree").toArray()) {
            const QJsonObject object = value.toObject();
            KDCategoryGroupRecord groupRecord;
            groupRecord.id = KD::CategoryID(object.value("id").toInt());
            groupRecord.name = u16(object.value("name").toString());
            for (const QJsonValue &item : object.value("categories").toArray()) {
                const QJsonObject c = item.toObject();
                KDCategoryRecord record;
                record.id = KD::CategoryID(c.value("id").toInt());
                record.name = u16(c.value("name").toString());
                record.profiles = u16(c.value("profiles").toString());
                groupRecord.subCategories.push_back(record);
            }
            read.categoryTree.push_back(groupRecord);
        }
    }

    const QJsonObject update = root.value("update").toObject();
    // Passing the current value as the default keeps what SimUpdate starts with when the key is
    // absent.
    read.update.checkResult = update.value("checkResult").toInt(read.update.checkResult);
    read.update.versionText = u16(update.value("version").toString());
    read.update.checkDelayMs = update.value("checkDelayMs").toInt(read.update.checkDelayMs);
    read.update.downloadAccept = update.value("downloadAccept").toBool(true);
    // Only the exact text "error" makes the download fail; an absent key or another text means it
    // finishes.
    read.update.downloadFinishes = update.value("downloadOutcome").toString("finish") != "error";
    read.update.setupFilePath = update.value("setupFilePath").toString();
    read.update.downloadDelayMs
        = update.value("downloadDelayMs").toInt(read.update.downloadDelayMs);

    state = read;
    return true;
}

// Adds the reading of the file to parseFixture(); a file that cannot be opened leaves the state
// unchanged.
bool loadFixtureFile(const QString &path, SimState &state, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, "cannot open " + path + ": " + file.errorString());
    return parseFixture(file.readAll(), state, error);
}

} // namespace kdsim
