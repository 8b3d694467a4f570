// Kernel handles of the stand-in. Processes, threads, snapshots and tokens are
// objects held in one table, so a handle that was never opened or is already
// closed is refused with ERROR_INVALID_HANDLE instead of reaching freed memory,
// and a call running on one thread keeps its object alive while another
// thread closes the handle.
#pragma once

#include "KdWinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kdwin {

struct KernelObject
{
    virtual ~KernelObject() = default;
};
using HANDLE = KernelObject *;

// Also the pseudo handle of the calling process (GetCurrentProcess), as on
// Windows: closing it does nothing and succeeds.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

BOOL CloseHandle(HANDLE handle);

namespace detail {
HANDLE registerHandle(std::shared_ptr<KernelObject> object);
// Null when the handle is not open.
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle);
template<typename T>
std::shared_ptr<T> lookupHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(lookupHandle(handle));
}
} // namespace detail

namespace testing {
// Handles opened and not yet closed, so tests can tell that a caller closed
// everything it opened.
std::size_t openHandleCount();
} // namespace testing

} // namespace kdwin
