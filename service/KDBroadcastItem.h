// One received broadcast as queued for the controller window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class KDBroadcast;

struct KDBroadcastItem
{
    int32_t type = 0;
    int32_t intValue1 = 0;
    int32_t intValue2 = 0;
    int32_t intValue3 = 0;
    uint8_t byteValue = 0;
    int32_t intValue4 = 0;
    std::u16string text;
    std::u16string name; // the header's name field; carries a password in 415
    std::array<uint8_t, 40> block{};
    int32_t intValue5 = 0;
    int32_t intValue6 = 0;

    static KDBroadcastItem fromBroadcast(const KDBroadcast &broadcast);

    // The names the screens use for the same fields.
    int32_t userId() const { return intValue1; }
    int32_t categoryId() const { return intValue2; } // broadcast 411
    const std::u16string &headerName() const { return name; }
    // The 44 bytes of block followed by intValue5: a UTF-16 name of at most 21
    // units and its NUL (broadcast 408).
    std::array<uint8_t, 44> userNameField() const;
    // That name up to its first NUL.
    std::u16string userName() const;
    int32_t result() const { return intValue6; } // broadcast 423
};
