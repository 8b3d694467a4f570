/*
 * Holds one user's settings and a multimap of restrictions keyed by period, and writes or reads
 * them as one nested record. Restrictions are found either by the const getRestriction, which
 * scans the map directly, or by a walk: findFirstRestriction opens it, findNextRestriction
 * advances it and findClose ends it. Walks hold iterators into the map, so the map is emptied
 * through clearRestrictions, which also moves the open walks to the end.
 */
#include "CXRProfile.h"

#include "KDLogLine.h"
#include "KdPlatform.h"
#include "XRRecord.h"

#include <algorithm>
#include <tuple>

using kdwin::HRESULT;

// State of one open walk. The position is the next entry to test, not the one last returned.
// Adding a restriction leaves both iterators valid, because a multimap does not move its nodes.
struct CXRProfile::RestrictionEnum
{
    bool hasFilter = false;
    // A copy: the caller's resource id need not outlive the walk.
    std::unique_ptr<CXRResID> resource;
    std::multimap<int32_t, CXRRestriction>::iterator position;
    std::multimap<int32_t, CXRRestriction>::iterator end;
};

CXRProfile::CXRProfile() : Planning(0) {}

// Open walks are not copied: their iterators belong to the other profile's map, so the copy starts
// with none.
CXRProfile::CXRProfile(const CXRProfile &other)
    : IXRSerialize(other)
    , Name(other.Name)
    , Planning(other.Planning)
    , Options(other.Options)
    , Property1(other.Property1)
    , SafeSearch(other.SafeSearch)
    , restrictions(other.restrictions)
{
}

CXRProfile &CXRProfile::operator=(const CXRProfile &other)
{
    if (this != &other) {
        // Clearing first sends this profile's open walks to the end; the map assignment below
        // would otherwise free the nodes they still point at.
        clearRestrictions();
        Name = other.Name;
        Planning = other.Planning;
        Options = other.Options;
        Property1 = other.Property1;
        SafeSearch = other.SafeSearch;
        restrictions = other.restrictions;
    }
    return *this;
}

CXRProfile::~CXRProfile() = default;

void CXRProfile::clearRestrictions()
{
    restrictions.clear();
    // Open walks now point at nothing: they end at their next step.
    openEnums.forEach(
        [&](RestrictionEnum &walk) { walk.position = walk.end = restrictions.end(); });
}

HRESULT CXRProfile::Export(CUBuffer &target)
{
    KDLogLine::trace() << "CXRProfile::Export"
                       << " IN";
    if (!target.AppendValue<uint32_t>(Magic) || !target.AppendText(Name))
        return XRRecord::writeFailure();
    HRESULT hr = Planning.Export(target);
    if (hr < 0)
        return hr;
    if (!target.AppendValue<uint32_t>(static_cast<uint32_t>(restrictions.size())))
        return XRRecord::writeFailure();
    // Entries go out by ascending period, and those of one period in the order they were added.
    // ImportUnsafe emplaces them in that order, which puts equal keys after one another, so the
    // sequence survives a round trip.
    for (auto &entry : restrictions) {
        if (!target.AppendValue<int32_t>(entry.first))
            return XRRecord::writeFailure();
        if ((hr = entry.second.Export(target)) < 0)
            return hr;
    }
    if (!target.AppendValue<uint32_t>(Options) || !target.AppendValue<uint32_t>(Property1)
        || !target.AppendValue<int32_t>(SafeSearch))
        return XRRecord::writeFailure();
    return 0;
}

HRESULT CXRProfile::ImportUnsafe(CUBuffer &source)
{
    KDLogLine::trace() << "CXRProfile::ImportUnsafe"
                       << " IN";
    // The magic is checked before any member changes, so a record of another kind leaves the
    // profile as it was.
    if (XRRecord::readU32(source) != Magic)
        return XRRecord::BadArguments;
    Name = XRRecord::readText(source);
    clearRestrictions();
    // A nested record that answers with a code (a wrong magic) does not stop
    // the read; one cut short does.
    Planning.ImportUnsafe(source);
    const uint32_t count = XRRecord::readU32(source);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t period = XRRecord::readI32(source);
        CXRRestriction restriction;
        restriction.ImportUnsafe(source);
        restrictions.emplace(period, std::move(restriction));
    }
    Options = XRRecord::readU32(source);
    Property1 = XRRecord::readU32(source);
    SafeSearch = XRRecord::readI32(source);
    return 0;
}

HRESULT CXRProfile::Import(CUBuffer &source)
{
    return XRRecord::guarded([&] { return ImportUnsafe(source); });
}

CXRRestriction *CXRProfile::addRestriction(int32_t period, const CXRRestriction &restriction)
{
    // The pointer leads into a map node and stays valid while other restrictions are added, until
    // the restrictions are cleared or the profile is destroyed.
    return &restrictions.emplace(period, restriction)->second;
}

// Looks the resource up with a filtered walk and stops at the first match. The period serves as
// the key as it stands: with AnyPeriod the search covers all periods, but a restriction created
// then is filed under 3.
CXRRestriction *CXRProfile::getRestriction(const CXRResID &resource, int32_t period, bool create)
{
    CXRRestrictionFilter filter;
    filter.period = period;
    filter.resource = &resource;
    CXRRestriction *found = nullptr;
    CXRRestriction *candidate = nullptr;
    if (RestrictionFindHandle handle = findFirstRestriction(&candidate, &filter)) {
        do {
            // A nil resource id makes the walk yield every restriction of the period, so the id is
            // compared again here; otherwise a nil request would return whichever restriction came
            // first.
            if (candidate->sameResource(resource))
                found = candidate;
        } while (!found && findNextRestriction(handle, &candidate));
        findClose(handle);
    }
    if (!found && create)
        found = addRestriction(period, CXRRestriction(resource));
    return found;
}

// Scans the map itself, since a walk would have to change openEnums, which a const method cannot
// do. With AnyPeriod the lowest period that holds the resource wins.
const CXRRestriction *CXRProfile::getRestriction(const CXRResID &resource, int32_t period) const
{
    auto from = restrictions.begin();
    auto to = restrictions.end();
    if (period != AnyPeriod)
        std::tie(from, to) = restrictions.equal_range(period);
    for (; from != to; ++from) {
        if (from->second.sameResource(resource))
            return &from->second;
    }
    return nullptr;
}

// Sets the bounds of the walk and hands it to openEnums together with its first step, so the first
// match is already in the output when a handle comes back.
CXRProfile::RestrictionFindHandle
CXRProfile::findFirstRestriction(CXRRestriction **restriction, const CXRRestrictionFilter *filter)
{
    if (restriction)
        *restriction = nullptr;
    if (restrictions.empty())
        return nullptr;
    auto walk = std::make_unique<RestrictionEnum>();
    walk->position = restrictions.begin();
    walk->end = restrictions.end();
    if (filter) {
        walk->hasFilter = true;
        if (filter->resource)
            walk->resource = std::make_unique<CXRResID>(*filter->resource);
        if (filter->period != AnyPeriod) {
            // The period is settled here by the bounds alone. With entries under 0, 1, 1 and 2, a
            // filter for period 1 walks just the two in the middle; a period without entries gives
            // an empty range.
            const auto range = restrictions.equal_range(filter->period);
            walk->position = range.first;
            walk->end = range.second;
        }
    }
    return openEnums.start(std::move(walk), [&](RestrictionEnum *handle) {
        return findNextRestriction(handle, restriction);
    });
}

bool CXRProfile::findNextRestriction(RestrictionFindHandle handle, CXRRestriction **restriction)
{
    if (restriction)
        *restriction = nullptr;
    // The handle is looked up before it is dereferenced, so one that openEnums does not know ends
    // the call with false.
    if (!openEnums.find(handle))
        return false;
    auto matches = [&](const CXRRestriction &candidate) {
        if (!handle->hasFilter || !handle->resource || handle->resource->isNil())
            return true;
        return candidate.sameResource(*handle->resource);
    };
    while (handle->position != handle->end && !matches(handle->position->second))
        ++handle->position;
    if (handle->position == handle->end)
        return false;
    if (restriction)
        *restriction = &handle->position->second;
    // Moves past the match now, so that the next call does not return the same restriction again.
    ++handle->position;
    return true;
}

bool CXRProfile::findClose(RestrictionFindHandle handle)
{
    return openEnums.close(handle);
}
