// The serialisable week planning: 10080 minutes in 336 atoms of 30 minutes,
// 2 bits per atom, and the seven daily quotas in minutes (Sunday first).
#pragma once

#include "CUPlanning.h"
#include "IXRSerialize.h"

#include <vector>

class CXRPlanning : public CUPlanning, public IXRSerialize
{
public:
    static constexpr uint32_t Magic = 0x76B71A44;

    explicit CXRPlanning(uint8_t value);
    CXRPlanning(const CXRPlanning &other);
    CXRPlanning &operator=(const CXRPlanning &other);

    // Minutes of day 0 (Sunday) to 6 (Saturday); 0 for any other day.
    int32_t getQuota(int day) const;
    void setQuota(int day, int32_t minutes);

    kdwin::HRESULT Export(CUBuffer &target) override;
    kdwin::HRESULT Import(CUBuffer &source) override;
    // Import without the answer to a record cut short (see XRRecord.h).
    kdwin::HRESULT ImportUnsafe(CUBuffer &source);

private:
    std::vector<int32_t> quotas;
};
