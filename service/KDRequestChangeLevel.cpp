/*
 * Carries a user id and a protection level, packed in five bytes after the start of the message.
 */
#include "KDRequestChangeLevel.h"

KDRequestChangeLevel::KDRequestChangeLevel() : KDSocketStructure(Code) {}

char *KDRequestChangeLevel::toByteArray()
{
    // 157 is 152 + 4 for the user id + 1 for the level.
    KD::Wire::Writer w = startMessage(157);
    if (!w.isValid())
        return nullptr;
    w.i32(userId);
    w.u8(level);
    return getBuffer();
}

int KDRequestChangeLevel::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int result = startParse(data, count, r);
    if (result != PARSE_OK)
        return result;
    // Checked before any read, so a short message leaves both members unchanged.
    if (!r.has(5))
        return PARSE_TOO_SHORT;
    const int32_t readUserId = r.i32();
    const KD::UserLevel readLevel = static_cast<KD::UserLevel>(r.u8());
    userId = readUserId;
    level = readLevel;
    return PARSE_OK;
}
