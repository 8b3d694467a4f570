// A stored digest of the configuration: a hash object that also keeps a
// digest value and a salt, with the algorithm of its hash object.
#pragma once

#include "CHash.h"
#include "CUBuffer.h"
#include "IXRSerialize.h"

class CXRHash : public CHash, public IXRSerialize
{
public:
    static constexpr uint32_t Magic = 0x55A36D48;

    CXRHash() = default;
    ~CXRHash() override;

    // Creates the hash object of that algorithm; 0 only closes the current one.
    kdwin::HRESULT createHash(kdwin::ALG_ID algorithm);

    kdwin::HRESULT Export(CUBuffer &target) override;
    kdwin::HRESULT Import(CUBuffer &source) override;
    kdwin::HRESULT ImportUnsafe(CUBuffer &source);

    CUBuffer salt;
    CUBuffer value;
};
