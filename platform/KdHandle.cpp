/*
 * Keeps open kernel objects in one mutex-guarded table keyed by their address, where each entry
 * shares ownership with the callers that looked the object up.
 */
#include "KdHandle.h"

#include "KdPlatform.h"

#include <mutex>
#include <unordered_map>

namespace kdwin {

namespace {
std::mutex g_mutex;
std::unordered_map<KernelObject *, std::shared_ptr<KernelObject>> g_table; // guarded by g_mutex
} // namespace

BOOL CloseHandle(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE)
        return TRUE;
    std::shared_ptr<KernelObject> object; // released outside the lock
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        const auto it = g_table.find(handle);
        if (it == g_table.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Moved out so that erasing the entry destroys nothing under the lock. A destructor that
        // closed another handle would otherwise deadlock on g_mutex.
        object = std::move(it->second);
        g_table.erase(it);
    }
    return TRUE;
}

namespace detail {

HANDLE registerHandle(std::shared_ptr<KernelObject> object)
{
    // The address must be taken before the move below empties the pointer.
    HANDLE handle = object.get();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_table.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<KernelObject> lookupHandle(HANDLE handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_table.find(handle);
    return it == g_table.end() ? nullptr : it->second;
}

} // namespace detail

namespace testing {
std::size_t openHandleCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_table.size();
}
} // namespace testing

} // namespace kdwin
