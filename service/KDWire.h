// Little-endian field writers and readers for the socket messages. Every
// message layout is written and read one field at a time through these, so
// the byte order never depends on the host and a reader can never step past
// the bytes it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KD {
namespace Wire {

// Writes into a buffer whose length the caller computed from the layout.
// A field that would pass the end is dropped and marks the writer failed, so
// a length computed wrongly can never write beyond the buffer.
class Writer
{
public:
    Writer() = default;
    Writer(uint8_t *data, size_t size, size_t position = 0)
        : data(data), size(size), position(position)
    {
    }

    bool isValid() const { return data != nullptr && !failed; }
    size_t getPosition() const { return position; }

    void u8(uint8_t value)
    {
        if (reserve(1))
            data[position++] = value;
    }
    void u16(uint16_t value) { unsignedLE(value, 2); }
    void u32(uint32_t value) { unsignedLE(value, 4); }
    void i32(int32_t value) { unsignedLE(static_cast<uint32_t>(value), 4); }
    void i64(int64_t value) { unsignedLE(static_cast<uint64_t>(value), 8); }
    void bytes(const void *source, size_t count)
    {
        if (!reserve(count))
            return;
        const uint8_t *from = static_cast<const uint8_t *>(source);
        for (size_t i = 0; i < count; ++i)
            data[position++] = from[i];
    }
    // The text's UTF-16 units, without a NUL.
    void units(const std::u16string &text)
    {
        if (!reserve(uint64_t(text.size()) * 2))
            return;
        for (char16_t unit : text) {
            data[position++] = static_cast<uint8_t>(unit & 0xFF);
            data[position++] = static_cast<uint8_t>(unit >> 8);
        }
    }

private:
    bool reserve(uint64_t count)
    {
        if (!data || failed || uint64_t(position) + count > size) {
            failed = true;
            return false;
        }
        return true;
    }
    void unsignedLE(uint64_t value, int width)
    {
        if (!reserve(static_cast<uint64_t>(width)))
            return;
        for (int i = 0; i < width; ++i)
            data[position++] = static_cast<uint8_t>(value >> (8 * i));
    }

    uint8_t *data = nullptr;
    size_t size = 0;
    size_t position = 0;
    bool failed = false;
};

// Reads fields from received bytes. Callers check has() (in 64-bit counts)
// before reading; a read that would still pass the end yields zeros and moves
// nothing, so a missed check cannot touch memory beyond the input.
class Reader
{
public:
    Reader() = default;
    Reader(const uint8_t *data, uint64_t size, uint64_t position = 0)
        : data(data), size(size), position(position)
    {
    }

    uint64_t getPosition() const { return position; }
    uint64_t remaining() const { return position < size ? size - position : 0; }
    bool has(uint64_t count) const { return count <= remaining(); }
    void skip(uint64_t count)
    {
        if (has(count))
            position += count;
        else
            position = size;
    }

    uint8_t u8() { return static_cast<uint8_t>(unsignedLE(1)); }
    uint16_t u16() { return static_cast<uint16_t>(unsignedLE(2)); }
    uint32_t u32() { return static_cast<uint32_t>(unsignedLE(4)); }
    int32_t i32() { return static_cast<int32_t>(static_cast<uint32_t>(unsignedLE(4))); }
    int64_t i64() { return static_cast<int64_t>(unsignedLE(8)); }
    void bytes(void *target, size_t count)
    {
        uint8_t *to = static_cast<uint8_t *>(target);
        if (!has(count)) {
            for (size_t i = 0; i < count; ++i)
                to[i] = 0;
            return;
        }
        for (size_t i = 0; i < count; ++i)
            to[i] = data[position++];
    }
    // A u32 byte count followed by that many bytes of UTF-16LE text; false,
    // with nothing read into `text`, when either is cut short.
    bool sizedUnits(std::u16string &text)
    {
        if (!has(4))
            return false;
        const uint32_t byteCount = u32();
        if (!has(byteCount))
            return false;
        text = units(byteCount);
        return true;
    }
    // byteCount bytes as UTF-16LE units; an odd last byte is passed over.
    std::u16string units(uint64_t byteCount)
    {
        std::u16string text;
        if (!has(byteCount))
            return text;
        text.resize(static_cast<size_t>(byteCount / 2));
        for (char16_t &unit : text) {
            unit = static_cast<char16_t>(data[position] | (data[position + 1] << 8));
            position += 2;
        }
        position += byteCount % 2;
        return text;
    }

private:
    uint64_t unsignedLE(int width)
    {
        if (!has(static_cast<uint64_t>(width)))
            return 0;
        uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= uint64_t(data[position++]) << (8 * i);
        return value;
    }

    const uint8_t *data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};

// One field of a payload made of integers and sized texts, bound to the
// member it writes from and reads into: a 32-bit integer, one byte, or a
// UTF-16 text after its u32 byte count. Requests of that shape list their
// fields once, in wire order, for both directions.
class Field
{
public:
    Field(int32_t &value) : kind(Kind::I32), number(&value) {}
    Field(uint32_t &value) : kind(Kind::U32), number(&value) {}
    Field(uint8_t &value) : kind(Kind::U8), number(&value) {}
    Field(std::u16string &value) : kind(Kind::Text), text(&value) {}

    uint64_t size() const
    {
        switch (kind) {
        case Kind::U8:
            return 1;
        case Kind::Text:
            return 4 + uint64_t(text->size()) * 2;
        default:
            return 4;
        }
    }

    void write(Writer &w) const
    {
        switch (kind) {
        case Kind::I32:
            w.i32(*static_cast<const int32_t *>(number));
            break;
        case Kind::U32:
            w.u32(*static_cast<const uint32_t *>(number));
            break;
        case Kind::U8:
            w.u8(*static_cast<const uint8_t *>(number));
            break;
        case Kind::Text:
            w.u32(static_cast<uint32_t>(uint64_t(text->size()) * 2));
            w.units(*text);
            break;
        }
    }

    // What one field read, held until every field of the payload has.
    struct Read
    {
        uint32_t number = 0;
        std::u16string text;
    };

    // False when the field is cut short.
    bool read(Reader &r, Read &out) const
    {
        if (kind == Kind::Text)
            return r.sizedUnits(out.text);
        if (!r.has(size()))
            return false;
        out.number = kind == Kind::U8 ? r.u8() : r.u32();
        return true;
    }

    void store(Read &in) const
    {
        switch (kind) {
        case Kind::I32:
            *static_cast<int32_t *>(number) = static_cast<int32_t>(in.number);
            break;
        case Kind::U32:
            *static_cast<uint32_t *>(number) = in.number;
            break;
        case Kind::U8:
            *static_cast<uint8_t *>(number) = static_cast<uint8_t>(in.number);
            break;
        case Kind::Text:
            *text = std::move(in.text);
            break;
        }
    }

private:
    enum class Kind { I32, U32, U8, Text };
    Kind kind;
    void *number = nullptr;
    std::u16string *text = nullptr;
};

} // namespace Wire
} // namespace KD
