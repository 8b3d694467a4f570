// The part of a profile that concerns one resource: its typed parameter
// lists, an optional planning of its own and an enable flag.
#pragma once

#include "CXRParamList.h"
#include "CXRPlanning.h"
#include "CXRResID.h"
#include "XRFindHandles.h"

#include <memory>
#include <vector>

// Filter of a list enumeration. `size` is the filter's version stamp and
// must hold Size; a zero mask, a null name or a zero type match any list.
struct CXRListFilter
{
    static constexpr uint32_t Size = 16;
    uint32_t size = Size;
    uint32_t mask = 0;
    const char16_t *name = nullptr;
    uint32_t type = 0;
};

class CXRRestriction : public CXRResID
{
public:
    static constexpr uint32_t Magic = 0xCEC73075;
    // Options
    static constexpr uint32_t Disabled = 0x1;

    struct ListEnum;
    using ListFindHandle = ListEnum *;

    CXRRestriction();
    explicit CXRRestriction(const CXRResID &resource);
    CXRRestriction(const CXRRestriction &other);
    CXRRestriction &operator=(const CXRRestriction &other);
    CXRRestriction(CXRRestriction &&other) noexcept;
    ~CXRRestriction() override;

    kdwin::HRESULT Export(CUBuffer &target) override;
    kdwin::HRESULT Import(CUBuffer &source) override;
    kdwin::HRESULT ImportUnsafe(CUBuffer &source);

    // Appends a new empty list of the type; null (last error ERROR_NOT_FOUND)
    // for a type without a list class.
    CXRParamList *addList(uint32_t type);

    // Enumeration of the lists that match the filter (null: all), in order.
    // Errors go to the thread's last error. A handle stays usable until
    // findClose; one left open is freed with the restriction.
    ListFindHandle findFirstList(CXRParamList **list, const CXRListFilter *filter);
    bool findNextList(ListFindHandle handle, CXRParamList **list);
    bool findClose(ListFindHandle handle);

    size_t listCount() const { return lists.size(); }
    CXRParamList *listAt(size_t i) const { return i < lists.size() ? lists[i].get() : nullptr; }
    CXRPlanning *getPlanning() const { return planning.get(); }
    void setPlanning(const CXRPlanning *newPlanning);

    uint32_t Options = 0;

private:
    void copyContent(const CXRRestriction &other);
    void forgetContent();

    std::vector<std::unique_ptr<CXRParamList>> lists;
    std::unique_ptr<CXRPlanning> planning;
    XRFindHandles<ListEnum> openEnums;
};
