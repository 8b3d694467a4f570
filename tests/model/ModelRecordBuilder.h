// Builds the service's binary records of a user and its profile (the payload
// of reply 210) from plain values, byte by byte from the record layouts and
// without the model's classes, so that tests can pin the readers against
// bytes the readers did not write, and the service simulator can serve
// profiles of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ModelRecordBuilder {

// Resource GUID of the restrictions the data manager reads: ID 1 the normal
// categories, 3 the categories a profile may not change, 4 the personal
// site lists.
constexpr const char16_t *FilterGuid = u"d30cc34f-835b-455f-ac1b-63e7ca25bcd6";

// Little-endian byte sink.
class Bytes
{
public:
    Bytes &u8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes &u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Bytes &u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    Bytes &i32(int32_t v) { return u32(uint32_t(v)); }
    // UTF-16LE units and one 0 unit.
    Bytes &text(const std::u16string &t)
    {
        for (char16_t c : t)
            u16(c);
        return u16(0);
    }
    Bytes &raw(const std::vector<uint8_t> &bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes &blob(const std::vector<uint8_t> &bytes)
    {
        return u32(0x71D2BF4B).u32(uint32_t(bytes.size())).raw(bytes);
    }
    // The 36-character GUID text as Data1, Data2, Data3 (little-endian) and
    // the 8 bytes of Data4.
    Bytes &guid(const std::u16string &t)
    {
        auto hex = [&](size_t from, size_t digits) {
            uint32_t v = 0;
            for (size_t k = 0; k < digits; ++k) {
                const char16_t c = t.at(from + k);
                v = v * 16 + uint32_t(c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
            }
            return v;
        };
        u32(hex(0, 8)).u16(uint16_t(hex(9, 4))).u16(uint16_t(hex(14, 4)));
        for (size_t k = 0; k < 8; ++k)
            u8(uint8_t(hex(k < 2 ? 19 + 2 * k : 24 + 2 * (k - 2), 2)));
        return *this;
    }
    std::vector<uint8_t> data;
};

struct ParamValues
{
    std::u16string start{};
    std::u16string end{};
    uint32_t flags = 0; // 0x1 disabled, 0x2 range
    std::u16string name{};
};

struct ListValues
{
    uint32_t type = 5;    // 1 numeric, 2 string, 3 string without case, 5 site addresses
    uint32_t options = 0; // 0x2 allow list, 0x8 read-only, 0x10 hidden
    std::u16string name;
    std::vector<ParamValues> params;
    bool withoutName = false; // the older record form (magic 0xDD75E24F)
};

// The week planning as the service stores it: 336 atoms of 30 minutes and
// 2 bits, either one value for the week or one per atom.
struct PlanningValues
{
    uint8_t uniform = 0;        // 255: per atom
    std::vector<uint8_t> atoms; // per atom: 336 values 0..3, Sunday 00:00 first
    std::array<int32_t, 7> quotas{1440, 1440, 1440, 1440,
                                  1440, 1440, 1440}; // minutes, Sunday first

    // The interface's planning table: one byte per half hour, 1 allowed.
    static PlanningValues fromTable(const std::vector<uint8_t> &table)
    {
        PlanningValues p;
        p.uniform = 255;
        for (uint8_t v : table)
            p.atoms.push_back(v ? 1 : 0);
        p.atoms.resize(336, 0);
        return p;
    }
};

struct RestrictionValues
{
    std::u16string guid = FilterGuid;
    int32_t id = 0;
    uint32_t options = 0; // 0x1 disabled
    std::vector<ListValues> lists;
    std::optional<PlanningValues> planning;
};

struct ProfileValues
{
    std::u16string name;
    PlanningValues planning;
    // Written in this order; the service writes them by ascending period.
    std::vector<std::pair<int32_t, RestrictionValues>> restrictions;
    uint32_t options = 0;
    uint32_t property1 = 0;
    int32_t safeSearch = 0;
};

struct UserEntryValues
{
    std::u16string text1;
    std::u16string text2;
    int32_t value1 = 0;
    int32_t value2 = 0;
};

struct UserValues
{
    std::u16string name;
    std::u16string profile;
    int32_t rid = 0;
    uint32_t options = 0;
    std::vector<uint8_t> binInfo;
    int32_t value = 0;
    std::vector<UserEntryValues> entries;
    uint32_t userId = 0;
    std::u16string passwordHash = u"NULL";
    uint8_t passwordType = 2;
    uint32_t passwordSalt = 0;
};

inline void writeParam(Bytes &b, const ParamValues &p)
{
    b.u32(0x129E9120).u32(p.flags).text(p.name).text(p.start).text(p.end);
}

inline void writeList(Bytes &b, const ListValues &l)
{
    b.u32(l.withoutName ? 0xDD75E24F : 0xDD75E250).u32(l.options).u32(l.type);
    if (!l.withoutName)
        b.text(l.name);
    b.u32(uint32_t(l.params.size()));
    for (const ParamValues &p : l.params)
        writeParam(b, p);
}

inline void writePlanning(Bytes &b, const PlanningValues &p)
{
    b.u32(0x76B71A44);
    std::vector<uint8_t> storage;
    if (p.uniform == 255) {
        storage.assign(84, 0);
        for (size_t i = 0; i < p.atoms.size() && i < 336; ++i)
            storage[i / 4] |= uint8_t((p.atoms[i] & 3) << (2 * (i % 4)));
    }
    b.blob(storage).u8(2).u8(p.uniform).u8(30).i32(10080).i32(336);
    for (int32_t q : p.quotas)
        b.i32(q);
}

inline void writeRestriction(Bytes &b, const RestrictionValues &r)
{
    b.u32(0xCEC73075).u32(0xD3488445).guid(r.guid).i32(r.id);
    b.u32(r.options).u32(uint32_t(r.lists.size()));
    for (const ListValues &l : r.lists) {
        b.u32(l.type);
        writeList(b, l);
    }
    b.u32(r.planning ? 1 : 0);
    if (r.planning)
        writePlanning(b, *r.planning);
}

inline std::vector<uint8_t> profileRecord(const ProfileValues &p)
{
    Bytes b;
    b.u32(0x8A193E2C).text(p.name);
    writePlanning(b, p.planning);
    b.u32(uint32_t(p.restrictions.size()));
    for (const auto &entry : p.restrictions) {
        b.i32(entry.first);
        writeRestriction(b, entry.second);
    }
    b.u32(p.options).u32(p.property1).i32(p.safeSearch);
    return b.data;
}

inline std::vector<uint8_t> userRecord(const UserValues &u)
{
    Bytes b;
    b.u32(0x5A33D4FF).u32(u.options).i32(u.rid).text(u.name).text(u.profile);
    b.blob(u.binInfo).i32(u.value).u32(uint32_t(u.entries.size()));
    for (const UserEntryValues &e : u.entries)
        b.u32(0x4FC91EA4).i32(e.value1).i32(e.value2).text(e.text1).text(e.text2);
    b.u32(u.userId).text(u.passwordHash).u32(u.passwordType).u32(u.passwordSalt);
    return b.data;
}

// Payload of reply 210 after its header: the two record lengths, the user's
// record, the profile's record.
inline std::vector<uint8_t> userReplyPayload(const UserValues &u, const ProfileValues &p)
{
    const std::vector<uint8_t> user = userRecord(u);
    const std::vector<uint8_t> profile = profileRecord(p);
    Bytes b;
    b.u32(uint32_t(user.size())).u32(uint32_t(profile.size())).raw(user).raw(profile);
    return b.data;
}

// A category restriction (id 1 normal, 3 fixed): a block list and an allow
// list of decimal category ids.
inline RestrictionValues categoryRestriction(int32_t id, const std::vector<int> &blocked,
                                             const std::vector<int> &allowed)
{
    RestrictionValues r;
    r.id = id;
    ListValues block, allow;
    block.type = allow.type = 1;
    allow.options = 0x2;
    for (int c : blocked) {
        const std::string digits = std::to_string(c);
        block.params.push_back({std::u16string(digits.begin(), digits.end())});
    }
    for (int c : allowed) {
        const std::string digits = std::to_string(c);
        allow.params.push_back({std::u16string(digits.begin(), digits.end())});
    }
    r.lists = {block, allow};
    return r;
}

// The personal site lists (restriction id 4): a block list and an allow list
// of addresses.
inline RestrictionValues personalListRestriction(const std::vector<std::u16string> &blocked,
                                                 const std::vector<std::u16string> &allowed)
{
    RestrictionValues r;
    r.id = 4;
    ListValues block, allow;
    allow.options = 0x2;
    for (const auto &url : blocked)
        block.params.push_back({url});
    for (const auto &url : allowed)
        allow.params.push_back({url});
    r.lists = {block, allow};
    return r;
}

} // namespace ModelRecordBuilder
