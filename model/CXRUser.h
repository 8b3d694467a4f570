// One account of the filtering service's configuration: bound to a Windows
// account by its RID, with its profile's name, option flags, its number in
// the service and its password hash.
#pragma once

#include "CUBuffer.h"
#include "CXRUserEntry.h"
#include "IXRSerialize.h"

#include <string>
#include <vector>

class CXRUser : public IXRSerialize
{
public:
    static constexpr uint32_t Magic = 0x5A33D4FF;

    // Options
    static constexpr uint32_t USER = 0x1;
    static constexpr uint32_t WINUSER = 0x2;
    static constexpr uint32_t DOMAINUSER = 0x4;
    static constexpr uint32_t DELETED = 0x8;
    static constexpr uint32_t ADMIN = 0x10;
    static constexpr uint32_t LOGGED = 0x20;
    static constexpr uint32_t HIDDEN = 0x40;
    static constexpr uint32_t DEFAULTUSER = 0x80;
    static constexpr uint32_t DISABLED = 0x100;
    static constexpr uint32_t DISCONNECTEDUSER = 0x200;

    // PasswordType
    static constexpr uint8_t Sha1 = 1;
    static constexpr uint8_t Sha1Salted = 2;
    static constexpr uint8_t Sha256 = 3;

    CXRUser();
    CXRUser(const CXRUser &other);
    CXRUser &operator=(const CXRUser &other);
    ~CXRUser() override;

    // Clears the account's description and its legacy password data; RID,
    // UserID and the password fields stay.
    void reset();

    kdwin::HRESULT Export(CUBuffer &target) override;
    kdwin::HRESULT Import(CUBuffer &source) override;
    kdwin::HRESULT ImportUnsafe(CUBuffer &source);

    // Whether password gives hash under the stored form of type (1 SHA-1,
    // 2 SHA-1 followed by the salt's 4 bytes, 3 SHA-256), hashing the text's
    // UTF-16LE units and its NUL. The hash must match as lower-case
    // hexadecimal text, exactly.
    static bool checkPassword(const std::u16string &password, uint8_t type,
                              const std::u16string &hash, uint32_t salt);

    std::u16string Name;
    std::u16string Profile;
    int32_t RID = 0;
    uint32_t Options = 0;
    // Legacy binary password hash: always wiped before its memory is given
    // back or reused.
    CUBuffer BinInfo;
    int32_t Value = 0;
    std::vector<CXRUserEntry> entries;
    uint32_t UserID = 0;
    std::u16string PasswordHash;
    uint8_t PasswordType = Sha1Salted;
    uint32_t PasswordSalt = 0;

private:
    void dropBinInfo();
};
