// Identifies the resource a restriction concerns: a GUID and a number.
#pragma once

#include "CUGuid.h"
#include "IXRSerialize.h"

class CXRResID : public CUGuid, public IXRSerialize
{
public:
    static constexpr uint32_t Magic = 0xD3488445;

    CXRResID() = default;
    CXRResID(const kdwin::GUID &guid, int32_t id);
    // The data manager names its restrictions by the GUID's text form.
    CXRResID(const std::u16string &guidText, int32_t id);
    CXRResID(const CXRResID &) = default;
    CXRResID &operator=(const CXRResID &) = default;

    kdwin::HRESULT Export(CUBuffer &target) override;
    kdwin::HRESULT Import(CUBuffer &source) override;
    kdwin::HRESULT ImportUnsafe(CUBuffer &source);

    // Same GUID and same ID.
    bool sameResource(const CXRResID &other) const;

    int32_t ID = 0;

protected:
    bool exportGuidAndId(CUBuffer &target) const;
    void importGuidAndId(CUBuffer &source);
};
