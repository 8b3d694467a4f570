/*
 * Keeps a week of planning atoms with seven daily quotas, and turns both into a record and back.
 * The record holds the magic, the atom buffer, three one-byte fields, two 32-bit numbers and then
 * the quotas. Export and ImportUnsafe must go through these in the same order. Import runs
 * ImportUnsafe under XRRecord::guarded, which answers for a record cut short.
 */
#include "CXRPlanning.h"

#include "XRRecord.h"

using kdwin::HRESULT;

// 10080 / 30 gives 336 atoms, and at 2 bits each they fill 84 bytes. Each quota starts at 1440
// minutes, a whole day.
CXRPlanning::CXRPlanning(uint8_t value) : CUPlanning(10080, 30, value, 2), quotas(7, 1440) {}

CXRPlanning::CXRPlanning(const CXRPlanning &other)
    : CUPlanning(other), IXRSerialize(other), quotas(other.quotas)
{
}

CXRPlanning &CXRPlanning::operator=(const CXRPlanning &other)
{
    if (this != &other) {
        CUPlanning::operator=(other);
        quotas = other.quotas;
    }
    return *this;
}

int32_t CXRPlanning::getQuota(int day) const
{
    return day >= 0 && day < 7 ? quotas[day] : 0;
}

void CXRPlanning::setQuota(int day, int32_t minutes)
{
    // A day outside 0 to 6 is ignored without an error, matching the 0 that getQuota gives for it.
    if (day >= 0 && day < 7)
        quotas[day] = minutes;
}

HRESULT CXRPlanning::Export(CUBuffer &target)
{
    if (!target.AppendValue<uint32_t>(Magic))
        return XRRecord::writeFailure();
    // The qualified name picks the base class's writer; a plain Export call would come back to
    // this method.
    const HRESULT hr = CUBuffer::Export(target);
    if (hr < 0)
        return hr;
    bool ok = target.AppendValue<uint8_t>(bits) && target.AppendValue<uint8_t>(uniform)
              && target.AppendValue<uint8_t>(minutesPerAtom)
              && target.AppendValue<int32_t>(static_cast<int32_t>(minutes))
              && target.AppendValue<int32_t>(static_cast<int32_t>(count));
    for (int day = 0; ok && day < 7; ++day)
        ok = target.AppendValue<int32_t>(quotas[day]);
    return ok ? 0 : XRRecord::writeFailure();
}

HRESULT CXRPlanning::ImportUnsafe(CUBuffer &source)
{
    if (XRRecord::readU32(source) != Magic)
        return XRRecord::BadArguments;
    const HRESULT hr = XRRecord::readBlob(source, *this);
    if (hr < 0)
        return hr;
    // A stored width outside 1..7 is taken as the constructor takes it.
    bits = clampBits(XRRecord::readU8(source));
    uniform = XRRecord::readU8(source);
    minutesPerAtom = XRRecord::readU8(source);
    minutes = static_cast<uint32_t>(XRRecord::readI32(source));
    count = static_cast<uint32_t>(XRRecord::readI32(source));
    for (int day = 0; day < 7; ++day)
        quotas[day] = XRRecord::readI32(source);
    return 0;
}

HRESULT CXRPlanning::Import(CUBuffer &source)
{
    return XRRecord::guarded([&] { return ImportUnsafe(source); });
}
