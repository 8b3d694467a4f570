/*
 * Keeps one user account, turns it into a tagged binary record and back, and compares a password
 * with a stored hash. Export and ImportUnsafe walk the same fields in the same order, so a field
 * added to one needs its counterpart at the same place in the other. Import wraps ImportUnsafe so
 * that a record that ends early becomes an error code instead of an exception. Whichever way
 * BinInfo is replaced or dropped, its old bytes are wiped first.
 */
#include "CXRUser.h"

#include "CHash.h"
#include "CUCryptText.h"
#include "KDLogLine.h"
#include "KdCrypt.h"
#include "XRRecord.h"

using kdwin::HRESULT;

namespace {
// Holds password data read from a record until it is handed over, and wipes
// it when the read ends before that.
struct WipedBuffer
{
    CUBuffer buffer;
    ~WipedBuffer() { buffer.Wipe(); }
};
} // namespace

// The text NULL can never equal a hexadecimal digest, so no password matches a new object's
// PasswordHash until a real one is set.
CXRUser::CXRUser() : PasswordHash(u"NULL") {}

// The members are listed by hand here and in operator=, so a new field must be added to both or
// copies lose it.
CXRUser::CXRUser(const CXRUser &other)
    : IXRSerialize(other)
    , Name(other.Name)
    , Profile(other.Profile)
    , RID(other.RID)
    , Options(other.Options)
    , BinInfo(other.BinInfo)
    , Value(other.Value)
    , entries(other.entries)
    , UserID(other.UserID)
    , PasswordHash(other.PasswordHash)
    , PasswordType(other.PasswordType)
    , PasswordSalt(other.PasswordSalt)
{
}

CXRUser &CXRUser::operator=(const CXRUser &other)
{
    // Assigning an object to itself would otherwise wipe BinInfo before copying it from itself.
    if (this != &other) {
        Name = other.Name;
        Profile = other.Profile;
        RID = other.RID;
        Options = other.Options;
        // The old bytes go before the buffer is reused or moved.
        BinInfo.Wipe();
        BinInfo = other.BinInfo;
        Value = other.Value;
        entries = other.entries;
        UserID = other.UserID;
        PasswordHash = other.PasswordHash;
        PasswordType = other.PasswordType;
        PasswordSalt = other.PasswordSalt;
    }
    return *this;
}

CXRUser::~CXRUser()
{
    BinInfo.Wipe();
}

void CXRUser::dropBinInfo()
{
    BinInfo.Wipe();
    BinInfo.Free();
}

void CXRUser::reset()
{
    Options = 0;
    Name.clear();
    Profile.clear();
    dropBinInfo();
    Value = 0;
    entries.clear();
}

HRESULT CXRUser::Export(CUBuffer &target)
{
    // The first append that fails ends the export; fields appended before it stay in target.
    if (!target.AppendValue<uint32_t>(Magic) || !target.AppendValue<uint32_t>(Options)
        || !target.AppendValue<int32_t>(RID) || !target.AppendText(Name)
        || !target.AppendText(Profile))
        return XRRecord::writeFailure();
    HRESULT hr = BinInfo.Export(target);
    if (hr < 0)
        return hr;
    // The entry count goes ahead of the entries because ImportUnsafe reads exactly that many.
    if (!target.AppendValue<int32_t>(Value)
        || !target.AppendValue<uint32_t>(static_cast<uint32_t>(entries.size())))
        return XRRecord::writeFailure();
    for (const CXRUserEntry &entry : entries)
        if ((hr = entry.Export(target)) < 0)
            return hr;
    if (!target.AppendValue<uint32_t>(UserID) || !target.AppendText(PasswordHash)
        || !target.AppendValue<uint32_t>(PasswordType)
        || !target.AppendValue<uint32_t>(PasswordSalt))
        return XRRecord::writeFailure();
    return 0;
}

HRESULT CXRUser::ImportUnsafe(CUBuffer &source)
{
    // The magic is tested before reset, so a record of another kind leaves the object untouched. A
    // failure further down leaves it partly filled.
    if (XRRecord::readU32(source) != Magic)
        return XRRecord::BadArguments;
    reset();
    Options = XRRecord::readU32(source);
    RID = XRRecord::readI32(source);
    Name = XRRecord::readText(source);
    Profile = XRRecord::readText(source);
    WipedBuffer binInfo;
    HRESULT hr = XRRecord::readBlob(source, binInfo.buffer);
    if (hr < 0)
        return hr;
    Value = XRRecord::readI32(source);
    BinInfo = std::move(binInfo.buffer);
    const uint32_t count = XRRecord::readU32(source);
    for (uint32_t i = 0; i < count; ++i) {
        CXRUserEntry entry;
        // A truncated entry comes back as InvalidData rather than as a fault, because the entry's
        // Import has its own guard. Entries read before it stay in the list.
        if ((hr = entry.Import(source)) < 0)
            return hr;
        entries.push_back(std::move(entry));
    }
    UserID = XRRecord::readU32(source);
    PasswordHash = XRRecord::readText(source);
    // The record gives the type four bytes, as Export writes it, while the field keeps only the
    // low eight bits.
    PasswordType = static_cast<uint8_t>(XRRecord::readU32(source));
    PasswordSalt = XRRecord::readU32(source);
    return 0;
}

HRESULT CXRUser::Import(CUBuffer &source)
{
    return XRRecord::guarded([&] { return ImportUnsafe(source); });
}

bool CXRUser::checkPassword(const std::u16string &password, uint8_t type,
                            const std::u16string &hash, uint32_t salt)
{
    KDLogLine::trace() << "CXRUser::checkPassword"
                       << " IN";
    auto out = [](bool result) {
        KDLogLine::trace() << "CXRUser::checkPassword"
                           << " OUT";
        return result;
    };
    kdwin::ALG_ID algorithm;
    switch (type) {
    case Sha1Salted:
    case Sha1:
        algorithm = kdwin::CALG_SHA1;
        break;
    case Sha256:
        algorithm = kdwin::CALG_SHA_256;
        break;
    default:
        KDLogLine::fatal() << "Undefined password type";
        return out(false);
    }

    CHash hasher;
    hasher.Create(algorithm);
    // The copy of the password is wiped on each return below, whatever the result.
    WipedBuffer data;
    data.buffer.AppendString(password);
    CUBuffer saltBytes;
    if (type == Sha1Salted)
        saltBytes.AppendValue<uint32_t>(salt);
    CUBuffer digest;
    if (hasher.Buffer(&data.buffer, digest, type == Sha1Salted ? &saltBytes : nullptr) < 0) {
        KDLogLine::fatal() << "CHash::Buffer failed";
        return out(false);
    }
    CUBuffer hexText;
    std::u16string hex;
    // A SHA-1 digest of 20 bytes gives 40 hexadecimal digits and a SHA-256 digest of 32 bytes
    // gives 64, so a hash of another length cannot match.
    if (CUBinaryToHex(digest, hexText) < 0 || !hexText.ReadString(hex))
        return out(false);
    return out(hex == hash);
}
