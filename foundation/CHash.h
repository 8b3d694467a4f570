// A CryptoAPI hash object on a provider context of its own. One object serves
// one value: once the value was read the hash takes no more data, so callers
// Create again before each value.
#pragma once

#include "CUBuffer.h"
#include "CUCryptProv.h"

class CHash : public CUCryptProv
{
public:
    CHash();
    ~CHash() override;

    // 0 only closes. Otherwise the object ends with one PROV_RSA_AES context
    // (the one that offers SHA-256) and a hash of that algorithm.
    kdwin::HRESULT Create(kdwin::ALG_ID algorithm);
    // Drops the hash and the context, then acquires a context of that type.
    kdwin::HRESULT AcquireProvider(int provType);
    // The hash value of data followed by secondData (a salt); a null buffer
    // counts as empty.
    kdwin::HRESULT Buffer(const CUBuffer *data, CUBuffer &out,
                          const CUBuffer *secondData = nullptr);
    // 0 when there is no hash.
    kdwin::ALG_ID GetAlgId() const;
    void Close();

    kdwin::HCRYPTHASH GetHash() const { return hHash; }

protected:
    kdwin::HCRYPTHASH hHash = 0;

private:
    void destroyHash();
};
