/*
 * Translates a stored SimUser into the records the replies carry. userInfo() and userRecord()
 * describe the same account in two layouts, and profileRecord() builds its rules as a planning and
 * up to three restrictions made of parameter lists. The user's variant can bend the profile into
 * unusual but readable shapes, such as hidden lists placed first or an empty planning span.
 * Nothing here changes the user or keeps state.
 */
#include "SimRecords.h"

#include "CXRParam.h"
#include "CXRParamList.h"
#include "CXRPlanning.h"
#include "CXRRestriction.h"
#include "KDCodeTables.h"

#include <QString>

namespace kdsim {

namespace {

const char16_t RestrictionGuid[] = u"d30cc34f-835b-455f-ac1b-63e7ca25bcd6";
constexpr int32_t NormalCategories = 1;
constexpr int32_t LockedCategories = 3;
constexpr int32_t PersonalSites = 4;

std::u16string levelText(uint8_t level)
{
    return QString::fromStdString(KD::toString(KD::UserLevel(level))).toStdU16String();
}

// A planning whose span is empty: a reader that walks it by run lengths
// must still end.
class EmptySpanPlanning : public CXRPlanning
{
public:
    // The base class first builds an ordinary planning; then only the span is set to 0.
    EmptySpanPlanning() : CXRPlanning(1) { minutes = 0; }
};

// Takes one of three forms: the empty span if the variant asks for it, a single value if all
// half-hours agree, or else 336 separate values.
CXRPlanning planningRecord(const SimUser &user)
{
    CXRPlanning planning(1);
    if (user.variant.planningZeroMinutes) {
        // The assignment copies only the CXRPlanning part, which is enough because the zero span
        // lives there.
        planning = EmptySpanPlanning();
    } else {
        // Any value other than 0 counts as 1, here and below, so a table holding 1 and 2 is still
        // uniform.
        const uint8_t first = user.planning[0] != 0 ? 1 : 0;
        bool uniform = true;
        for (uint8_t value : user.planning)
            uniform = uniform && (value != 0 ? 1 : 0) == first;
        // A mixed table starts with NoValue and then gets each half-hour written singly.
        planning = CXRPlanning(uniform ? first : CUBitField::NoValue);
        if (!uniform) {
            for (uint32_t i = 0; i < 336; ++i)
                planning.setValues(i, user.planning[i] != 0 ? 1 : 0, 1);
        }
    }
    // Quotas come last because the assignments above replace the whole planning, quotas included.
    for (int day = 0; day < 7; ++day)
        planning.setQuota(day, user.quotaMinutes[size_t(day)]);
    return planning;
}

// Adds one list of a given role to a restriction, after a hidden twin if asked. A list is added
// even when there are no items, so the reader still finds it.
void addList(CXRRestriction &restriction, uint32_t type, uint32_t options,
             const std::vector<std::u16string> &items, bool hiddenFirst)
{
    if (hiddenFirst) {
        // Decoy: same role, but hidden, and it must be passed over.
        CXRParamList *decoy = restriction.addList(type);
        decoy->Options = options | CXRParamList::HIDDEN;
        CXRParam param;
        // The decoy's entry suits the list's type: a site for a URL list, a number for the others.
        param.Start = type == CXRParamList::URLType ? u"hidden.example.org" : u"99";
        decoy->addParam(param);
    }
    CXRParamList *list = restriction.addList(type);
    list->Options = options;
    for (const std::u16string &item : items) {
        CXRParam param;
        param.Start = item;
        list->addParam(param);
    }
}

// A set is sorted, so the ids come out in ascending order: {12, 2} gives "2", "12".
std::vector<std::u16string> idTexts(const std::set<int32_t> &ids)
{
    std::vector<std::u16string> texts;
    for (int32_t id : ids)
        texts.push_back(QString::number(id).toStdU16String());
    return texts;
}

} // namespace

KDUserInfo userInfo(const SimUser &user)
{
    KDUserInfo info;
    info.setName(user.name);
    info.level = KD::UserLevel(user.level);
    info.rid = user.rid;
    info.flags = user.flags;
    info.setPasswordHash(user.passwordHash);
    info.passwordType = user.passwordType;
    info.passwordSalt = user.passwordSalt;
    return info;
}

// Maps each stored flag to its option bit one by one, because the two sets of flags are separate.
// The offline and special flags have no counterpart here.
CXRUser userRecord(const SimUser &user)
{
    CXRUser record;
    record.Options = CXRUser::USER;
    if (user.flags & KDUserInfo::FlagBound)
        record.Options |= CXRUser::WINUSER;
    if (user.flags & KDUserInfo::FlagParent)
        record.Options |= CXRUser::ADMIN;
    if (user.flags & KDUserInfo::FlagLogged)
        record.Options |= CXRUser::LOGGED;
    if (user.flags & KDUserInfo::FlagDefault)
        record.Options |= CXRUser::DEFAULTUSER;
    if (user.flags & KDUserInfo::FlagDisabled)
        record.Options |= CXRUser::DISABLED;
    record.RID = int32_t(user.rid);
    record.Name = user.name;
    record.Profile = levelText(user.level);
    record.UserID = uint32_t(user.id);
    record.PasswordHash = user.passwordHash;
    record.PasswordType = user.passwordType;
    record.PasswordSalt = user.passwordSalt;
    return record;
}

// The order of the lists and restrictions is fixed here. The normal and personal restrictions hold
// a black list and then a white list.
CXRProfile profileRecord(const SimUser &user)
{
    const SimProfileVariant &v = user.variant;
    CXRProfile profile;
    profile.Name = levelText(user.level);
    profile.Planning = planningRecord(user);

    CXRRestriction normal(CXRResID(RestrictionGuid, NormalCategories));
    std::vector<std::u16string> blocked = idTexts(user.normalBlock);
    // These extra entries are texts already and go in after the ids without any check.
    blocked.insert(blocked.end(), v.extraNormalBlockStarts.begin(), v.extraNormalBlockStarts.end());
    addList(normal, CXRParamList::NumericType, CXRParamList::BLACKLIST, blocked,
            v.hiddenListsFirst);
    addList(normal, CXRParamList::NumericType, CXRParamList::WHITELIST, idTexts(user.normalAllow),
            v.hiddenListsFirst);
    profile.addRestriction(v.restrictionPeriod, normal);

    CXRRestriction locked(CXRResID(RestrictionGuid, LockedCategories));
    // Both locked lists are marked READONLY. The allowed one is told apart by WHITELIST, and the
    // blocked one carries no BLACKLIST bit.
    addList(locked, CXRParamList::NumericType, CXRParamList::READONLY, idTexts(user.afnorBlock),
            v.hiddenListsFirst);
    addList(locked, CXRParamList::NumericType, CXRParamList::READONLY | CXRParamList::WHITELIST,
            idTexts(user.afnorAllow), v.hiddenListsFirst);
    profile.addRestriction(v.restrictionPeriod, locked);

    // When omitted, the restriction is absent altogether, which differs from one that holds two
    // empty lists.
    if (!v.omitPersonalRestriction) {
        // Both lists begin with the variant's shared addresses, so each of those is blocked and
        // allowed at once. The user's own sites then go to one side only.
        std::vector<std::u16string> blockedSites(v.urlsInBothLists);
        std::vector<std::u16string> allowedSites(v.urlsInBothLists);
        for (const auto &entry : user.personal)
            (entry.second ? allowedSites : blockedSites).push_back(entry.first);
        CXRRestriction personal(CXRResID(RestrictionGuid, PersonalSites));
        addList(personal, CXRParamList::URLType, CXRParamList::BLACKLIST, blockedSites,
                v.hiddenListsFirst);
        addList(personal, CXRParamList::URLType, CXRParamList::WHITELIST, allowedSites,
                v.hiddenListsFirst);
        profile.addRestriction(v.restrictionPeriod, personal);
    }
    profile.Options = 0;
    profile.Property1 = 0;
    profile.SafeSearch = user.safeSearch;
    return profile;
}

// The figures depend only on the day index, so each call gives the same rows and only begin and
// end move with the time. Day 3 has 4 pages outside hours, 7 and 0 blocked, 105 minutes and the
// night mark.
KDProfileHistory madeUpWeek(int32_t id, qint64 now)
{
    KDProfileHistory history;
    history.id = id;
    history.begin = int32_t(now - 7 * 24 * 3600);
    history.end = int32_t(now);
    for (int32_t day = 0; day < 7; ++day) {
        STBlockingPages pages;
        pages.day = day;
        pages.outsideHours = (day * 3) % 5;
        pages.blocked[0] = 2 * day + 1;
        pages.blocked[1] = day % 3;
        history.pages.push_back(pages);
        STBlockingTimes times;
        times.day = day;
        times.minutes = 45 + 20 * day;
        times.night = day == 3 ? 1 : 0;
        history.times.push_back(times);
    }
    return history;
}

} // namespace kdsim
