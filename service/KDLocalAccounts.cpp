/*
 * Walks the display list in pages of up to 1000 entries and passes on those whose disable flag is
 * clear. An entry lies in its page's buffer, which is freed before the next page is read, so visit
 * must copy what it wants to keep.
 */
#include "KDLocalAccounts.h"

namespace KD {

kdwin::NET_API_STATUS
forEachEnabledLocalAccount(const std::function<void(const kdwin::NET_DISPLAY_USER &)> &visit)
{
    kdwin::DWORD index = 0;
    kdwin::NET_API_STATUS status;
    do {
        kdwin::DWORD count = 0;
        void *buffer = nullptr;
        status = kdwin::NetQueryDisplayInformation(nullptr, 1, index, 1000,
                                                   kdwin::MAX_PREFERRED_LENGTH, &count, &buffer);
        if (status != kdwin::NERR_Success && status != kdwin::ERROR_MORE_DATA)
            return status;
        const auto *entries = static_cast<const kdwin::NET_DISPLAY_USER *>(buffer);
        for (kdwin::DWORD i = 0; entries && i < count; ++i) {
            // Disabled entries move the index too, so the next page starts after the last entry
            // read.
            index = entries[i].usri1_next_index;
            if (!(entries[i].usri1_flags & kdwin::UF_ACCOUNTDISABLE))
                visit(entries[i]);
        }
        if (buffer)
            kdwin::NetApiBufferFree(buffer);
        // A continuation that returned nothing would never advance.
        if (count == 0)
            break;
    } while (status == kdwin::ERROR_MORE_DATA);
    return kdwin::NERR_Success;
}

} // namespace KD
