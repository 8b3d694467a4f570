// Growable byte buffer with a read position: the carrier of every binary form
// (configuration records, hashes, registry values, HTTP bodies). Numbers are
// little-endian at any offset, texts UTF-16 with their terminating NUL, and a
// buffer nests in another as a blob (magic, length, bytes).
#pragma once

#include "../platform/KdWinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

class CUBuffer
{
public:
    static constexpr uint32_t BlobMagic = 0x71D2BF4B;
    static constexpr uint32_t MaxStringUnits = 0xFFFF;

    CUBuffer() = default;
    explicit CUBuffer(const char16_t *text);
    explicit CUBuffer(const std::u16string &text);
    CUBuffer(const CUBuffer &other);
    CUBuffer(CUBuffer &&other) noexcept;
    CUBuffer &operator=(const CUBuffer &other);
    CUBuffer &operator=(CUBuffer &&other) noexcept;
    ~CUBuffer();

    void Free();

    // Sets the size in use, growing the capacity by doubling from 4 when
    // needed; false (last error ERROR_OUTOFMEMORY) leaves the buffer as it was.
    bool Allocate(uint32_t newSize);
    bool SetSize(uint32_t newSize) { return Allocate(newSize); }

    kdwin::BYTE *GetData() { return data; }
    const kdwin::BYTE *GetData() const { return data; }
    uint32_t GetSize() const { return size; }
    // Forms that accept a missing buffer: null and 0.
    static const kdwin::BYTE *GetData(const CUBuffer *buffer)
    {
        return buffer ? buffer->data : nullptr;
    }
    static uint32_t GetSize(const CUBuffer *buffer) { return buffer ? buffer->size : 0; }

    uint32_t GetCapacity() const { return capacity; }
    uint32_t GetCursor() const { return cursor; }
    void SetCursor(uint32_t position) { cursor = position; }
    uint32_t Remaining() const { return cursor < size ? size - cursor : 0; }

    // Zeroes the whole capacity, not only the bytes in use, so secrets that
    // were ever held leave no trace before the memory is released.
    void Wipe();

    // Copies count bytes to offset; the size becomes offset + count, so a
    // write below the end cuts the buffer there.
    bool Write(const void *source, uint32_t count, uint32_t offset);
    bool Append(const void *source, uint32_t count) { return Write(source, count, size); }
    template<typename T>
    bool AppendValue(T value)
    {
        static_assert(std::is_integral<T>::value, "fixed-size integers only");
        using U = std::make_unsigned_t<T>;
        kdwin::BYTE bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = static_cast<kdwin::BYTE>(static_cast<U>(value) >> (8 * i));
        return Append(bytes, sizeof(T));
    }
    // Appends the text's UTF-16 units and its NUL.
    CUBuffer &AppendString(const char16_t *text);
    CUBuffer &AppendString(const std::u16string &text);
    // Same, reporting failure.
    bool AppendText(const std::u16string &text);

    // Reads at the cursor. A read that would pass the end returns E_FAIL and
    // moves nothing.
    kdwin::HRESULT Read(void *destination, uint32_t count);
    template<typename T>
    kdwin::HRESULT ReadValue(T &value)
    {
        static_assert(std::is_integral<T>::value, "fixed-size integers only");
        kdwin::BYTE bytes[sizeof(T)];
        const kdwin::HRESULT hr = Read(bytes, sizeof(T));
        if (hr < 0)
            return hr;
        std::make_unsigned_t<T> v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<std::make_unsigned_t<T>>(bytes[i]) << (8 * i);
        value = static_cast<T>(v);
        return 0;
    }
    // Reads a NUL-terminated UTF-16 text of at most 65,535 units and moves the
    // cursor past its NUL. The text is handed out as a copy: it may start at an
    // odd offset, where it cannot be used in place. False (cursor unchanged)
    // when no NUL comes before the end or the text is too long.
    bool ReadString(std::u16string &text);

    // Appends this buffer to target as a blob.
    kdwin::HRESULT Export(CUBuffer &target) const;
    // Reads a blob at the source's cursor into this buffer.
    kdwin::HRESULT Import(CUBuffer &source);

private:
    kdwin::BYTE *data = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;
    uint32_t cursor = 0;
};
