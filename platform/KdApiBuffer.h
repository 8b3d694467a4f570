// Buffers that a call hands to its caller: an array of records followed by
// the texts they point to, in one allocation that the caller frees with the
// call's own release function (std::free underneath).
#pragma once

#include <cstdlib>
#include <new>
#include <string>

namespace kdwin {
namespace detail {

// Null when the memory cannot be had. *texts receives the start of the room
// for textUnits UTF-16 units behind the records.
template<typename T>
T *allocateRecords(std::size_t count, std::size_t textUnits, char16_t **texts)
{
    const std::size_t bytes = count * sizeof(T) + textUnits * sizeof(char16_t);
    void *base = std::calloc(1, bytes ? bytes : 1);
    if (!base)
        return nullptr;
    T *records = static_cast<T *>(base);
    for (std::size_t i = 0; i < count; ++i)
        new (records + i) T{};
    *texts = reinterpret_cast<char16_t *>(static_cast<char *>(base) + count * sizeof(T));
    return records;
}

// Copies text and its NUL to *cursor and moves the cursor past them.
inline char16_t *putText(char16_t **cursor, const std::u16string &text)
{
    char16_t *start = *cursor;
    text.copy(start, text.size());
    start[text.size()] = u'\0';
    *cursor = start + text.size() + 1;
    return start;
}

} // namespace detail
} // namespace kdwin
