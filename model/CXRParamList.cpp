#include "CXRParamList.h"

#include "CXRNumericList.h"
#include "CXRStringList.h"
#include "CXRStringNCList.h"
#include "CXRURList.h"
#include "XRRecord.h"

#include <algorithm>

using kdwin::HRESULT;

CXRParamList::CXRParamList(const std::u16string &name, uint32_t options, uint32_t type)
    : Options(options), Type(type), Name(name), listClass(type)
{
}

std::unique_ptr<CXRParamList> CXRParamList::create(uint32_t type)
{
    switch (type) {
    case NumericType:
        return std::make_unique<CXRNumericList>();
    case StringType:
        return std::make_unique<CXRStringList>();
    case StringNCType:
        return std::make_unique<CXRStringNCList>();
    case URLType:
        return std::make_unique<CXRURList>();
    default:
        return nullptr;
    }
}

int32_t CXRParamList::compareValues(const CXRParam &a, const CXRParam &b, TextCompare cmp)
{
    if (a.isRange() && b.isRange())
        return cmp(a.Start, b.Start);
    if (a.isRange()) {
        if (cmp(b.Start, a.Start) >= 0 && cmp(b.Start, a.End) <= 0)
            return 0;
        return cmp(a.End, b.Start) < 0 ? -1 : 1;
    }
    if (b.isRange()) {
        if (cmp(a.Start, b.Start) >= 0 && cmp(a.Start, b.End) <= 0)
            return 0;
        return cmp(a.Start, b.Start) < 0 ? -1 : 1;
    }
    return cmp(a.Start, b.Start);
}

void CXRParamList::addParam(const CXRParam &param)
{
    CXRParam copy(param);
    copy.owner = this;
    // Before the first parameter the new one compares below, so equals keep
    // the order they came in. Until a value list holds a range its comparison
    // is a strict weak ordering and the list stays sorted, so that place is
    // the upper bound and can be searched for. A range can equal values that
    // do not equal each other; from then on only a walk from the front finds
    // the place the rule gives.
    if (copy.isRange() && listClass != URLType)
        holdsRanges = true;
    auto below = [](const CXRParam &a, const CXRParam &b) { return a < b; };
    std::vector<CXRParam>::iterator at;
    if (!holdsRanges) {
        at = std::upper_bound(params.begin(), params.end(), copy, below);
    } else {
        at = params.begin();
        while (at != params.end() && !below(copy, *at))
            ++at;
    }
    params.insert(at, std::move(copy));
}

HRESULT CXRParamList::Export(CUBuffer &target)
{
    if (!target.AppendValue<uint32_t>(Magic) || !target.AppendValue<uint32_t>(Options)
        || !target.AppendValue<uint32_t>(Type) || !target.AppendText(Name)
        || !target.AppendValue<uint32_t>(static_cast<uint32_t>(params.size())))
        return XRRecord::writeFailure();
    for (CXRParam &param : params) {
        const HRESULT hr = param.Export(target);
        if (hr < 0)
            return hr;
    }
    return 0;
}

HRESULT CXRParamList::ImportUnsafe(CUBuffer &source)
{
    if (source.GetSize() < 4)
        return XRRecord::InsufficientBuffer;
    const uint32_t magic = XRRecord::readU32(source);
    if (magic != Magic && magic != MagicWithoutName)
        return XRRecord::BadFormat;
    Options = XRRecord::readU32(source);
    Type = XRRecord::readU32(source);
    if (magic == Magic)
        Name = XRRecord::readText(source);
    const uint32_t count = XRRecord::readU32(source);
    params.clear();
    holdsRanges = false;
    // Each round consumes at least the 4 magic bytes or ends with a fault, so
    // the count cannot make the loop outlast the record.
    for (uint32_t i = 0; i < count; ++i) {
        CXRParam param;
        param.owner = this;
        if (param.ImportUnsafe(source) >= 0)
            addParam(param);
    }
    return 0;
}

HRESULT CXRParamList::Import(CUBuffer &source)
{
    return XRRecord::guarded([&] { return ImportUnsafe(source); });
}
