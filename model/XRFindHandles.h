// The walks that a configuration object hands out as find handles. A handle
// is its walk's address, valid from the walk's start until it is closed or
// its owner goes; a handle this owner does not hold (closed already, null,
// or another owner's) is refused with ERROR_INVALID_HANDLE rather than read
// or freed twice.
#pragma once

#include "../platform/KdPlatform.h"

#include <algorithm>
#include <memory>
#include <vector>

template<typename Walk>
class XRFindHandles
{
public:
    XRFindHandles() = default;
    // The handles are their owner's: a copied or moved owner starts with none.
    XRFindHandles(const XRFindHandles &) = delete;
    XRFindHandles &operator=(const XRFindHandles &) = delete;

    // Keeps the walk and takes its first step; its handle, or null (and the
    // walk freed, the step's last error kept) when the first step finds
    // nothing.
    template<typename Step>
    Walk *start(std::unique_ptr<Walk> walk, Step firstStep)
    {
        walks.push_back(std::move(walk));
        Walk *handle = walks.back().get();
        if (firstStep(handle))
            return handle;
        const kdwin::DWORD error = kdwin::GetLastError();
        close(handle);
        kdwin::SetLastError(error);
        return nullptr;
    }

    // The walk of a handle this owner holds; null otherwise.
    Walk *find(Walk *handle) const
    {
        if (!handle || position(handle) == walks.end()) {
            kdwin::SetLastError(kdwin::ERROR_INVALID_HANDLE);
            return nullptr;
        }
        return handle;
    }

    // Frees the walk; false for a handle this owner does not hold.
    bool close(Walk *handle)
    {
        if (!find(handle))
            return false;
        walks.erase(position(handle));
        return true;
    }

    // Calls `f` with every open walk.
    template<typename F>
    void forEach(F f)
    {
        for (auto &walk : walks)
            f(*walk);
    }

private:
    typename std::vector<std::unique_ptr<Walk>>::const_iterator position(Walk *handle) const
    {
        return std::find_if(walks.begin(), walks.end(), [&](const std::unique_ptr<Walk> &walk) {
            return walk.get() == handle;
        });
    }

    std::vector<std::unique_ptr<Walk>> walks;
};
