/*
 * Turns a set of broadcast fields into the bytes of one whole message by way of KDBroadcast, and
 * lays a user name over the fields it shares.
 */
#include "SimBroadcastWriter.h"

#include "KDBroadcast.h"

#include <algorithm>

namespace kdsim {

// Overwrites the first 40 bytes of block and all of intValue5, so an earlier value in either is
// lost.
void setUserName(BroadcastFields &fields, const std::u16string &name)
{
    KDBroadcast message;
    message.setUserName(name);
    const std::array<uint8_t, 44> field = message.getUserNameField();
    std::copy(field.begin(), field.begin() + 40, fields.block.begin());
    // The last four bytes are joined lowest first: 01 02 00 00 gives 0x0201, or 513.
    uint32_t last = 0;
    for (int i = 0; i < 4; ++i)
        last |= uint32_t(field[size_t(40 + i)]) << (8 * i);
    fields.intValue5 = static_cast<int32_t>(last);
}

QByteArray broadcastMessage(int type, const BroadcastFields &fields)
{
    KDBroadcast message(type);
    message.setIntValue1(fields.intValue1);
    message.setByteValue(fields.byteValue);
    message.setIntValue2(fields.intValue2);
    message.setIntValue3(fields.intValue3);
    message.setIntValue4(fields.intValue4);
    message.setText(fields.text);
    message.setBlock(fields.block);
    message.setIntValue5(fields.intValue5);
    message.setIntValue6(fields.intValue6);
    // The header carries at most 31 units and a NUL.
    const std::u16string name = fields.headerName.substr(0, 31);
    message.setName(name.c_str());
    const char *bytes = message.toByteArray();
    // A null result becomes an empty array, which callers can test for.
    if (!bytes)
        return QByteArray();
    // Copies by explicit length, so zero bytes inside the message do not cut it short.
    return QByteArray(bytes, message.getSize());
}

} // namespace kdsim
