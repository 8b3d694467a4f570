/*
 * Gives Windows error numbers a std::error_category and an exception type, so that callers can
 * catch std::system_error and still read the number.
 */
#include "KDWinError.h"

namespace KD {

namespace {
class WindowsCategory : public std::error_category
{
public:
    const char *name() const noexcept override { return "windows"; }
    std::string message(int code) const override
    {
        // The unsigned cast keeps codes with the top bit set readable: 0x80070002 is held as
        // -2147024894 and printed as 2147942402.
        return "Windows error " + std::to_string(static_cast<kdwin::DWORD>(code));
    }
};
} // namespace

const std::error_category &windowsCategory()
{
    // Error categories are compared by address, so there must be one shared instance.
    static const WindowsCategory category;
    return category;
}

WinError::WinError(const std::string &message, kdwin::DWORD code)
    : std::system_error(static_cast<int>(code), windowsCategory(), message), m_message(message)
{
}

const char *WinError::what() const noexcept
{
    // std::system_error's own what() may add the category's text, so the bare message is kept
    // separately.
    return m_message.c_str();
}

} // namespace KD
