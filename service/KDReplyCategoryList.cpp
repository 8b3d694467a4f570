/*
 * Turns a two-level tree of groups and categories into a flat body and back. Parsing builds the
 * tree in a local vector, which replaces the member only when the whole body was read. Writing
 * walks the tree twice, first to add up the size and then to fill the buffer, so both walks must
 * cover the same fields.
 */
#include "KDReplyCategoryList.h"

namespace {
// The smallest group and the smallest category both take 12 bytes (an id and
// two counts), which bounds what a count may claim before anything is built.
constexpr uint64_t kMinimumEntry = 12;

// Takes a unit count and then the units, two bytes each: a count of 3 takes 6 bytes. False, with
// text left alone, when either part is missing.
bool readText(KD::Wire::Reader &r, std::u16string &text)
{
    if (!r.has(4))
        return false;
    // Widened before doubling, as a count of 0x80000000 would become 0 in 32 bits and pass the
    // check below.
    const uint64_t bytes = uint64_t(r.u32()) * 2;
    if (!r.has(bytes))
        return false;
    text = r.units(bytes);
    return true;
}

uint64_t textSize(const std::u16string &text)
{
    return 4 + uint64_t(text.size()) * 2;
}

void writeText(KD::Wire::Writer &w, const std::u16string &text)
{
    w.u32(static_cast<uint32_t>(text.size()));
    w.units(text);
}
} // namespace

KDReplyCategoryList::KDReplyCategoryList() : KDSocketStructure(Code) {}

int KDReplyCategoryList::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int parsed = startParse(data, count, r);
    if (parsed != PARSE_OK)
        return parsed;
    if (!r.has(4))
        return PARSE_TOO_SHORT;
    const uint32_t n = r.u32();
    // With 30 bytes left only 2 entries can fit, so a count of 3 fails before it sizes the vector.
    if (n > r.remaining() / kMinimumEntry)
        return PARSE_TOO_SHORT;

    std::vector<KDCategoryGroupRecord> read(n);
    for (KDCategoryGroupRecord &group : read) {
        // The count check allowed for empty texts only; longer ones in earlier groups may have
        // used up the bytes.
        if (!r.has(4))
            return PARSE_TOO_SHORT;
        group.id = KD::CategoryID(r.i32());
        if (!readText(r, group.name) || !r.has(4))
            return PARSE_TOO_SHORT;
        const uint32_t m = r.u32();
        if (m > r.remaining() / kMinimumEntry)
            return PARSE_TOO_SHORT;
        group.subCategories.resize(m);
        for (KDCategoryRecord &category : group.subCategories) {
            if (!r.has(4))
                return PARSE_TOO_SHORT;
            category.id = KD::CategoryID(r.i32());
            if (!readText(r, category.name) || !readText(r, category.profiles))
                return PARSE_TOO_SHORT;
        }
    }
    groups = std::move(read);
    return PARSE_OK;
}

char *KDReplyCategoryList::toByteArray()
{
    uint64_t total = 152 + 4;
    for (const KDCategoryGroupRecord &group : groups) {
        total += 4 + textSize(group.name) + 4;
        for (const KDCategoryRecord &category : group.subCategories)
            total += 4 + textSize(category.name) + textSize(category.profiles);
    }
    KD::Wire::Writer w = startMessage(total);
    if (!w.isValid())
        return nullptr;
    w.u32(static_cast<uint32_t>(groups.size()));
    for (const KDCategoryGroupRecord &group : groups) {
        w.i32(group.id);
        writeText(w, group.name);
        w.u32(static_cast<uint32_t>(group.subCategories.size()));
        for (const KDCategoryRecord &category : group.subCategories) {
            w.i32(category.id);
            writeText(w, category.name);
            writeText(w, category.profiles);
        }
    }
    return getBuffer();
}
