/*
 * Holds the parameter lists and optional planning of one resource, copies them deeply and
 * serialises them as a nested record. The lists are owned here; callers get plain pointers to
 * them. Walks over the lists go from findFirstList through findNextList to findClose and keep an
 * index into the vector. Whatever drops the content goes through forgetContent, which also ends
 * the open walks.
 */
#include "CXRRestriction.h"

#include "KdPlatform.h"
#include "KdStringCompare.h"
#include "XRRecord.h"

#include <algorithm>
#include <optional>
#include <string>

using kdwin::HRESULT;

struct CXRRestriction::ListEnum
{
    // The filter is copied when the walk starts, so its size was checked then.
    bool hasFilter = false;
    uint32_t mask = 0;
    // The name is kept as a copy: the caller's filter need not outlive the walk.
    std::optional<std::u16string> name;
    uint32_t type = 0;
    // Index of the next list to test. Being an index and not an iterator, it survives growth of
    // the vector, and lists appended during a walk are still reached.
    size_t position = 0;
};

CXRRestriction::CXRRestriction() = default;

CXRRestriction::CXRRestriction(const CXRResID &resource) : CXRResID(resource) {}

CXRRestriction::CXRRestriction(const CXRRestriction &other) : CXRResID(other)
{
    copyContent(other);
}

// The list objects themselves do not move, so pointers to them stay valid under the new owner.
// Open walks stay behind with the source, whose vector is now empty, so they find nothing more.
CXRRestriction::CXRRestriction(CXRRestriction &&other) noexcept
    : CXRResID(other)
    , Options(other.Options)
    , lists(std::move(other.lists))
    , planning(std::move(other.planning))
{
}

CXRRestriction &CXRRestriction::operator=(const CXRRestriction &other)
{
    // On self-assignment forgetContent would destroy the very lists that copyContent is about to
    // read.
    if (this != &other) {
        CXRResID::operator=(other);
        forgetContent();
        copyContent(other);
    }
    return *this;
}

CXRRestriction::~CXRRestriction() = default;

// Expects this restriction to hold no content: lists are appended, and a planning already here
// would stay if the other has none.
void CXRRestriction::copyContent(const CXRRestriction &other)
{
    Options = other.Options;
    for (const auto &list : other.lists) {
        // The class follows classType, not Type, because copyParams relies on both lists ordering
        // alike. Options, Type and Name are set afterwards, since create knows only the class.
        std::unique_ptr<CXRParamList> copy = CXRParamList::create(list->classType());
        copy->copyParams(*list);
        copy->Options = list->Options;
        copy->Type = list->Type;
        copy->Name = list->Name;
        lists.push_back(std::move(copy));
    }
    if (other.planning)
        planning = std::make_unique<CXRPlanning>(*other.planning);
}

// SIZE_MAX stays past the end however many lists are added later; a walk that kept its old index
// could resume among the new content.
void CXRRestriction::forgetContent()
{
    lists.clear();
    planning.reset();
    // Open walks now point at nothing: they end at their next step.
    openEnums.forEach([](ListEnum &walk) { walk.position = SIZE_MAX; });
}

void CXRRestriction::setPlanning(const CXRPlanning *newPlanning)
{
    // The copy is made before the old planning is freed, so passing this restriction's own
    // planning works. Null removes it.
    planning = newPlanning ? std::make_unique<CXRPlanning>(*newPlanning) : nullptr;
}

CXRParamList *CXRRestriction::addList(uint32_t type)
{
    std::unique_ptr<CXRParamList> list = CXRParamList::create(type);
    if (!list) {
        kdwin::SetLastError(XRRecord::ErrorNotFound);
        return nullptr;
    }
    lists.push_back(std::move(list));
    // The pointer stays valid when the vector grows, because only the owning pointers are moved,
    // not the lists.
    return lists.back().get();
}

HRESULT CXRRestriction::Export(CUBuffer &target)
{
    if (!target.AppendValue<uint32_t>(Magic))
        return XRRecord::writeFailure();
    // Writes the resource id as a record with its own magic, so two magics stand at the start of a
    // restriction.
    HRESULT hr = CXRResID::Export(target);
    if (hr < 0)
        return hr;
    if (!target.AppendValue<uint32_t>(Options)
        || !target.AppendValue<uint32_t>(static_cast<uint32_t>(lists.size())))
        return XRRecord::writeFailure();
    for (const auto &list : lists) {
        // Filed under its class's type, which is what a reader needs to
        // rebuild the same class, even when a record changed its Type.
        if (!target.AppendValue<uint32_t>(list->classType()))
            return XRRecord::writeFailure();
        if ((hr = list->Export(target)) < 0)
            return hr;
    }
    // A flag tells the reader whether a planning record follows; ImportUnsafe takes any value but
    // 0 as yes.
    if (!target.AppendValue<uint32_t>(planning ? 1 : 0))
        return XRRecord::writeFailure();
    return planning ? planning->Export(target) : 0;
}

HRESULT CXRRestriction::ImportUnsafe(CUBuffer &source)
{
    if (XRRecord::readU32(source) != Magic)
        return XRRecord::BadArguments;
    forgetContent();
    // The resource id's own magic may be missing; then GUID and ID stay.
    if (XRRecord::readU32(source) == CXRResID::Magic)
        importGuidAndId(source);
    Options = XRRecord::readU32(source);
    const uint32_t count = XRRecord::readU32(source);
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<CXRParamList> list = CXRParamList::create(XRRecord::readU32(source));
        // Without a class the list's record cannot be told from what follows.
        if (!list)
            throw XRRecord::Fault();
        list->ImportUnsafe(source);
        lists.push_back(std::move(list));
    }
    if (XRRecord::readU32(source) == 0)
        return 0;
    // The planning is attached only once it has been read, so a record cut short inside it leaves
    // the restriction without one.
    auto read = std::make_unique<CXRPlanning>(0);
    read->ImportUnsafe(source);
    planning = std::move(read);
    return 0;
}

HRESULT CXRRestriction::Import(CUBuffer &source)
{
    return XRRecord::guarded([&] { return ImportUnsafe(source); });
}

CXRRestriction::ListFindHandle CXRRestriction::findFirstList(CXRParamList **list,
                                                             const CXRListFilter *filter)
{
    if (list)
        *list = nullptr;
    // Emptiness is tested before the filter, so a restriction without lists reports
    // ERROR_NO_MORE_ITEMS even for a filter of the wrong size.
    if (lists.empty()) {
        kdwin::SetLastError(kdwin::ERROR_NO_MORE_ITEMS);
        return nullptr;
    }
    if (filter && filter->size != CXRListFilter::Size) {
        kdwin::SetLastError(kdwin::ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto walk = std::make_unique<ListEnum>();
    if (filter) {
        walk->hasFilter = true;
        walk->mask = filter->mask;
        if (filter->name)
            walk->name = std::u16string(filter->name);
        walk->type = filter->type;
    }
    return openEnums.start(std::move(walk),
                           [&](ListEnum *handle) { return findNextList(handle, list); });
}

bool CXRRestriction::findNextList(ListFindHandle handle, CXRParamList **list)
{
    if (list)
        *list = nullptr;
    if (!openEnums.find(handle))
        return false;
    if (handle->position >= lists.size()) {
        kdwin::SetLastError(kdwin::ERROR_NO_MORE_ITEMS);
        return false;
    }
    // Clears an error left by an earlier call, so that after a match the last error does not read
    // as the end of the walk.
    kdwin::SetLastError(kdwin::ERROR_SUCCESS);
    auto matches = [&](const CXRParamList &candidate) {
        if (!handle->hasFilter)
            return true;
        // All bits of the mask must be set: mask 0x6 rejects a list with Options 0x2 and accepts
        // 0x7. The type is held against Type, so a list whose record changed it is found under the
        // new number.
        return (handle->mask == 0 || (candidate.Options & handle->mask) == handle->mask)
               && (handle->type == 0 || handle->type == candidate.Type)
               && (!handle->name || kdwin::_wcsicmp(*handle->name, candidate.Name) == 0);
    };
    while (handle->position < lists.size() && !matches(*lists[handle->position]))
        ++handle->position;
    if (handle->position >= lists.size()) {
        kdwin::SetLastError(kdwin::ERROR_NO_MORE_ITEMS);
        return false;
    }
    if (list)
        *list = lists[handle->position].get();
    // The next call starts behind the list just returned.
    ++handle->position;
    return true;
}

bool CXRRestriction::findClose(ListFindHandle handle)
{
    return openEnums.close(handle);
}
