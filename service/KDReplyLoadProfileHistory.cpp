/*
 * Moves a profile's history between the members and a body of two length-prefixed record blocks,
 * pages before times, closed by a 12-byte record of id, begin and end. Parsing checks both block
 * lengths and the closing record before it stores anything, then goes back to the blocks through
 * saved readers. Writing emits the records field by field, so padding inside the structs never
 * reaches the wire.
 */
#include "KDReplyLoadProfileHistory.h"

#include "KDLogLine.h"

namespace {
const char kPrefix[] = "KDReplyLoadProfileHistory: ";

// Takes the 28 bytes of one record without checking that they are there; the caller has checked
// the whole block.
STBlockingPages readPages(KD::Wire::Reader &r)
{
    STBlockingPages record;
    record.day = r.i32();
    record.outsideHours = r.i32();
    record.blocked[0] = r.i32();
    record.blocked[1] = r.i32();
    // Kept so that toByteArray can send these 12 bytes on as they came.
    r.bytes(record.rest, sizeof record.rest);
    return record;
}

STBlockingTimes readTimes(KD::Wire::Reader &r)
{
    STBlockingTimes record;
    record.day = r.i32();
    record.minutes = r.i32();
    record.night = r.u8();
    r.bytes(record.rest, sizeof record.rest);
    return record;
}
} // namespace

KDReplyLoadProfileHistory::KDReplyLoadProfileHistory() : KDSocketStructure(Code) {}

void KDReplyLoadProfileHistory::getProfileHistory(KDProfileHistory &history) const
{
    history.id = id;
    history.begin = begin;
    history.end = end;
    history.times = times;
    history.pages = pages;
}

void KDReplyLoadProfileHistory::setProfileHistory(const KDProfileHistory &history)
{
    id = history.id;
    begin = history.begin;
    end = history.end;
    times = history.times;
    pages = history.pages;
}

int KDReplyLoadProfileHistory::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int parsed = startParse(data, count, r);
    if (parsed != PARSE_OK)
        return parsed;

    if (!r.has(4))
        return PARSE_TOO_SHORT;
    const uint32_t pagesBytes = r.u32();
    KDLogLine::fatal() << kPrefix << "size of size of vector STBlockingPages: " << pagesBytes;
    // Only whole records are accepted: 56 bytes make 2 records, 57 are bad data. This comes before
    // the comparison with the data left, so an uneven length gives PARSE_BAD_DATA even when the
    // data is short as well.
    if (pagesBytes % STBlockingPages::Size != 0) {
        KDLogLine::fatal() << kPrefix << "return BAD_BUFFER";
        return PARSE_BAD_DATA;
    }
    KDLogLine::fatal() << kPrefix
                       << "count of vector STBlockingPages: " << pagesBytes / STBlockingPages::Size;
    // The extra 4 bytes are the length of the times block, which is read right after the skip.
    if (!r.has(uint64_t(pagesBytes) + 4))
        return PARSE_TOO_SHORT;
    // This copy stays at the first page record while r moves on, so the records can be read once
    // the rest is checked.
    KD::Wire::Reader pagesBlock = r;
    r.skip(pagesBytes);

    const uint32_t timesBytes = r.u32();
    KDLogLine::fatal() << kPrefix << "size of size of vector STBlockingTimes: " << timesBytes;
    if (timesBytes % STBlockingTimes::Size != 0) {
        KDLogLine::fatal() << kPrefix << "return BAD_BUFFER";
        return PARSE_BAD_DATA;
    }
    KDLogLine::fatal() << kPrefix
                       << "count of vector STBlockingTimes: " << timesBytes / STBlockingTimes::Size;
    if (!r.has(uint64_t(timesBytes) + STProfileHistory_ID::Size))
        return PARSE_TOO_SHORT;
    KD::Wire::Reader timesBlock = r;
    r.skip(timesBytes);

    KDLogLine::fatal() << kPrefix << "size of size of vector STProfileHistory_ID: "
                       << STProfileHistory_ID::Size;
    // No error return follows from here on, so a rejected body leaves all five members as they
    // were.
    id = r.i32();
    begin = r.i32();
    end = r.i32();
    KDLogLine::fatal() << kPrefix << id << " begin: " << begin << " end: " << end;

    KDLogLine::fatal() << kPrefix << "copy 1 vectors";
    for (uint32_t i = 0; i < pagesBytes / STBlockingPages::Size; ++i)
        pages.push_back(readPages(pagesBlock));
    KDLogLine::fatal() << kPrefix << "copy 2 vectors";
    for (uint32_t i = 0; i < timesBytes / STBlockingTimes::Size; ++i)
        times.push_back(readTimes(timesBlock));
    KDLogLine::fatal() << kPrefix << "Finished";
    return PARSE_OK;
}

char *KDReplyLoadProfileHistory::toByteArray()
{
    const uint64_t pagesBytes = uint64_t(pages.size()) * STBlockingPages::Size;
    const uint64_t timesBytes = uint64_t(times.size()) * STBlockingTimes::Size;
    // 172 is 152 bytes ahead of the body, two 4-byte lengths and the 12-byte closing record. Two
    // page records and one times record give 172 + 56 + 12 = 240.
    KD::Wire::Writer w = startMessage(172 + pagesBytes + timesBytes);
    if (!w.isValid())
        return nullptr;
    KDLogLine::fatal() << kPrefix << "size of size of vector STBlockingPages: "
                       << static_cast<unsigned long long>(pagesBytes);
    KDLogLine::fatal() << kPrefix << "size of size of vector STBlockingTimes: "
                       << static_cast<unsigned long long>(timesBytes);
    KDLogLine::fatal() << kPrefix << "size of size of vector STProfileHistory_ID: "
                       << STProfileHistory_ID::Size;
    w.u32(static_cast<uint32_t>(pagesBytes));
    for (const STBlockingPages &record : pages) {
        w.i32(record.day);
        w.i32(record.outsideHours);
        w.i32(record.blocked[0]);
        w.i32(record.blocked[1]);
        w.bytes(record.rest, sizeof record.rest);
    }
    w.u32(static_cast<uint32_t>(timesBytes));
    for (const STBlockingTimes &record : times) {
        w.i32(record.day);
        w.i32(record.minutes);
        w.u8(record.night);
        w.bytes(record.rest, sizeof record.rest);
    }
    w.i32(id);
    w.i32(begin);
    w.i32(end);
    return getBuffer();
}
