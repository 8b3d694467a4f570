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
    KD::Wire::Writer w = startMessage(160 + 5 * uint64_t(items.size()));
    if (!w.isValid())
        return nullptr;
    w.i32(userId);
    w.u32(static_cast<uint32_t>(items.size()));
    for (const Item &item : items) {
        w.i32(item.categoryId);
        w.u8(item.allowed);
    }
    return getBuffer();
}

int KDRequestAllowCategory::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    if (!r.has(8))
        return PARSE_TOO_SHORT;
    const int32_t readUserId = r.i32();
    const uint32_t n = r.u32();
    if (n > MaxItems)
        return PARSE_BAD_DATA;
    if (!r.has(5 * uint64_t(n)))
        return PARSE_TOO_SHORT;
    std::vector<Item> readItems(n);
    for (Item &item : readItems) {
        item.categoryId = KD::CategoryID(r.i32());
        item.allowed = r.u8();
    }
    userId = readUserId;
    items = std::move(readItems);
    return PARSE_OK;
}
