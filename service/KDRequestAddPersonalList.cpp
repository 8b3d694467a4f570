/*
 * Carries a batch of site-list changes for one user. Items gathered by addItem are measured first,
 * because the buffer is sized before anything is written, and then written one after another.
 * Parsing walks the same layout and replaces the object's state only when the whole list has been
 * read.
 */
#include "KDRequestAddPersonalList.h"

#include "KDLogLine.h"

namespace {
// Each URL travels with its NUL unit, and its size field counts it.
uint64_t urlSize(const std::u16string &url)
{
    // A 10-unit URL gives 22 bytes and an empty one gives 2.
    return uint64_t(url.size()) * 2 + 2;
}
} // namespace

KDRequestAddPersonalList::KDRequestAddPersonalList() : KDSocketStructure(Code) {}

void KDRequestAddPersonalList::addItem(const std::u16string &url, bool isAdd, bool isBlackList)
{
    if (items.size() >= MaxItems)
        return;
    Item item;
    item.isAdd = isAdd ? 1 : 0;
    item.isBlackList = isBlackList ? 1 : 0;
    item.url = url;
    items.push_back(std::move(item));
}

char *KDRequestAddPersonalList::toByteArray()
{
    KDLogLine::trace() << "KDRequestAddPersonalList::toByteArray"
                       << " IN";
    // 160 is the 152-byte start of a message plus the user id and the item count; 6 is two flag
    // bytes and the 32-bit size. One 10-unit URL makes 160 + 6 + 22 = 188.
    uint64_t total = 160;
    for (const Item &item : items)
        total += 6 + urlSize(item.url);
    KDLogLine::debug() << "Total size: " << static_cast<unsigned long long>(total);

    KD::Wire::Writer w = startItemList(total, userId, static_cast<uint32_t>(items.size()));
    if (!w.isValid()) {
        KDLogLine::trace() << "KDRequestAddPersonalList::toByteArray"
                           << " OUT";
        return nullptr;
    }
    for (const Item &item : items) {
        const uint32_t size = static_cast<uint32_t>(urlSize(item.url));
        KDLogLine::debug() << "isAdd: " << (item.isAdd != 0);
        KDLogLine::debug() << "isBlackList: " << (item.isBlackList != 0);
        KDLogLine::debug() << "urlSize: " << size;
        KDLogLine::debug() << "url: " << item.url;
        w.u8(item.isAdd);
        w.u8(item.isBlackList);
        w.u32(size);
        w.units(item.url);
        // The NUL that urlSize counted; without it each item would fall 2 bytes short of the
        // total.
        w.u16(0);
    }
    KDLogLine::trace() << "KDRequestAddPersonalList::toByteArray"
                       << " OUT";
    return getBuffer();
}

int KDRequestAddPersonalList::fromByteArray(const char *data, uint32_t count)
{
    ItemList list = startItemList(data, count, MaxItems);
    if (list.result != PARSE_OK)
        return list.result;
    KD::Wire::Reader &r = list.reader;
    const uint32_t n = list.items;

    // Items gather in a local vector, so a message cut short midway leaves userId and items
    // unchanged.
    std::vector<Item> readItems;
    readItems.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        if (!r.has(6))
            return PARSE_TOO_SHORT;
        Item item;
        item.isAdd = r.u8();
        item.isBlackList = r.u8();
        const uint32_t size = r.u32();
        // URLs vary in length, so each item needs this second check against the size it announces.
        if (!r.has(size))
            return PARSE_TOO_SHORT;
        item.url = r.units(size);
        // Takes off one closing NUL, so that the text matches what addItem stored; a text without
        // one stays whole.
        if (!item.url.empty() && item.url.back() == 0)
            item.url.pop_back();
        readItems.push_back(std::move(item));
    }
    userId = list.userId;
    items = std::move(readItems);
    return PARSE_OK;
}
