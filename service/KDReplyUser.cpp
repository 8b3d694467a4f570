/*
 * Carries a user and a profile as two lengths followed by two records, each in the form that its
 * own Export writes and its own Import reads. Parsing copies each record into a buffer of its own
 * and imports it from there. Writing exports both records first, because startMessage needs their
 * sizes.
 */
#include "KDReplyUser.h"

#include "CUBuffer.h"
#include "KDLogLine.h"

namespace {
// The user record carries the legacy password hash: leave no copy behind.
struct WipedBuffer
{
    CUBuffer buffer;
    // Runs on every way out of the function, the early returns for bad data included.
    ~WipedBuffer() { buffer.Wipe(); }
};
} // namespace

KDReplyUser::KDReplyUser() : KDSocketStructure(Code) {}

int KDReplyUser::fromByteArray(const char *data, uint32_t count)
{
    KD::Wire::Reader r;
    const int parsed = startParse(data, count, r);
    if (parsed != PARSE_OK)
        return parsed;
    if (!r.has(8))
        return PARSE_TOO_SHORT;
    const uint32_t userBytes = r.u32();
    const uint32_t profileBytes = r.u32();
    if (!r.has(uint64_t(userBytes) + profileBytes))
        return PARSE_TOO_SHORT;

    // Taken after both lengths are read, when the position is that of the first record. A user
    // record of 40 bytes puts the profile at userStart + 40.
    const char *userStart = data + r.getPosition();
    const char *profileStart = userStart + userBytes;

    // Read into fresh objects so that a rejected record leaves the members as
    // they were instead of half-filled.
    WipedBuffer userBuffer;
    if (!userBuffer.buffer.Write(userStart, userBytes, 0))
        return PARSE_BAD_DATA;
    CXRUser readUser;
    kdwin::HRESULT hres = readUser.Import(userBuffer.buffer);
    KDLogLine::debug() << "hres = " << hres;
    if (hres != 0) {
        KDLogLine::fatal() << "Import user failed (INVALID DATA)!!!";
        return PARSE_BAD_DATA;
    }

    CUBuffer profileBuffer;
    if (!profileBuffer.Write(profileStart, profileBytes, 0))
        return PARSE_BAD_DATA;
    CXRProfile readProfile;
    hres = readProfile.Import(profileBuffer);
    KDLogLine::debug() << "hres = " << hres;
    if (hres != 0) {
        KDLogLine::fatal() << "Import profile failed (INVALID DATA)!!!";
        return PARSE_BAD_DATA;
    }

    // Both imports have succeeded by now, so a bad profile cannot leave a new user beside the old
    // profile.
    user = readUser;
    profile = readProfile;
    return PARSE_OK;
}

char *KDReplyUser::toByteArray()
{
    WipedBuffer userRecord;
    CUBuffer &userBuffer = userRecord.buffer;
    CUBuffer profileBuffer;
    // A failed user export ends the message at once, without exporting the profile.
    if (user.Export(userBuffer) != 0 || profile.Export(profileBuffer) != 0)
        return nullptr;
    const uint32_t userBytes = userBuffer.GetSize();
    const uint32_t profileBytes = profileBuffer.GetSize();
    KD::Wire::Writer w = startMessage(160 + uint64_t(userBytes) + profileBytes);
    if (!w.isValid())
        return nullptr;
    w.u32(userBytes);
    w.u32(profileBytes);
    w.bytes(userBuffer.GetData(), userBytes);
    w.bytes(profileBuffer.GetData(), profileBytes);
    return getBuffer();
}
