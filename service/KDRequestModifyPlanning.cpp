/*
 * Carries a user id and a full 336-byte week, so a planning is replaced whole and never in part.
 */
#include "KDRequestModifyPlanning.h"

#include <algorithm>

KDRequestModifyPlanning::KDRequestModifyPlanning() : KDSocketStructure(Code) {}

void KDRequestModifyPlanning::setPlanning(const uint8_t *table)
{
    // Reads exactly 336 bytes from table, whatever its real length.
    std::copy(table, table + planning.size(), planning.begin());
}

char *KDRequestModifyPlanning::toByteArray()
{
    // 492 is 152 + 4 + 336.
    KD::Wire::Writer w = startMessage(492);
    if (!w.isValid())
        return nullptr;
    w.i32(userId);
    w.bytes(planning.data(), planning.size());
    return getBuffer();
}

int KDRequestModifyPlanning::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    // 340 is the user id and the table together.
    if (!r.has(340))
        return PARSE_TOO_SHORT;
    const int32_t readUserId = r.i32();
    std::array<uint8_t, 336> readPlanning;
    r.bytes(readPlanning.data(), readPlanning.size());
    userId = readUserId;
    planning = readPlanning;
    return PARSE_OK;
}
