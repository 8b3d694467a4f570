/*
 * Reads and writes one fixed broadcast layout: header, five small fields, a length-prefixed text,
 * a 40-byte block and two closing integers. fromByteArray and toByteArray must keep the same field
 * order and widths, or they stop matching. The user name methods treat the block and intValue5 as
 * one 44-byte field.
 */
#include "KDBroadcast.h"

#include <algorithm>

KDBroadcast::KDBroadcast(int type) : KDSocketStructure(type), receivedType(type) {}

int KDBroadcast::fromByteArray(const char *data, uint32_t count)
{
    // Every broadcast type is read by this one class: no type check.
    KDSocketHeader header;
    const int result = parseHeader(data, count, header);
    if (result != PARSE_OK)
        return result;
    // Set before the length checks below, so a message cut short still reports its type, time and
    // name.
    receivedType = static_cast<int32_t>(header.type);
    setTimestamp(header.timeStamp);
    const std::u16string headerName = header.getName();
    setName(headerName.c_str());

    KD::Wire::Reader reader = readerFor(data, count);
    if (!reader.has(FixedSize - KDSocketHeader::Size))
        return PARSE_TOO_SHORT;
    KD::Wire::Reader lengthReader = reader;
    // The text length sits at byte 169, after four integers and one byte of payload; a copy reads
    // it so that reader stays at the first field.
    lengthReader.skip(169 - KDSocketHeader::Size);
    const uint32_t textBytes = lengthReader.u32();
    // Summed in 64 bits: a length of 0xFFFFFFFF would wrap a 32-bit sum to a small number and
    // pass.
    if (!reader.has(uint64_t(FixedSize) - KDSocketHeader::Size + textBytes))
        return PARSE_TOO_SHORT;

    intValue1 = reader.i32();
    byteValue = reader.u8();
    intValue2 = reader.i32();
    intValue3 = reader.i32();
    intValue4 = reader.i32();
    reader.u32();
    text = reader.units(textBytes);
    reader.bytes(block.data(), block.size());
    intValue5 = reader.i32();
    intValue6 = reader.i32();
    return PARSE_OK;
}

char *KDBroadcast::toByteArray()
{
    KD::Wire::Writer writer = startMessage(FixedSize + textBytes(text));
    if (!writer.isValid())
        return nullptr;
    writer.i32(intValue1);
    writer.u8(byteValue);
    writer.i32(intValue2);
    writer.i32(intValue3);
    writer.i32(intValue4);
    writer.u32(static_cast<uint32_t>(textBytes(text)));
    writer.units(text);
    writer.bytes(block.data(), block.size());
    writer.i32(intValue5);
    writer.i32(intValue6);
    return getBuffer();
}

std::array<uint8_t, 44> KDBroadcast::getUserNameField() const
{
    std::array<uint8_t, 44> field{};
    std::copy(block.begin(), block.end(), field.begin());
    KD::Wire::Writer(field.data(), field.size(), BlockSize).i32(intValue5);
    return field;
}

void KDBroadcast::setUserName(const std::u16string &value)
{
    std::array<uint8_t, 44> field{};
    // 21 units fill bytes 0 to 41 and the last two stay zero as the NUL; the 21st unit lands in
    // the low half of intValue5.
    const std::u16string name = value.substr(0, 21);
    KD::Wire::Writer(field.data(), field.size()).units(name);
    std::copy(field.begin(), field.begin() + BlockSize, block.begin());
    intValue5 = KD::Wire::Reader(field.data(), field.size(), BlockSize).i32();
}
