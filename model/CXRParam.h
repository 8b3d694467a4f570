// One parameter of a parameter list: a value, or a range of values from
// Start to End, with a label and two flags.
#pragma once

#include "IXRSerialize.h"

#include <string>

class CXRParamList;

class CXRParam : public IXRSerialize
{
public:
    static constexpr uint32_t Magic = 0x129E9120;
    // flags
    static constexpr uint32_t Disable = 0x1;
    static constexpr uint32_t Range = 0x2;

    CXRParam() = default;
    CXRParam(const CXRParam &other);
    CXRParam &operator=(const CXRParam &other);
    CXRParam(CXRParam &&) noexcept = default;
    CXRParam &operator=(CXRParam &&) noexcept = default;
    ~CXRParam() override = default;

    kdwin::HRESULT Export(CUBuffer &target) override;
    kdwin::HRESULT Import(CUBuffer &source) override;
    kdwin::HRESULT ImportUnsafe(CUBuffer &source);
    virtual void assign(const CXRParam &other);

    // Ordered by the owning list's comparison; a parameter without a list
    // compares its Start texts without regard to case.
    bool operator<(const CXRParam &other) const;

    bool isRange() const { return (flags & Range) != 0; }

    std::u16string Name;
    std::u16string Start;
    std::u16string End;
    uint32_t flags = 0;
    CXRParamList *owner = nullptr;
};
