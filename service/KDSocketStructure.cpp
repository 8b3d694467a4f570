/*
 * Builds and parses messages made of a header and a payload. For writing, the total length is
 * worked out first, startMessage allocates a zeroed buffer of that size and puts the header in,
 * and the writer it returns adds the payload behind it. For reading, startParse checks length,
 * magic, check text and type in turn, then hands out a reader placed at the payload. An object
 * owns one buffer, so building a new message wipes and frees the previous one.
 */
#include "KDSocketStructure.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <strings.h>
#include <vector>

namespace {
int64_t nowMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
} // namespace

KDSocketStructure::KDSocketStructure(int type) : type(type), timestamp(nowMilliseconds()) {}

KDSocketStructure::~KDSocketStructure()
{
    freeBuffer();
}

void KDSocketStructure::freeBuffer()
{
    // Some requests carry a password; leave no copy in freed memory.
    if (buffer && size > 0)
        explicit_bzero(buffer.get(), static_cast<size_t>(size));
    buffer.reset();
    size = 0;
}

int KDSocketStructure::allocateBuffer(int n)
{
    // The old buffer goes even when n is negative or the allocation fails, so a pointer into an
    // earlier message is dead either way.
    freeBuffer();
    if (n < 0)
        return 1;
    // The trailing parentheses zero the bytes. A length of 0 still gets one byte, so a null buffer
    // means failure only.
    buffer.reset(
        new (std::nothrow) char[static_cast<size_t>(n) > 0 ? static_cast<size_t>(n) : 1]());
    if (!buffer)
        return 1;
    size = n;
    return 0;
}

void KDSocketStructure::setName(const char16_t *text)
{
    if (text)
        name = text;
}

void KDSocketStructure::buildHeader(KDSocketHeader &header)
{
    header.clear();
    std::memcpy(header.magic, "KDSOCKET", sizeof header.magic);
    header.timeStamp = timestamp;
    // The whole message's length, header included, so allocateBuffer must have run before.
    header.size = static_cast<uint32_t>(size);
    header.type = static_cast<uint32_t>(type);
    // At most 31 units are copied: a longer name is cut, and the last unit keeps the NUL from
    // clear.
    const size_t units = std::min(name.size(), KDSocketHeader::NameUnits - 1);
    for (size_t i = 0; i < units; ++i)
        header.name[i] = name[i];

    // The digits are no secret, they only vary the check text, so the C
    // library's generator seeded with the current second is enough.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    static const char kDigits[] = "0123456789";
    // Eight digits are written and the ninth byte stays NUL, so getDigits on the other end returns
    // exactly the text hashed below.
    for (int i = 0; i < 8; ++i)
        header.randomDigits[i] = kDigits[std::rand() % 10];
    const std::string check = KD::headerCheckText(std::string(header.randomDigits, 8));
    std::memcpy(header.checkText, check.data(),
                std::min(check.size(), KDSocketHeader::CheckSize - 1));
}

// A wrong check text is found only after out has been filled, so out may be used only on PARSE_OK.
int KDSocketStructure::parseHeader(const char *data, uint32_t count, KDSocketHeader &out)
{
    if (!data || count < KDSocketHeader::Size)
        return PARSE_TOO_SHORT;
    if (std::memcmp(data, "KDSOCKET", 8) != 0)
        return PARSE_BAD_MAGIC;
    out.fromBytes(reinterpret_cast<const uint8_t *>(data));
    if (KD::headerCheckText(out.getDigits()) != out.getCheck())
        return PARSE_BAD_CHECK;
    return PARSE_OK;
}

KD::Wire::Writer KDSocketStructure::startMessage(uint64_t total)
{
    // The upper bound is tested on 64 bits, before the cast to int. Two 4-byte fields give 152 + 8
    // = 160: the writer then starts at byte 152 with 8 bytes left.
    if (total < KDSocketHeader::Size
        || total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
        || allocateBuffer(static_cast<int>(total)) != 0) {
        freeBuffer();
        return {};
    }
    KDSocketHeader header;
    buildHeader(header);
    uint8_t *bytes = reinterpret_cast<uint8_t *>(buffer.get());
    header.toBytes(bytes);
    return KD::Wire::Writer(bytes, static_cast<size_t>(size), KDSocketHeader::Size);
}

char *KDSocketStructure::writeFields(std::initializer_list<KD::Wire::Field> fields)
{
    uint64_t total = KDSocketHeader::Size;
    for (const KD::Wire::Field &field : fields)
        total += field.size();
    KD::Wire::Writer w = startMessage(total);
    if (!w.isValid())
        return nullptr;
    for (const KD::Wire::Field &field : fields)
        field.write(w);
    return getBuffer();
}

int KDSocketStructure::readFields(const char *data, uint32_t count,
                                  std::initializer_list<KD::Wire::Field> fields)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    // Values wait here until every field has been read, so a message cut short stores none of
    // them; its timestamp has already been taken over by startParse.
    std::vector<KD::Wire::Field::Read> read(fields.size());
    size_t i = 0;
    for (const KD::Wire::Field &field : fields) {
        if (!field.read(r, read[i++]))
            return PARSE_TOO_SHORT;
    }
    i = 0;
    for (const KD::Wire::Field &field : fields)
        field.store(read[i++]);
    return PARSE_OK;
}

KD::Wire::Writer KDSocketStructure::startItemList(uint64_t total, int32_t userId, uint32_t items)
{
    // total must cover the header, the 8 bytes written here and all items that the caller appends.
    KD::Wire::Writer w = startMessage(total);
    w.i32(userId);
    w.u32(items);
    return w;
}

KDSocketStructure::ItemList KDSocketStructure::startItemList(const char *data, uint32_t count,
                                                             uint32_t maxItems)
{
    ItemList list;
    list.result = startParse(data, count, list.reader);
    if (list.result != PARSE_OK)
        return list;
    if (!list.reader.has(8)) {
        list.result = PARSE_TOO_SHORT;
        return list;
    }
    list.userId = list.reader.i32();
    list.items = list.reader.u32();
    // The count comes from the message itself. It stays in the list even when over maxItems, so
    // result must be checked before looping over items.
    if (list.items > maxItems)
        list.result = PARSE_BAD_DATA;
    return list;
}

int KDSocketStructure::startParse(const char *data, uint32_t count, KD::Wire::Reader &reader)
{
    KDSocketHeader header;
    const int result = parseHeader(data, count, header);
    if (result != PARSE_OK)
        return result;
    if (header.type != static_cast<uint32_t>(type))
        return PARSE_WRONG_TYPE;
    setTimestamp(header.timeStamp);
    reader = readerFor(data, count);
    return PARSE_OK;
}

KD::Wire::Reader KDSocketStructure::readerFor(const char *data, uint32_t count)
{
    return KD::Wire::Reader(reinterpret_cast<const uint8_t *>(data), count, KDSocketHeader::Size);
}
