// A typed, ordered list of parameters with options that say whether it
// allows or blocks what it holds. The subclasses differ only in how two
// parameters compare.
#pragma once

#include "CXRParam.h"
#include "IXRSerialize.h"

#include <memory>
#include <string>
#include <vector>

class CXRParamList : public IXRSerialize
{
public:
    static constexpr uint32_t Magic = 0xDD75E250;
    // An older record form without the list's name.
    static constexpr uint32_t MagicWithoutName = 0xDD75E24F;

    // Options
    static constexpr uint32_t BLACKLIST = 0;
    static constexpr uint32_t CASESENS = 0x1;
    static constexpr uint32_t WHITELIST = 0x2;
    static constexpr uint32_t EXCEPTIONS = 0x4;
    static constexpr uint32_t READONLY = 0x8;
    static constexpr uint32_t HIDDEN = 0x10;
    static constexpr uint32_t YESNO = 0x20;
    static constexpr uint32_t DISABLED = 0x40;

    // Type numbers
    static constexpr uint32_t NumericType = 1;
    static constexpr uint32_t StringType = 2;
    static constexpr uint32_t StringNCType = 3;
    static constexpr uint32_t URLType = 5;

    CXRParamList(const std::u16string &name, uint32_t options, uint32_t type);
    CXRParamList(const CXRParamList &) = delete;
    CXRParamList &operator=(const CXRParamList &) = delete;
    ~CXRParamList() override = default;

    // A new empty list of the class for type 1, 2, 3 or 5; null for any
    // other number.
    static std::unique_ptr<CXRParamList> create(uint32_t type);

    kdwin::HRESULT Export(CUBuffer &target) override;
    kdwin::HRESULT Import(CUBuffer &source) override;
    kdwin::HRESULT ImportUnsafe(CUBuffer &source);
    // Stores a copy owned by this list, after every parameter that does not
    // compare above it.
    virtual void addParam(const CXRParam &param);
    virtual int32_t compareParams(const CXRParam &a, const CXRParam &b) const = 0;

    // Takes the other list's parameters in the order they stand there, owned
    // by this list. Lists of one class order alike, so nothing is placed anew.
    void copyParams(const CXRParamList &other);

    using const_iterator = std::vector<CXRParam>::const_iterator;
    const_iterator begin() const { return params.begin(); }
    const_iterator end() const { return params.end(); }
    size_t size() const { return params.size(); }
    bool empty() const { return params.empty(); }

    // The type this list's class was made for (its records are filed under
    // it), whatever Type a record later set.
    uint32_t classType() const { return listClass; }

    uint32_t Options;
    uint32_t Type;
    std::u16string Name;

protected:
    using TextCompare = int (*)(const std::u16string &, const std::u16string &);
    // The comparison of the value lists: a value compares equal to every
    // range that contains it.
    static int32_t compareValues(const CXRParam &a, const CXRParam &b, TextCompare cmp);
    // The text comparison a value list gives compareValues; null for a list
    // whose comparison is not compareValues.
    virtual TextCompare valueCompare() const { return nullptr; }

private:
    // Places parameters read from a record, each as addParam would, in
    // O(n log n) comparisons.
    void placeAll(std::vector<CXRParam> &&incoming);
    bool marksRanges(const CXRParam &param) const;

    // Not a multiset: the comparison above is no strict weak ordering.
    std::vector<CXRParam> params;
    uint32_t listClass;
    bool holdsRanges = false;
};
