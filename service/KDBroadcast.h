// The one message class of every broadcast type; the type is the header's.
#pragma once

#include "KDSocketStructure.h"

#include <array>
#include <cstdint>
#include <string>

class KDBroadcast : public KDSocketStructure
{
public:
    // Bytes of a broadcast without its text.
    static constexpr uint32_t FixedSize = 221;
    static constexpr size_t BlockSize = 40;

    explicit KDBroadcast(int type = 0);

    // Accepts every type; 3 when the message is too short for its layout, and
    // then the payload members keep their values.
    int fromByteArray(const char *data, uint32_t count) override;
    char *toByteArray() override;

    // The header's type as received (the class's own type otherwise).
    int32_t getBroadcastType() const { return receivedType; }
    int32_t getIntValue1() const { return intValue1; }
    uint8_t getByteValue() const { return byteValue; }
    int32_t getIntValue2() const { return intValue2; }
    int32_t getIntValue3() const { return intValue3; }
    int32_t getIntValue4() const { return intValue4; }
    const std::u16string &getText() const { return text; }
    const std::array<uint8_t, BlockSize> &getBlock() const { return block; }
    int32_t getIntValue5() const { return intValue5; }
    int32_t getIntValue6() const { return intValue6; }
    // block followed by intValue5 (little-endian): the 44-byte user name field.
    std::array<uint8_t, 44> getUserNameField() const;

    void setIntValue1(int32_t value) { intValue1 = value; }
    void setByteValue(uint8_t value) { byteValue = value; }
    void setIntValue2(int32_t value) { intValue2 = value; }
    void setIntValue3(int32_t value) { intValue3 = value; }
    void setIntValue4(int32_t value) { intValue4 = value; }
    void setText(const std::u16string &value) { text = value; }
    void setBlock(const std::array<uint8_t, BlockSize> &value) { block = value; }
    void setIntValue5(int32_t value) { intValue5 = value; }
    void setIntValue6(int32_t value) { intValue6 = value; }
    // Writes a name of at most 21 units and its NUL into block and intValue5.
    void setUserName(const std::u16string &value);

private:
    int32_t receivedType;
    int32_t intValue1 = 0;
    uint8_t byteValue = 0;
    int32_t intValue2 = 0;
    int32_t intValue3 = 0;
    int32_t intValue4 = 0;
    std::u16string text;
    std::array<uint8_t, BlockSize> block{};
    int32_t intValue5 = 0;
    int32_t intValue6 = 0;
};
