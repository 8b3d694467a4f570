// The filtering configuration of one user: its name, its week planning with
// the daily quotas, its restrictions filed under period numbers, its options
// and its SafeSearch setting.
#pragma once

#include "CXRPlanning.h"
#include "CXRRestriction.h"
#include "IXRSerialize.h"
#include "XRFindHandles.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Filter of a restriction enumeration: `size` must hold Size; the period
// AnyPeriod and a null or nil resource id match every restriction.
struct CXRRestrictionFilter
{
    static constexpr uint32_t Size = 12;
    uint32_t size = Size;
    int32_t period = 3;
    const CXRResID *resource = nullptr;
};

class CXRProfile : public IXRSerialize
{
public:
    static constexpr uint32_t Magic = 0x8A193E2C;
    static constexpr int32_t AnyPeriod = 3;

    struct RestrictionEnum;
    using RestrictionFindHandle = RestrictionEnum *;

    CXRProfile();
    CXRProfile(const CXRProfile &other);
    CXRProfile &operator=(const CXRProfile &other);
    ~CXRProfile() override;

    kdwin::HRESULT Export(CUBuffer &target) override;
    kdwin::HRESULT Import(CUBuffer &source) override;
    kdwin::HRESULT ImportUnsafe(CUBuffer &source);

    // The stored restriction of that resource under the period; with create,
    // a new empty one is stored when there is none. Null otherwise.
    CXRRestriction *getRestriction(const CXRResID &resource, int32_t period, bool create);
    // The same look-up for a reader that creates nothing.
    const CXRRestriction *getRestriction(const CXRResID &resource, int32_t period) const;
    // Stores a copy after any restriction of the same period.
    CXRRestriction *addRestriction(int32_t period, const CXRRestriction &restriction);

    RestrictionFindHandle findFirstRestriction(CXRRestriction **restriction,
                                               const CXRRestrictionFilter *filter);
    bool findNextRestriction(RestrictionFindHandle handle, CXRRestriction **restriction);
    bool findClose(RestrictionFindHandle handle);

    int32_t getQuotaSunday() const { return Planning.getQuota(0); }
    int32_t getQuotaMonday() const { return Planning.getQuota(1); }
    int32_t getQuotaTuesday() const { return Planning.getQuota(2); }
    int32_t getQuotaWednesday() const { return Planning.getQuota(3); }
    int32_t getQuotaThursday() const { return Planning.getQuota(4); }
    int32_t getQuotaFriday() const { return Planning.getQuota(5); }
    int32_t getQuotaSaturday() const { return Planning.getQuota(6); }
    int32_t safeSearch() const { return SafeSearch; }
    CXRPlanning getPlanning() const { return Planning; }

    size_t restrictionCount() const { return restrictions.size(); }

    std::u16string Name;
    CXRPlanning Planning;
    uint32_t Options = 0;
    uint32_t Property1 = 0;
    int32_t SafeSearch = 0;

private:
    void clearRestrictions();

    std::multimap<int32_t, CXRRestriction> restrictions;
    XRFindHandles<RestrictionEnum> openEnums;
};
