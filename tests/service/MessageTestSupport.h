// Hand-built messages and byte comparisons for the message tests. Headers are
// assembled here from the wire layout, not by the classes under test.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kdtest {

using Bytes = std::vector<uint8_t>;

// "0a 1b 2c" or "0a1b2c" to bytes; blanks are ignored.
inline Bytes fromHex(const std::string &hex)
{
    Bytes out;
    std::string digits;
    for (char c : hex) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits += c;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string repeatHex(const std::string &byteHex, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += byteHex;
    return out;
}

inline void putLE(Bytes &out, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void setLE(Bytes &out, size_t offset, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint64_t getLE(const uint8_t *bytes, int width)
{
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= uint64_t(bytes[i]) << (8 * i);
    return value;
}

constexpr int64_t kStamp = 0x0000018C2A3B4C5DLL;

// A 152-byte header with the digits "12345678" and their check text, size
// field = 152 + payload, followed by the payload.
inline Bytes handMessage(uint32_t type, const Bytes &payload, const char *digits = "12345678",
                         const char *check = "1256942499")
{
    const char magic[] = "KDSOCKET";
    Bytes m(magic, magic + 8);
    putLE(m, static_cast<uint64_t>(kStamp), 8);
    putLE(m, 0, 4); // sequenceNo
    putLE(m, 0, 4); // totalPackage
    putLE(m, 152 + payload.size(), 4);
    putLE(m, type, 4);
    m.resize(128, 0); // reserved and an empty name
    Bytes digitField(9, 0), checkField(11, 0);
    std::memcpy(digitField.data(), digits, std::min<size_t>(std::strlen(digits), 9));
    std::memcpy(checkField.data(), check, std::min<size_t>(std::strlen(check), 11));
    m.insert(m.end(), digitField.begin(), digitField.end());
    m.insert(m.end(), checkField.begin(), checkField.end());
    m.resize(152, 0);
    m.insert(m.end(), payload.begin(), payload.end());
    return m;
}

inline Bytes handMessage(uint32_t type, const std::string &payloadHex)
{
    return handMessage(type, fromHex(payloadHex));
}

// Exactly `size` bytes on the heap, so that the sanitizer build reports any
// read past them.
inline std::unique_ptr<char[]> exactCopy(const uint8_t *bytes, size_t size)
{
    std::unique_ptr<char[]> copy(new char[size ? size : 1]);
    if (size)
        std::memcpy(copy.get(), bytes, size);
    return copy;
}

template<typename Message>
int parse(Message &message, const Bytes &bytes)
{
    auto copy = exactCopy(bytes.data(), bytes.size());
    return message.fromByteArray(copy.get(), static_cast<uint32_t>(bytes.size()));
}

// Offset of the first differing byte, or -1 when equal. Tests report only the
// offset: some payloads hold passwords, which are never printed.
inline long firstDifference(const uint8_t *actual, size_t actualSize, const Bytes &expected)
{
    const size_t common = std::min(actualSize, expected.size());
    for (size_t i = 0; i < common; ++i) {
        if (actual[i] != expected[i])
            return static_cast<long>(i);
    }
    return actualSize == expected.size() ? -1 : static_cast<long>(common);
}

} // namespace kdtest
