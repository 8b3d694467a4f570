/*
 * Carries a batch of allow or block choices for one user, each item a 32-bit category id and one
 * byte. The fixed item size lets both directions work out the full length from the count alone.
 */
#include "KDRequestAllowCategory.h"

KDRequestAllowCategory::KDRequestAllowCategory() : KDSocketStructure(Code) {}

void KDRequestAllowCategory::addItem(int32_t categoryId, bool allowed)
{
    if (items.size() >= MaxItems)
        return;
    items.push_back({KD::CategoryID(categoryId), static_cast<uint8_t>(allowed ? 1 : 0)});
}

char *KDRequestAllowCategory::toByteArray()
{
    // Three items make 160 + 3 * 5 = 175 bytes.
    KD::Wire::Writer w = startItemList(160 + 5 * uint64_t(items.size()), userId,
                                       static_cast<uint32_t>(items.size()));
    if (!w.isValid())
        return nullptr;
    for (const Item &item : items) {
        w.i32(item.categoryId);
        w.u8(item.allowed);
    }
    return getBuffer();
}

int KDRequestAllowCategory::fromByteArray(const char *data, uint32_t count)
{
    ItemList list = startItemList(data, count, MaxItems);
    if (list.result != PARSE_OK)
        return list.result;
    KD::Wire::Reader &r = list.reader;
    const uint32_t n = list.items;
    // One check covers the whole list, so the loop below needs none and the vector is not
    // allocated for items that are absent.
    if (!r.has(5 * uint64_t(n)))
        return PARSE_TOO_SHORT;
    std::vector<Item> readItems(n);
    for (Item &item : readItems) {
        item.categoryId = KD::CategoryID(r.i32());
        item.allowed = r.u8();
    }
    userId = list.userId;
    items = std::move(readItems);
    return PARSE_OK;
}
