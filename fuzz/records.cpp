// Configuration records as the readers receive them from the service. An
// input that starts with a record class's magic is read whole by that class
// (so saved records can be dropped into the corpus as they are); any other
// input's first byte picks the class and the rest is the record. A record
// read whole is written, read and written again, and both writings must be
// the same bytes (the same length where lists may be ordered otherwise, see
// Stable below). Plannings are walked over the week as the import road
// does, so a planning that costs minutes shows up as a time-out.
#include "FuzzSupport.h"

#include "CUBuffer.h"
#include "CXRHash.h"
#include "CXRParamList.h"
#include "CXRPlanning.h"
#include "CXRProfile.h"
#include "CXRRestriction.h"
#include "CXRUser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr uint32_t kWeekMinutes = 10080;

void walkWeek(const CUPlanning &planning)
{
    uint32_t minute = 0;
    while (minute < kWeekMinutes) {
        uint8_t value = 0;
        uint8_t next = 0;
        const uint32_t run = planning.getRunLength(minute, &value, &next);
        if (run == 0)
            return;
        minute = uint32_t(std::min<uint64_t>(uint64_t(minute) + run, kWeekMinutes));
    }
}

bool sameBytes(const CUBuffer &a, const CUBuffer &b)
{
    return a.GetSize() == b.GetSize()
           && (a.GetSize() == 0 || std::memcmp(a.GetData(), b.GetData(), a.GetSize()) == 0);
}

// How much a second writing must equal the first. A list that holds a range
// places its parameters by a comparison under which the order they come in
// matters, so reading a written list again may order it otherwise; records
// that can hold such lists keep their length only.
enum class Stable { Bytes, Length };

bool holdsRange(const CXRParamList &list)
{
    return std::any_of(list.begin(), list.end(), [](const CXRParam &p) { return p.isRange(); });
}

// Reads with `make()`'s object, then checks that writing is stable.
template<typename T>
void readRecord(const char *what, const std::function<std::unique_ptr<T>()> &make, CUBuffer &source,
                const std::function<Stable(const T &)> &stability,
                const std::function<void(const T &)> &use = nullptr)
{
    std::unique_ptr<T> record = make();
    if (!record || record->Import(source) < 0)
        return;
    const Stable stable = stability(*record);
    if (use)
        use(*record);
    CUBuffer first;
    if (record->Export(first) < 0)
        return;
    first.SetCursor(0);
    std::unique_ptr<T> again = make();
    CUBuffer second;
    const bool written = again->Import(first) >= 0 && again->Export(second) >= 0;
    const bool same
        = stable == Stable::Bytes ? sameBytes(first, second) : first.GetSize() == second.GetSize();
    if (!written || !same) {
        std::fprintf(stderr, "%s record written, read and written again differs\n", what);
        std::abort();
    }
}

template<typename T>
std::unique_ptr<T> plain()
{
    return std::make_unique<T>();
}

template<Stable S, typename T>
Stable always(const T &)
{
    return S;
}

void readProfile(CUBuffer &source)
{
    readRecord<CXRProfile>("profile", plain<CXRProfile>, source, always<Stable::Length, CXRProfile>,
                           [](const CXRProfile &profile) {
                               // The import road copies profiles and walks their planning.
                               const CXRProfile copy(profile);
                               walkWeek(copy.getPlanning());
                           });
}

void readUser(CUBuffer &source)
{
    readRecord<CXRUser>("user", plain<CXRUser>, source, always<Stable::Bytes, CXRUser>,
                        [](const CXRUser &user) { const CXRUser copy(user); });
}

void readRestriction(CUBuffer &source)
{
    readRecord<CXRRestriction>(
        "restriction", plain<CXRRestriction>, source, always<Stable::Length, CXRRestriction>,
        [](const CXRRestriction &restriction) { const CXRRestriction copy(restriction); });
}

void readPlanning(CUBuffer &source)
{
    readRecord<CXRPlanning>(
        "planning", [] { return std::make_unique<CXRPlanning>(0); }, source,
        always<Stable::Bytes, CXRPlanning>,
        [](const CXRPlanning &planning) { walkWeek(planning); });
}

void readHash(CUBuffer &source)
{
    readRecord<CXRHash>("hash", plain<CXRHash>, source, always<Stable::Bytes, CXRHash>);
}

void readParamList(CUBuffer &source, uint32_t type)
{
    readRecord<CXRParamList>(
        "parameter list", [type] { return CXRParamList::create(type); }, source,
        [](const CXRParamList &list) { return holdsRange(list) ? Stable::Length : Stable::Bytes; });
}

uint32_t u32At(const uint8_t *data, size_t size, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && offset + i < size; ++i)
        value |= uint32_t(data[offset + i]) << (8 * i);
    return value;
}

void readNumericList(CUBuffer &source)
{
    readParamList(source, CXRParamList::NumericType);
}
void readStringList(CUBuffer &source)
{
    readParamList(source, CXRParamList::StringType);
}
void readStringNCList(CUBuffer &source)
{
    readParamList(source, CXRParamList::StringNCType);
}
void readURLList(CUBuffer &source)
{
    readParamList(source, CXRParamList::URLType);
}

struct Family
{
    uint32_t magic;
    void (*read)(CUBuffer &source);
};

// In the order the selector byte picks them. The four list classes share
// their magic; a saved list names its class in its Type field.
const Family kFamilies[] = {
    {CXRProfile::Magic, readProfile},
    {CXRUser::Magic, readUser},
    {CXRRestriction::Magic, readRestriction},
    {CXRPlanning::Magic, readPlanning},
    {CXRHash::Magic, readHash},
    {CXRParamList::Magic, readNumericList},
    {CXRParamList::Magic, readStringList},
    {CXRParamList::Magic, readStringNCList},
    {CXRParamList::Magic, readURLList},
};
constexpr size_t kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

// A saved parameter list names its class in its Type field; an unknown
// number falls back to the text list.
uint32_t savedListType(const uint8_t *data, size_t size)
{
    const uint32_t type = u32At(data, size, 8);
    return CXRParamList::create(type) ? type : CXRParamList::StringType;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kdfuzz::init();
    if (size == 0)
        return 0;
    CUBuffer whole;
    if (!whole.Append(data, static_cast<uint32_t>(size)))
        return 0;
    const uint32_t magic = size >= 4 ? u32At(data, size, 0) : 0;
    if (magic == CXRParamList::Magic || magic == CXRParamList::MagicWithoutName) {
        readParamList(whole, savedListType(data, size));
        return 0;
    }
    for (const Family &family : kFamilies) {
        if (family.magic == magic) {
            family.read(whole);
            return 0;
        }
    }
    CUBuffer rest;
    if (rest.Append(data + 1, static_cast<uint32_t>(size - 1)))
        kFamilies[data[0] % kFamilyCount].read(rest);
    return 0;
}
