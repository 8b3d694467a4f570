/*
 * Checks hashing, provider contexts and the hex and Base64 conversions against known digests and
 * texts, then makes single crypto calls fail to see what each step reports and keeps. CHash needs
 * a successful Create before Buffer, and a new Create before the next value. Faults, recorded
 * acquire calls and live handle counts are shared state behind the hooks, so the fixture resets or
 * measures them around each test. Results are compared as unsigned codes, and many cases also
 * check that a failed call leaves its output or handle as it was.
 */
#include "CHash.h"
#include "CUBuffer.h"
#include "CUCryptProv.h"
#include "CUCryptText.h"
#include "KdCrypt.h"
#include "KdPlatform.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using namespace kdwin;
namespace hooks = kdwin::testing;
using hooks::CryptCall;
using hooks::CryptFault;

namespace {

// An HRESULT is signed and failures have the top bit set, so it is made unsigned to compare with
// literals such as 0x80070005.
uint32_t code(HRESULT hr)
{
    return static_cast<uint32_t>(hr);
}

// Takes the string's full length, embedded NULs included, and adds no NUL of its own, unlike a
// CUBuffer built from a u"" text.
CUBuffer bytesOf(const std::string &bytes)
{
    CUBuffer buffer;
    buffer.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return buffer;
}

// Lower case, two digits a byte, to match the digests as written in the tables.
std::string hexOf(const CUBuffer &buffer)
{
    std::string out;
    char pair[3];
    for (uint32_t i = 0; i < buffer.GetSize(); ++i) {
        std::snprintf(pair, sizeof pair, "%02x", buffer.GetData()[i]);
        out += pair;
    }
    return out;
}

// The text of a UTF-16 buffer, which must end with its one NUL.
std::u16string textOf(const CUBuffer &buffer)
{
    std::u16string text;
    // Reading moves the cursor, so it is done on a copy, which starts at 0 wherever the original
    // stands.
    CUBuffer copy(buffer);
    EXPECT_TRUE(copy.ReadString(text));
    EXPECT_EQ(copy.Remaining(), 0u) << "the text ends with its only NUL";
    return text;
}

// Widens char by char, which is right for ASCII, such as hex digits.
std::u16string wide(const std::string &ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// Finds leaked handles by comparing live counts before and after a test. The objects local to a
// test are destroyed before TearDown runs, so their destructors are covered too.
class Crypto : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Faults and recorded calls outlive the test that made them, so both are emptied before
        // this one starts.
        hooks::clearCryptFaults();
        hooks::takeAcquireCalls();
        contexts = hooks::liveCryptContexts();
        hashes = hooks::liveCryptHashes();
    }
    void TearDown() override
    {
        hooks::clearCryptFaults();
        EXPECT_EQ(hooks::liveCryptContexts(), contexts) << "a context was left behind";
        EXPECT_EQ(hooks::liveCryptHashes(), hashes) << "a hash was left behind";
    }

    // Counts at the start of the test. Checks add to them instead of assuming zero.
    int contexts = 0;
    int hashes = 0;
};

} // namespace

TEST_F(Crypto, HashValuesMatchIndependentDigests)
{
    // printf '...' | sha1sum / sha256sum; u"abc" is 'a\0b\0c\0\0\0'.
    const std::string abc = "abc";
    // The length is given because the constructor would otherwise stop at the first NUL and keep
    // just "a".
    const std::string abcWide("a\0b\0c\0\0\0", 8);
    const std::string salt("\x78\x56\x34\x12", 4); // 0x12345678, least significant first
    // Gives a second buffer that is present but empty, which must hash like no second buffer at
    // all.
    const std::string none;
    struct Case
    {
        ALG_ID algorithm;
        std::string data;
        const std::string *salt; // null: no second buffer
        const char *digest;
    } cases[] = {
        {CALG_SHA1, abc, nullptr, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {CALG_SHA_256, abc, nullptr,
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {CALG_SHA1, abcWide, nullptr, "710a9ab5e5cda543fa5f3de349a1a1466e0104ad"},
        {CALG_SHA_256, abcWide, nullptr,
         "54f0a6ab7fb3d5cec5075b63ab8756fdb01634129601bf5103b3f3e424509cdc"},
        {CALG_SHA1, abcWide, &salt, "a5ea5c38978615a122304acf3b9be6eb922e3de4"},
        {CALG_SHA_256, abcWide, &salt,
         "903fa9beec8033ecda995dcab64879e8146fc58d8cbbf45588db0140e289a9c2"},
        {CALG_SHA1, "", nullptr, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {CALG_SHA_256, "", &none,
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    };
    for (const Case &c : cases) {
        CHash hash;
        ASSERT_EQ(hash.Create(c.algorithm), 0);
        EXPECT_EQ(hash.GetAlgId(), c.algorithm);
        const CUBuffer data = bytesOf(c.data);
        const CUBuffer second = bytesOf(c.salt ? *c.salt : std::string());
        CUBuffer out;
        // The data goes in first and the salt after it, into one hash.
        ASSERT_EQ(hash.Buffer(&data, out, c.salt ? &second : nullptr), 0) << c.digest;
        EXPECT_EQ(hexOf(out), c.digest);

        CUBuffer text;
        ASSERT_EQ(CUBinaryToHex(out, text), 0);
        // Each byte becomes two UTF-16 digits, 4 bytes, and the NUL adds 2: 82 for the 20 bytes of
        // SHA-1, 130 for the 32 of SHA-256.
        EXPECT_EQ(text.GetSize(), 4 * out.GetSize() + 2);
        EXPECT_EQ(textOf(text), wide(c.digest));
    }
}

TEST_F(Crypto, TextHashedAsTheCallersDo)
{
    // The caller's text with its NUL, straight from a CUBuffer, on the
    // second value of one object after a fresh Create.
    CHash hash;
    const CUBuffer password(u"abc");
    ASSERT_EQ(password.GetSize(), 8u);
    CUBuffer out;
    ASSERT_EQ(hash.Create(CALG_SHA1), 0);
    ASSERT_EQ(hash.Buffer(&password, out), 0);

    EXPECT_EQ(code(hash.Buffer(&password, out)), 0x8009000Bu)
        << "a hash whose value was read takes no more data";

    // Reading the value finished the old hash. A new Create, here with another algorithm, makes
    // the same object usable again.
    ASSERT_EQ(hash.Create(CALG_SHA_256), 0);
    ASSERT_EQ(hash.Buffer(&password, out), 0);
    CUBuffer text;
    ASSERT_EQ(CUBinaryToHex(out, text), 0);
    EXPECT_EQ(text.GetSize(), 130u);
    EXPECT_EQ(textOf(text), u"54f0a6ab7fb3d5cec5075b63ab8756fdb01634129601bf5103b3f3e424509cdc");

    ASSERT_EQ(hash.Create(CALG_SHA_256), 0);
    ASSERT_EQ(hash.Buffer(nullptr, out), 0) << "a missing buffer hashes as empty";
    EXPECT_EQ(hexOf(out), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(Crypto, CreateZeroClosesEverything)
{
    // A new CHash already holds a context but no hash. Create swaps that context for the AES one,
    // so the live count stays one above the start.
    CHash hash;
    EXPECT_NE(hash.GetProvider(), 0u) << "built on a context of its own";
    EXPECT_EQ(hash.GetAlgId(), 0u);
    ASSERT_EQ(hash.Create(CALG_SHA_256), 0);
    EXPECT_EQ(hooks::liveCryptContexts(), contexts + 1) << "only the AES context is kept";
    EXPECT_EQ(hooks::liveCryptHashes(), hashes + 1);

    // Algorithm 0 asks for no hash: it succeeds, and both handles go.
    EXPECT_EQ(hash.Create(0), 0);
    EXPECT_EQ(hash.GetProvider(), 0u);
    EXPECT_EQ(hash.GetHash(), 0u);
    EXPECT_EQ(hooks::liveCryptContexts(), contexts);
    EXPECT_EQ(hooks::liveCryptHashes(), hashes);
    EXPECT_EQ(hash.GetAlgId(), 0u);

    const CUBuffer data(u"abc");
    // Filled beforehand, to show that a refused Buffer call does not touch its output.
    CUBuffer out = bytesOf("kept");
    EXPECT_EQ(code(hash.Buffer(&data, out)), 0x8007139Fu);
    EXPECT_EQ(hexOf(out), hexOf(bytesOf("kept")));

    CHash fresh;
    EXPECT_EQ(code(fresh.Buffer(&data, out)), 0x8007139Fu) << "a context but no hash yet";
}

// Create works in three steps: a PROV_RSA_FULL context, a PROV_RSA_AES context, then the hash
// object. A failed context step leaves no provider, while a failed hash step keeps the AES
// context.
TEST_F(Crypto, CreateReportsEachFailedStep)
{
    struct Case
    {
        const char *step;
        CryptFault fault;
        // The result and the last error can differ. For the first context the result carries the
        // fault's own code, 5 as 0x80070005, while the last error is 17. For the later steps both
        // carry the same number: 537 is 0x219 and 1631 is 0x65F.
        uint32_t result;
        DWORD lastError;
        bool keepsContext;
    } cases[] = {
        {"first context", {CryptCall::AcquireContext, 5, PROV_RSA_FULL}, 0x80070005u, 17, false},
        {"first context, no key set on retry",
         {CryptCall::AcquireContext, NTE_BAD_KEYSET, PROV_RSA_FULL},
         0x80090016u,
         17,
         false},
        {"AES context", {CryptCall::AcquireContext, 5, PROV_RSA_AES}, 0x80070219u, 537, false},
        {"hash object", {CryptCall::CreateHash, 8}, 0x8007065Fu, 1631, true},
    };
    for (Case &c : cases) {
        CHash hash;
        hooks::addCryptFault(c.fault);
        // A fault is used up by one call, and a missing key set is tried a second time, so the
        // retry needs a fault of its own to fail.
        if (c.fault.error == NTE_BAD_KEYSET)
            hooks::addCryptFault(c.fault);
        // Zeroed so that a value left by an earlier case cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(code(hash.Create(CALG_SHA1)), c.result) << c.step;
        EXPECT_EQ(GetLastError(), c.lastError) << c.step;
        EXPECT_EQ(hash.GetHash(), 0u) << c.step;
        EXPECT_EQ(hash.GetProvider() != 0, c.keepsContext) << c.step;
        EXPECT_EQ(hash.GetAlgId(), 0u) << c.step;
        hooks::clearCryptFaults();
    }

    CHash hash;
    SetLastError(0);
    // An unknown algorithm passes both context steps and ends like a failed hash object.
    EXPECT_EQ(code(hash.Create(0x8003 /* not offered */)), 0x8007065Fu);
    EXPECT_EQ(GetLastError(), 1631u);
    EXPECT_EQ(hash.GetAlgId(), 0u);
}

TEST_F(Crypto, CreateRetriesAMissingKeySetWithANewOne)
{
    CHash hash;
    // The constructor has already acquired a context. Dropping that record leaves the three calls
    // made by Create.
    hooks::takeAcquireCalls();
    // One fault, so the first try fails and the retry with CRYPT_NEWKEYSET succeeds.
    hooks::addCryptFault({CryptCall::AcquireContext, NTE_BAD_KEYSET, PROV_RSA_FULL});
    ASSERT_EQ(hash.Create(CALG_SHA_256), 0);
    EXPECT_EQ(hash.GetAlgId(), CALG_SHA_256);
    const auto calls = hooks::takeAcquireCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].flags, CRYPT_VERIFYCONTEXT);
    EXPECT_EQ(calls[1].provType, PROV_RSA_FULL);
    EXPECT_EQ(calls[1].flags, CRYPT_NEWKEYSET);
    EXPECT_EQ(calls[2].provType, PROV_RSA_AES);
    EXPECT_EQ(calls[2].flags, CRYPT_VERIFYCONTEXT);
}

TEST_F(Crypto, ProviderAcquisitionAndRelease)
{
    {
        CUCryptProv prov(static_cast<int>(PROV_RSA_FULL), nullptr, nullptr);
        EXPECT_NE(prov.GetProvider(), 0u);
        EXPECT_EQ(hooks::liveCryptContexts(), contexts + 1);

        // A second acquisition does not lose the first context.
        ASSERT_EQ(prov.Acquire(static_cast<int>(PROV_RSA_AES), nullptr, nullptr), 0);
        EXPECT_EQ(hooks::liveCryptContexts(), contexts + 1);

        // A failed release keeps the handle, so that the caller can try again. The fault is then
        // used up and the second Release succeeds.
        hooks::addCryptFault({CryptCall::ReleaseContext, 6});
        const HCRYPTPROV held = prov.GetProvider();
        EXPECT_EQ(code(prov.Release()), 0x80070006u);
        EXPECT_EQ(prov.GetProvider(), held);
        EXPECT_EQ(prov.Release(), 0);
        EXPECT_EQ(prov.GetProvider(), 0u);
        EXPECT_EQ(prov.Release(), 0) << "nothing held";
    }
    {
        // Drops the acquisitions of the block above, so that the two calls counted below are the
        // first try and its retry.
        hooks::takeAcquireCalls();
        hooks::addCryptFault({CryptCall::AcquireContext, NTE_BAD_KEYSET});
        CUCryptProv prov(static_cast<int>(PROV_RSA_FULL), u"box", u"maker");
        EXPECT_NE(prov.GetProvider(), 0u);
        const auto calls = hooks::takeAcquireCalls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].flags, CRYPT_NEWKEYSET);
        // The retry must repeat the caller's names, or the new key set would be made under another
        // container or provider.
        EXPECT_EQ(calls[1].container, u"box");
        EXPECT_EQ(calls[1].provider, u"maker");
    }
    {
        hooks::addCryptFault({CryptCall::AcquireContext, 5});
        // A constructor returns no code, so a failed acquisition shows as provider 0. The object
        // can still be used for another Acquire.
        CUCryptProv prov(static_cast<int>(PROV_RSA_FULL), nullptr, nullptr);
        EXPECT_EQ(prov.GetProvider(), 0u);
        EXPECT_EQ(hooks::takeAcquireCalls().size(), 1u) << "only a missing key set is retried";
        // NTE_BAD_PROV_TYPE is already an HRESULT and comes back unchanged, not wrapped as a Win32
        // error.
        EXPECT_EQ(code(prov.Acquire(99, nullptr, nullptr)), NTE_BAD_PROV_TYPE);
    }
    {
        // The destructor releases a context whose first release failed.
        CHash hash;
        ASSERT_EQ(hash.Create(CALG_SHA1), 0);
        hooks::addCryptFault({CryptCall::ReleaseContext, 6});
        // The hash is gone although the context could not be released. The context count in
        // TearDown then shows whether the destructor's second try worked.
        hash.Close();
        EXPECT_EQ(hash.GetHash(), 0u);
        EXPECT_NE(hash.GetProvider(), 0u);
    }
}

TEST_F(Crypto, BufferReportsEachFailedCall)
{
    // The cases follow the order of the calls in Buffer: hash the data, hash the salt, ask for the
    // digest's size, read the digest. A fault ending in 0, 1 lets the first such call pass and
    // hits the second, which separates salt from data and value from size.
    struct Case
    {
        const char *step;
        CryptFault fault;
        // Small Win32 codes are wrapped, 8 as 0x80070008, and NTE_BAD_HASH passes as it is. An
        // error of 0 would wrap to 0 and look like success, so it becomes 0x80004005.
        uint32_t result;
    } cases[] = {
        {"data", {CryptCall::HashData, 5}, 0x80070005u},
        {"salt", {CryptCall::HashData, 6, 0, 1}, 0x80070006u},
        {"measure", {CryptCall::GetHashParam, 8}, 0x80070008u},
        {"value", {CryptCall::GetHashParam, NTE_BAD_HASH, 0, 1}, NTE_BAD_HASH},
        {"no reason given", {CryptCall::HashData, 0}, 0x80004005u},
    };
    const CUBuffer data(u"abc");
    const CUBuffer salt = bytesOf("salt");
    for (const Case &c : cases) {
        CHash hash;
        ASSERT_EQ(hash.Create(CALG_SHA_256), 0);
        hooks::addCryptFault(c.fault);
        CUBuffer out;
        EXPECT_EQ(code(hash.Buffer(&data, out, &salt)), c.result) << c.step;
        hooks::clearCryptFaults();
    }
}

TEST_F(Crypto, HexText)
{
    // The old contents must be replaced, not added to: an empty input leaves just the NUL, 2
    // bytes.
    CUBuffer text = bytesOf("old contents");
    ASSERT_EQ(CUBinaryToHex(CUBuffer(), text), 0);
    EXPECT_EQ(text.GetSize(), 2u);
    EXPECT_EQ(textOf(text), u"");

    // Holds each of the 256 byte values once, so a wrong digit or a sign error above 0x7F shows
    // up.
    CUBuffer all;
    std::string expected;
    char pair[3];
    for (int i = 0; i < 256; ++i) {
        all.AppendValue(static_cast<uint8_t>(i));
        std::snprintf(pair, sizeof pair, "%02x", i);
        expected += pair;
    }
    ASSERT_EQ(CUBinaryToHex(all, text), 0);
    EXPECT_EQ(text.GetSize(), 4u * 256 + 2);
    EXPECT_EQ(textOf(text), wide(expected));

    // The same buffer in and out.
    CUBuffer same = bytesOf(std::string("\x00\xff\x10\xab", 4));
    // Four bytes grow to 4 * 4 + 2 = 18 in the same buffer, so the input must not be overwritten
    // or moved before it has been read.
    ASSERT_EQ(CUBinaryToHex(same, same), 0);
    EXPECT_EQ(textOf(same), u"00ff10ab");
}

TEST_F(Crypto, Base64TextAndBack)
{
    constexpr DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    // printf ... | base64 -w 0
    const std::string x100(100, 'x');
    // The first three rows cover two, one and no padding characters, and the fourth needs both '+'
    // and '/'.
    struct Case
    {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"f", u"Zg=="},
        {"fo", u"Zm8="},
        {"foo", u"Zm9v"},
        {std::string("\xfb\xff\xfe", 3), u"+//+"},
        {x100, u"eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4"
               u"eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4"
               u"eHh4eA=="},
    };
    for (const Case &c : cases) {
        CUBuffer text;
        ASSERT_EQ(CUBinaryToString(bytesOf(c.bytes), text, flags), 0);
        // Two bytes a character and two for the NUL: "Zg==" takes 10.
        EXPECT_EQ(text.GetSize(), 2 * c.text.size() + 2);
        EXPECT_EQ(textOf(text), c.text);

        CUBuffer back = bytesOf("old");
        ASSERT_EQ(CUStringToBinary(text, back, CRYPT_STRING_BASE64), 0);
        EXPECT_EQ(hexOf(back), hexOf(bytesOf(c.bytes)));
    }

    // Without the flag the text keeps its line breaks, which decode as well.
    CUBuffer broken;
    ASSERT_EQ(CUBinaryToString(bytesOf(x100), broken, CRYPT_STRING_BASE64), 0);
    const std::u16string lines = textOf(broken);
    // 100 bytes make 34 groups of four characters, 136 in all, on lines of 64, 64 and 8. The last
    // line has its break too, which gives three times two more.
    EXPECT_EQ(lines.size(), 136u + 3 * 2);
    EXPECT_EQ(lines.substr(64, 2), u"\r\n");
    CUBuffer back;
    ASSERT_EQ(CUStringToBinary(broken, back, CRYPT_STRING_BASE64), 0);
    EXPECT_EQ(hexOf(back), hexOf(bytesOf(x100)));

    CUBuffer empty;
    // Encoding nothing succeeds with an empty text, whereas decoding an empty text is an error in
    // Base64Failures.
    ASSERT_EQ(CUBinaryToString(CUBuffer(), empty, flags), 0);
    EXPECT_EQ(empty.GetSize(), 2u);
}

TEST_F(Crypto, Base64Failures)
{
    constexpr DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    const CUBuffer bytes = bytesOf("foo");
    // Conversion takes two calls, one to measure and one to fill. A failed measurement gives
    // 0x80004005 whatever its error was, while a failed filling passes its own error on, 8 as
    // 0x80070008.
    struct Case
    {
        const char *what;
        CryptFault fault;
        uint32_t result;
    } toText[] = {
        {"zero measured", {CryptCall::BinaryToString, 0, 0, 0, true}, 0x80004005u},
        {"measuring fails", {CryptCall::BinaryToString, 5}, 0x80004005u},
        {"filling fails", {CryptCall::BinaryToString, 8, 0, 1}, 0x80070008u},
    };
    for (const Case &c : toText) {
        hooks::addCryptFault(c.fault);
        CUBuffer text = bytesOf("kept");
        EXPECT_EQ(code(CUBinaryToString(bytes, text, flags)), c.result) << c.what;
        EXPECT_EQ(hexOf(text), hexOf(bytesOf("kept"))) << c.what;
        hooks::clearCryptFaults();
    }

    // Text that cannot be decoded gives 0x8007000D. A fifth character carries 6 bits, too few for
    // a byte, so "Zm9vY" is refused as a whole and not cut to "foo". A text of length zero gives
    // 0x80004005, with or without its NUL.
    struct Text
    {
        const char *what;
        CUBuffer text;
        uint32_t result;
    } toBytes[] = {
        {"not Base64", CUBuffer(u"Zm9v!"), 0x8007000Du},
        {"a lone character", CUBuffer(u"Zm9vY"), 0x8007000Du},
        {"nothing to decode", CUBuffer(u""), 0x80004005u},
        {"empty buffer", CUBuffer(), 0x80004005u},
    };
    for (const Text &t : toBytes) {
        CUBuffer out = bytesOf("kept");
        EXPECT_EQ(code(CUStringToBinary(t.text, out, CRYPT_STRING_BASE64)), t.result) << t.what;
        EXPECT_EQ(hexOf(out), hexOf(bytesOf("kept"))) << t.what;
    }

    // Measuring passes and the second call, which fills the output, fails.
    hooks::addCryptFault({CryptCall::StringToBinary, 8, 0, 1});
    CUBuffer out;
    EXPECT_EQ(code(CUStringToBinary(CUBuffer(u"Zm9v"), out, CRYPT_STRING_BASE64)), 0x80070008u);
}

TEST_F(Crypto, Base64TextWithoutItsNul)
{
    // A text cut before its NUL, or with an odd last byte, is still read
    // only within the buffer.
    CUBuffer text;
    // Appended unit by unit, so no NUL follows: four units, 8 bytes.
    for (char16_t unit : std::u16string(u"Zm9v"))
        text.AppendValue(static_cast<uint16_t>(unit));
    // A ninth byte is half a unit. It must be left out, because taking it as a character would
    // mean reading a tenth byte that is not there.
    text.AppendValue(static_cast<uint8_t>('Y'));
    CUBuffer out;
    ASSERT_EQ(CUStringToBinary(text, out, CRYPT_STRING_BASE64), 0);
    EXPECT_EQ(hexOf(out), hexOf(bytesOf("foo")));
}
