/*
 * Identifies a resource by GUID and number, and compares and serialises that pair. exportGuidAndId
 * and importGuidAndId handle the bare 20 bytes (4 + 2 + 2 + 8 + 4), while Export and ImportUnsafe
 * put the magic in front. CXRRestriction calls the bare reader after testing the magic itself.
 */
#include "CXRResID.h"

#include "XRRecord.h"

using kdwin::HRESULT;

CXRResID::CXRResID(const kdwin::GUID &guid, int32_t id) : CUGuid(guid), ID(id) {}

CXRResID::CXRResID(const std::u16string &guidText, int32_t id) : ID(id)
{
    fromString(guidText);
}

bool CXRResID::sameResource(const CXRResID &other) const
{
    return sameGuid(other) && ID == other.ID;
}

bool CXRResID::exportGuidAndId(CUBuffer &target) const
{
    bool ok = target.AppendValue<uint32_t>(Data1) && target.AppendValue<uint16_t>(Data2)
              && target.AppendValue<uint16_t>(Data3);
    for (int i = 0; ok && i < 8; ++i)
        ok = target.AppendValue<uint8_t>(Data4[i]);
    return ok && target.AppendValue<int32_t>(ID);
}

void CXRResID::importGuidAndId(CUBuffer &source)
{
    // Everything is read into locals first, so a record cut short halfway leaves the present GUID
    // and ID whole.
    kdwin::GUID guid;
    guid.Data1 = XRRecord::readU32(source);
    guid.Data2 = XRRecord::readU16(source);
    guid.Data3 = XRRecord::readU16(source);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = XRRecord::readU8(source);
    const int32_t id = XRRecord::readI32(source);
    static_cast<kdwin::GUID &>(*this) = guid;
    ID = id;
}

HRESULT CXRResID::Export(CUBuffer &target)
{
    if (!target.AppendValue<uint32_t>(Magic) || !exportGuidAndId(target))
        return XRRecord::writeFailure();
    return 0;
}

HRESULT CXRResID::ImportUnsafe(CUBuffer &source)
{
    if (XRRecord::readU32(source) != Magic)
        return XRRecord::BadArguments;
    importGuidAndId(source);
    return 0;
}

HRESULT CXRResID::Import(CUBuffer &source)
{
    return XRRecord::guarded([&] { return ImportUnsafe(source); });
}
