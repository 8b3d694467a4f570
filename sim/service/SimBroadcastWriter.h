// Builds the broadcast messages the simulated service writes on its second
// connection: one layout for every type, 221 bytes plus the text.
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <string>

namespace kdsim {

struct BroadcastFields
{
    int32_t intValue1 = 0; // the user's id where a user is concerned
    uint8_t byteValue = 0;
    int32_t intValue2 = 0; // the category id of broadcast 411
    int32_t intValue3 = 0;
    int32_t intValue4 = 0;
    std::u16string text;
    std::array<uint8_t, 40> block = {};
    int32_t intValue5 = 0;
    int32_t intValue6 = 0;     // the result of broadcast 423
    std::u16string headerName; // at most 31 units travel
};

// Puts a profile name (at most 21 units and a NUL) into the 44 bytes that
// block and intValue5 make together, as broadcast 408 carries it.
void setUserName(BroadcastFields &fields, const std::u16string &name);

// The whole message (header included) of a broadcast of that type.
QByteArray broadcastMessage(int type, const BroadcastFields &fields = BroadcastFields());

} // namespace kdsim
