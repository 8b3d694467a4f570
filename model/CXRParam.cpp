/*
 * Copies, orders and serializes one list parameter. Its order depends on the list that owner
 * points to, so that list must outlive any comparison. The owner is not part of the record, and an
 * import leaves it as it was.
 */
#include "CXRParam.h"

#include "CXRParamList.h"
#include "KdStringCompare.h"
#include "XRRecord.h"

using kdwin::HRESULT;

CXRParam::CXRParam(const CXRParam &other) : IXRSerialize(other)
{
    CXRParam::assign(other);
}

CXRParam &CXRParam::operator=(const CXRParam &other)
{
    if (this != &other)
        assign(other);
    return *this;
}

void CXRParam::assign(const CXRParam &other)
{
    Name = other.Name;
    Start = other.Start;
    End = other.End;
    flags = other.flags;
    // The copy keeps comparing by the source's list until a list that takes it in sets its own
    // pointer.
    owner = other.owner;
}

bool CXRParam::operator<(const CXRParam &other) const
{
    if (owner)
        return owner->compareParams(*this, other) < 0;
    return kdwin::_wcsicmp(Start, other.Start) < 0;
}

HRESULT CXRParam::Export(CUBuffer &target)
{
    if (!target.AppendValue<uint32_t>(Magic) || !target.AppendValue<uint32_t>(flags)
        || !target.AppendText(Name) || !target.AppendText(Start) || !target.AppendText(End))
        return XRRecord::writeFailure();
    return 0;
}

HRESULT CXRParam::ImportUnsafe(CUBuffer &source)
{
    if (XRRecord::readU32(source) != Magic)
        return XRRecord::BadFormat;
    // Fields are filled as they are read, so a fault partway leaves the earlier ones already
    // replaced.
    flags = XRRecord::readU32(source);
    Name = XRRecord::readText(source);
    Start = XRRecord::readText(source);
    End = XRRecord::readText(source);
    return 0;
}

HRESULT CXRParam::Import(CUBuffer &source)
{
    return XRRecord::guarded([&] { return ImportUnsafe(source); });
}
