/*
 * Copies a parsed broadcast into a plain value that no longer needs the message object, and
 * decodes the user name from its raw bytes on request.
 */
#include "KDBroadcastItem.h"

#include "KDBroadcast.h"

KDBroadcastItem KDBroadcastItem::fromBroadcast(const KDBroadcast &broadcast)
{
    KDBroadcastItem item;
    item.type = broadcast.getBroadcastType();
    item.intValue1 = broadcast.getIntValue1();
    item.intValue2 = broadcast.getIntValue2();
    item.intValue3 = broadcast.getIntValue3();
    item.byteValue = broadcast.getByteValue();
    item.intValue4 = broadcast.getIntValue4();
    item.text = broadcast.getText();
    item.name = broadcast.getName();
    item.block = broadcast.getBlock();
    item.intValue5 = broadcast.getIntValue5();
    item.intValue6 = broadcast.getIntValue6();
    return item;
}

std::array<uint8_t, 44> KDBroadcastItem::userNameField() const
{
    std::array<uint8_t, 44> field{};
    for (size_t i = 0; i < block.size(); ++i)
        field[i] = block[i];
    // Low byte first: an intValue5 of 0x00420041 gives the bytes 41 00 42 00, the units "AB".
    for (int i = 0; i < 4; ++i)
        field[block.size() + i] = static_cast<uint8_t>(static_cast<uint32_t>(intValue5) >> (8 * i));
    return field;
}

std::u16string KDBroadcastItem::userName() const
{
    const std::array<uint8_t, 44> field = userNameField();
    std::u16string name;
    // Two bytes make one little-endian unit; a field without a NUL ends after 22 units.
    for (size_t i = 0; i + 1 < field.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(field[i] | (field[i + 1] << 8));
        if (unit == 0)
            break;
        name += unit;
    }
    return name;
}
