/*
 * Keeps bytes in one heap block and moves them in and out as raw bytes, NUL-terminated texts and
 * nested blobs. Appends go through Write, which checks the range and lets Allocate grow the block
 * and set the size. Read and ReadString start at the cursor and move it only on success, so values
 * come back in the order they were appended. A failed allocation sets the last error, which Export
 * and Import turn into an HRESULT.
 */
#include "CUBuffer.h"

#include "KdPlatform.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

using kdwin::BYTE;
using kdwin::HRESULT;

namespace {
constexpr HRESULT kBadArguments = static_cast<HRESULT>(0x800700A0u);
}

CUBuffer::CUBuffer(const char16_t *text)
{
    AppendString(text);
}

CUBuffer::CUBuffer(const std::u16string &text)
{
    AppendString(text);
}

CUBuffer::CUBuffer(const CUBuffer &other)
{
    // The copy starts with its own cursor at 0, wherever the other's stands.
    if (other.size > 0)
        Write(other.data, other.size, 0);
}

CUBuffer::CUBuffer(CUBuffer &&other) noexcept
    : data(other.data), size(other.size), capacity(other.capacity), cursor(other.cursor)
{
    other.data = nullptr;
    other.size = other.capacity = other.cursor = 0;
}

CUBuffer &CUBuffer::operator=(const CUBuffer &other)
{
    if (this == &other)
        return *this;
    if (!Allocate(other.size))
        return *this;
    if (other.size > 0)
        std::memcpy(data, other.data, other.size);
    return *this;
}

CUBuffer &CUBuffer::operator=(CUBuffer &&other) noexcept
{
    if (this != &other) {
        // After Free the members here are null and 0, so the swaps leave the other buffer empty
        // and owning nothing.
        Free();
        std::swap(data, other.data);
        std::swap(size, other.size);
        std::swap(capacity, other.capacity);
        std::swap(cursor, other.cursor);
    }
    return *this;
}

CUBuffer::~CUBuffer()
{
    Free();
}

void CUBuffer::Free()
{
    std::free(data);
    data = nullptr;
    size = capacity = cursor = 0;
}

bool CUBuffer::Allocate(uint32_t newSize)
{
    if (newSize > capacity) {
        // An empty buffer asked for 10 bytes tries 4, 8 and 16: capacity 16, size 10. A smaller
        // size later keeps the block.
        uint64_t grown = capacity ? capacity : 4;
        while (grown < newSize)
            grown *= 2;
        // Doubling from 4 stops at 2^31: anything larger cannot be held.
        void *moved = grown > (uint64_t(1) << 31) ? nullptr : std::realloc(data, grown);
        if (!moved) {
            kdwin::SetLastError(kdwin::ERROR_OUTOFMEMORY);
            return false;
        }
        data = static_cast<BYTE *>(moved);
        capacity = static_cast<uint32_t>(grown);
    }
    // Bytes gained by growing are not zeroed; the caller has to fill them.
    size = newSize;
    return true;
}

void CUBuffer::Wipe()
{
    // explicit_bzero: a plain memset before free may be optimised away.
    if (data)
        explicit_bzero(data, capacity);
}

bool CUBuffer::Write(const void *source, uint32_t count, uint32_t offset)
{
    // Summed in 64 bits: offset 0xFFFFFFF0 plus count 0x20 is 0x100000010 and is refused, where 32
    // bits would wrap to 0x10 and the copy would land outside the block.
    const uint64_t end = uint64_t(offset) + count;
    if (end > UINT32_MAX) {
        kdwin::SetLastError(kdwin::ERROR_OUTOFMEMORY);
        return false;
    }
    // The source may lie inside this buffer, which growing would move.
    std::vector<BYTE> copy;
    const BYTE *from = static_cast<const BYTE *>(source);
    if (count > 0 && data && from >= data && from < data + capacity) {
        copy.assign(from, from + count);
        from = copy.data();
    }
    if (!Allocate(static_cast<uint32_t>(end)))
        return false;
    if (count > 0)
        std::memmove(data + offset, from, count);
    return true;
}

CUBuffer &CUBuffer::AppendString(const char16_t *text)
{
    AppendText(text ? std::u16string(text) : std::u16string());
    return *this;
}

CUBuffer &CUBuffer::AppendString(const std::u16string &text)
{
    AppendText(text);
    return *this;
}

bool CUBuffer::AppendText(const std::u16string &text)
{
    const uint64_t bytes = (uint64_t(text.size()) + 1) * 2;
    if (bytes > UINT32_MAX) {
        kdwin::SetLastError(kdwin::ERROR_OUTOFMEMORY);
        return false;
    }
    // The zero fill supplies the NUL: "Ab" becomes the 6 bytes 41 00 62 00 00 00.
    std::vector<BYTE> encoded(bytes, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        encoded[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
        encoded[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
    }
    return Append(encoded.data(), static_cast<uint32_t>(bytes));
}

HRESULT CUBuffer::Read(void *destination, uint32_t count)
{
    // SetCursor takes any position, so the cursor may already lie past the end; this test then
    // fails even for a count of 0.
    if (uint64_t(cursor) + count > size)
        return kdwin::E_FAIL;
    if (count > 0)
        std::memcpy(destination, data + cursor, count);
    cursor += count;
    return 0;
}

bool CUBuffer::ReadString(std::u16string &text)
{
    if (cursor >= size)
        return false;
    // The NUL must come within the first 65,536 units: a longer text is refused.
    const uint32_t available = (size - cursor) / 2;
    for (uint32_t i = 0; i < available && i <= MaxStringUnits; ++i) {
        const BYTE *unit = data + cursor + 2 * uint64_t(i);
        if (unit[0] == 0 && unit[1] == 0) {
            std::u16string result(i, u'\0');
            for (uint32_t k = 0; k < i; ++k) {
                const BYTE *p = data + cursor + 2 * uint64_t(k);
                result[k] = static_cast<char16_t>(p[0] | (p[1] << 8));
            }
            text = std::move(result);
            // A text of 3 units moves the cursor by 8 bytes, the NUL included.
            cursor += 2 * i + 2;
            return true;
        }
    }
    return false;
}

HRESULT CUBuffer::Export(CUBuffer &target) const
{
    // Without the copy, a 5-byte buffer would record its length as 9, the magic having been
    // appended already.
    if (&target == this) {
        // Appending a buffer to itself: take the bytes as they are now.
        const CUBuffer copy(*this);
        return copy.Export(target);
    }
    if (!target.AppendValue<uint32_t>(BlobMagic) || !target.AppendValue<uint32_t>(size)
        || !target.Append(data, size))
        return kdwin::hresultFromLastError();
    return 0;
}

HRESULT CUBuffer::Import(CUBuffer &source)
{
    // Import frees this buffer before it copies, which would destroy a source that is the same
    // object.
    if (&source == this)
        return kdwin::E_FAIL;
    uint32_t magic = 0;
    if (source.ReadValue(magic) < 0)
        return kdwin::E_FAIL;
    if (magic != BlobMagic)
        return kBadArguments;
    // The old content goes only once the magic matches; a failure after this point leaves the
    // buffer empty.
    Free();
    uint32_t length = 0;
    if (source.ReadValue(length) < 0)
        return kdwin::E_FAIL;
    if (length == 0)
        return 0;
    if (uint64_t(source.cursor) + length > source.size)
        return kdwin::E_FAIL;
    if (!Allocate(length))
        return kdwin::hresultFromLastError();
    std::memcpy(data, source.data + source.cursor, length);
    source.cursor += length;
    return 0;
}
