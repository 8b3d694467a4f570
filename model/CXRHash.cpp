/*
 * Writes and reads a digest record: magic, algorithm id, value, then salt, in the same order both
 * ways. The algorithm id comes from the hash object on export and creates a new one on import.
 */
#include "CXRHash.h"

#include "XRRecord.h"

using kdwin::HRESULT;

CXRHash::~CXRHash()
{
    value.Free();
    salt.Free();
}

HRESULT CXRHash::createHash(kdwin::ALG_ID algorithm)
{
    return Create(algorithm);
}

HRESULT CXRHash::Export(CUBuffer &target)
{
    if (!target.AppendValue<uint32_t>(Magic) || !target.AppendValue<uint32_t>(GetAlgId()))
        return XRRecord::writeFailure();
    HRESULT hr = value.Export(target);
    if (hr < 0)
        return hr;
    return salt.Export(target);
}

HRESULT CXRHash::ImportUnsafe(CUBuffer &source)
{
    uint32_t magic = 0;
    // A record too short for the magic gets the same answer as a wrong magic.
    if (source.ReadValue(magic) < 0 || magic != Magic)
        return XRRecord::BadFormat;
    // An algorithm the hash object does not know leaves it without one.
    Create(XRRecord::readU32(source));
    HRESULT hr = XRRecord::readBlob(source, value);
    if (hr < 0)
        return hr;
    return XRRecord::readBlob(source, salt);
}

HRESULT CXRHash::Import(CUBuffer &source)
{
    return XRRecord::guarded([&] { return ImportUnsafe(source); });
}
