// Error thrown by the Windows helpers: what() is exactly the message given at
// construction (the log writes it followed by " - " and the code), and the
// code is the Windows error number.
#pragma once

#include "../platform/KdWinTypes.h"

#include <string>
#include <system_error>

namespace KD {

const std::error_category &windowsCategory();

class WinError : public std::system_error
{
public:
    WinError(const std::string &message, kdwin::DWORD code);
    const char *what() const noexcept override;

private:
    std::string m_message;
};

} // namespace KD
