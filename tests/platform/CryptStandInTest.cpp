/*
 * Pins the results, lengths and error codes of the CryptoAPI calls for contexts, hashes and Base64
 * text. A hash is created on a context, takes data until its value is read, and is then destroyed;
 * the Base64 calls need no handle. The fixture compares the number of live handles before and
 * after a test, so a test has to give back what it acquires. Forced faults and the record of
 * acquire calls outlast a single test, so they are emptied around it.
 */
#include "KdCrypt.h"
#include "KdPlatform.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kdwin;
namespace hooks = kdwin::testing;

namespace {

// Setup and teardown bracket a test with handle counts. Tests that stop early at an ASSERT still
// pass through the teardown, which then reports the handles they left open.
class CryptStandIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hooks::clearCryptFaults();
        // The returned record is dropped; taking it leaves the list empty, so a test that reads it
        // later sees its own calls.
        hooks::takeAcquireCalls();
        // The counts are a baseline, not an expected zero, so handles already open elsewhere in
        // the process do not matter.
        contexts = hooks::liveCryptContexts();
        hashes = hooks::liveCryptHashes();
    }
    void TearDown() override
    {
        // A fault that never fired would otherwise hit a later test.
        hooks::clearCryptFaults();
        EXPECT_EQ(hooks::liveCryptContexts(), contexts);
        EXPECT_EQ(hooks::liveCryptHashes(), hashes);
    }

    // Acquires a context without a key container. A failure is reported but does not stop the
    // test, and 0 is returned; the caller releases the context.
    HCRYPTPROV acquire(DWORD type)
    {
        HCRYPTPROV prov = 0;
        EXPECT_TRUE(CryptAcquireContextW(&prov, nullptr, nullptr, type, CRYPT_VERIFYCONTEXT));
        return prov;
    }

    int contexts = 0;
    int hashes = 0;
};

std::string hex(const BYTE *data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        // The high half comes first and keeps its leading zero: 0x0C gives "0c".
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0xF];
    }
    return out;
}

// Encodes in two calls, as a caller would. The measured length includes the NUL and the written
// one does not: "foo" with line breaks measures 7 and writes 6. A failed call returns a text in
// angle brackets, which no expected value equals.
std::u16string toBase64(const std::string &bytes, DWORD flags)
{
    DWORD length = 0;
    const BYTE *data = reinterpret_cast<const BYTE *>(bytes.data());
    const DWORD size = static_cast<DWORD>(bytes.size());
    if (!CryptBinaryToStringW(data, size, flags, nullptr, &length))
        return u"<measure failed>";
    // The filler is not a Base64 character, so a place the call leaves unwritten shows up in the
    // comparison.
    std::u16string text(length, u'#');
    DWORD written = length;
    if (!CryptBinaryToStringW(data, size, flags, &text[0], &written))
        return u"<fill failed>";
    EXPECT_EQ(written, length - 1) << "the filled text is counted without its NUL";
    EXPECT_EQ(text[written], u'\0');
    text.resize(written);
    return text;
}

} // namespace

TEST_F(CryptStandIn, ContextsOfBothTypesAndTheirErrors)
{
    const HCRYPTPROV full = acquire(PROV_RSA_FULL);
    const HCRYPTPROV aes = acquire(PROV_RSA_AES);
    EXPECT_NE(full, 0u);
    EXPECT_NE(aes, 0u);
    EXPECT_NE(full, aes);
    EXPECT_EQ(hooks::liveCryptContexts(), contexts + 2);

    HCRYPTPROV prov = 0;
    // A new key set may be named, and its context is released like the others.
    EXPECT_TRUE(CryptAcquireContextW(&prov, u"box", nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET));
    EXPECT_TRUE(CryptReleaseContext(prov, 0));

    // Each row has one thing wrong, so the error code shows which check refused it.
    struct Case
    {
        DWORD type;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {13, CRYPT_VERIFYCONTEXT, NTE_BAD_PROV_TYPE},
        {PROV_RSA_FULL, 0, NTE_BAD_KEYSET}, // no container to open
        {PROV_RSA_AES, 0x10, NTE_BAD_FLAGS},
    };
    for (const Case &c : cases) {
        prov = 0;
        SetLastError(0);
        EXPECT_FALSE(CryptAcquireContextW(&prov, nullptr, nullptr, c.type, c.flags));
        EXPECT_EQ(GetLastError(), c.error) << c.type << " " << c.flags;
        EXPECT_EQ(prov, 0u);
    }

    EXPECT_TRUE(CryptReleaseContext(full, 0));
    // The handle is dead after its first release.
    EXPECT_FALSE(CryptReleaseContext(full, 0));
    EXPECT_EQ(GetLastError(), NTE_BAD_UID);
    // Refused flags leave the context open, which is why the release with flags 0 below still
    // succeeds.
    EXPECT_FALSE(CryptReleaseContext(aes, 1));
    EXPECT_EQ(GetLastError(), NTE_BAD_FLAGS);
    EXPECT_TRUE(CryptReleaseContext(aes, 0));
}

TEST_F(CryptStandIn, Sha256OnlyOnAnAesContext)
{
    const HCRYPTPROV full = acquire(PROV_RSA_FULL);
    const HCRYPTPROV aes = acquire(PROV_RSA_AES);
    // SHA-1 works on both context types, SHA-256 needs the AES one. The last row passes a number
    // that was not handed out as a context, and the error then names the context instead of the
    // algorithm.
    struct Case
    {
        HCRYPTPROV prov;
        ALG_ID algorithm;
        DWORD error; // 0: created
    } cases[] = {
        {full, CALG_SHA1, 0},
        {aes, CALG_SHA1, 0},
        {aes, CALG_SHA_256, 0},
        {full, CALG_SHA_256, NTE_BAD_ALGID},
        {aes, 0x8003 /* MD5 */, NTE_BAD_ALGID},
        {aes, 0, NTE_BAD_ALGID},
        {0xDEAD, CALG_SHA1, NTE_BAD_UID},
    };
    for (const Case &c : cases) {
        HCRYPTHASH hash = 0;
        SetLastError(0);
        const BOOL ok = CryptCreateHash(c.prov, c.algorithm, 0, 0, &hash);
        EXPECT_EQ(ok, c.error == 0 ? TRUE : FALSE) << std::hex << c.algorithm;
        if (ok)
            EXPECT_TRUE(CryptDestroyHash(hash));
        else
            EXPECT_EQ(GetLastError(), c.error) << std::hex << c.algorithm;
    }
    EXPECT_TRUE(CryptReleaseContext(full, 0));
    EXPECT_TRUE(CryptReleaseContext(aes, 0));
}

// Follows one hash through its whole life: data in pieces, questions about it, the value, refused
// data and destruction. The order matters, because reading the value closes the hash to more data.
TEST_F(CryptStandIn, HashParametersAndOneValuePerHash)
{
    const HCRYPTPROV aes = acquire(PROV_RSA_AES);
    HCRYPTHASH hash = 0;
    ASSERT_TRUE(CryptCreateHash(aes, CALG_SHA_256, 0, 0, &hash));
    const BYTE abc[] = {'a', 'b', 'c'};
    // "a", then "bc", then nothing at all must give the digest of "abc" in one piece.
    ASSERT_TRUE(CryptHashData(hash, abc, 1, 0));
    ASSERT_TRUE(CryptHashData(hash, abc + 1, 2, 0));
    ASSERT_TRUE(CryptHashData(hash, nullptr, 0, 0));

    BYTE word[4] = {};
    DWORD length = 4;
    ASSERT_TRUE(CryptGetHashParam(hash, HP_ALGID, word, &length, 0));
    // The number is stored low byte first: CALG_SHA_256 is 0x800C, which reads 0c 80 00 00. The
    // size below is 32, or 0x20, in the same order.
    EXPECT_EQ(hex(word, 4), "0c800000");
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHSIZE, word, &length, 0));
    EXPECT_EQ(hex(word, 4), "20000000");

    // The measuring call and a short buffer both leave the hash open.
    length = 0;
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, nullptr, &length, 0));
    EXPECT_EQ(length, 32u);
    BYTE value[40] = {};
    // One byte short: the call fails, but writes the needed 32 into the length.
    length = 31;
    EXPECT_FALSE(CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(length, 32u);
    // Empty data changes no digest, so it can test whether the hash is still open.
    EXPECT_TRUE(CryptHashData(hash, nullptr, 0, 0));

    length = sizeof value;
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0));
    EXPECT_EQ(length, 32u);
    // printf 'abc' | sha256sum
    EXPECT_EQ(hex(value, length),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    EXPECT_FALSE(CryptHashData(hash, abc, 3, 0));
    EXPECT_EQ(GetLastError(), NTE_BAD_HASH_STATE);
    BYTE again[32] = {};
    length = sizeof again;
    // The value can be read again after closing and stays the same.
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, again, &length, 0));
    EXPECT_EQ(hex(again, 32), hex(value, 32));

    // The last read left 32 here, so the length is set back to the size of word.
    length = 4;
    EXPECT_FALSE(CryptGetHashParam(hash, 3, word, &length, 0));
    EXPECT_EQ(GetLastError(), NTE_BAD_TYPE);

    EXPECT_TRUE(CryptDestroyHash(hash));
    EXPECT_FALSE(CryptDestroyHash(hash));
    EXPECT_EQ(GetLastError(), NTE_BAD_HASH);
    // A destroyed hash gives a different error from a finished one: the handle itself is no longer
    // known.
    EXPECT_FALSE(CryptHashData(hash, abc, 3, 0));
    EXPECT_EQ(GetLastError(), NTE_BAD_HASH);
    EXPECT_TRUE(CryptReleaseContext(aes, 0));
}

// Releasing a context does not destroy its hashes. The hash handle stays known, so the error names
// the context, and the hash still has to be destroyed or the teardown would count it as live.
TEST_F(CryptStandIn, HashOfAReleasedContextIsRefused)
{
    const HCRYPTPROV full = acquire(PROV_RSA_FULL);
    HCRYPTHASH hash = 0;
    ASSERT_TRUE(CryptCreateHash(full, CALG_SHA1, 0, 0, &hash));
    ASSERT_TRUE(CryptReleaseContext(full, 0));
    const BYTE a = 'a';
    EXPECT_FALSE(CryptHashData(hash, &a, 1, 0));
    EXPECT_EQ(GetLastError(), NTE_BAD_UID);
    EXPECT_TRUE(CryptDestroyHash(hash));
}

TEST_F(CryptStandIn, Base64WithAndWithoutLineBreaks)
{
    // printf ... | base64 (-w 64 for the long one)
    const std::string x100(100, 'x');
    // 64 characters, the encoding of 48 bytes. The 100 bytes below split into 48, 48 and 4, so two
    // full lines are followed by the eight characters of the last four bytes.
    const std::u16string line = u"eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4";
    // With line breaks on, the last line ends in CR LF too, however short it is; empty input gets
    // none.
    struct Case
    {
        std::string bytes;
        std::u16string noCrLf;
        std::u16string withCrLf;
    } cases[] = {
        {"", u"", u""},
        {"f", u"Zg==", u"Zg==\r\n"},
        {"fo", u"Zm8=", u"Zm8=\r\n"},
        {"foo", u"Zm9v", u"Zm9v\r\n"},
        {"foob", u"Zm9vYg==", u"Zm9vYg==\r\n"},
        {x100, line + line + u"eHh4eA==", line + u"\r\n" + line + u"\r\neHh4eA==\r\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(toBase64(c.bytes, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF), c.noCrLf)
            << c.bytes;
        EXPECT_EQ(toBase64(c.bytes, CRYPT_STRING_BASE64), c.withCrLf) << c.bytes;
    }

    const BYTE foo[] = {'f', 'o', 'o'};
    DWORD length = 0;
    ASSERT_TRUE(CryptBinaryToStringW(foo, 3, CRYPT_STRING_BASE64, nullptr, &length));
    EXPECT_EQ(length, 7u) << "four characters, CR LF and the NUL";
    char16_t text[8] = {};
    // Room for the text but not for its NUL.
    length = 6;
    EXPECT_FALSE(CryptBinaryToStringW(foo, 3, CRYPT_STRING_BASE64, text, &length));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(length, 7u);
    EXPECT_FALSE(CryptBinaryToStringW(foo, 3, 0x4 /* hex */, nullptr, &length));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(CryptStandIn, Base64Decoding)
{
    // White space is skipped wherever it stands. With a length of 8 reading stops before
    // "trailing", which would not decode.
    struct Good
    {
        std::u16string text;
        DWORD textLength; // 0: up to the NUL
        std::string bytes;
    } good[] = {
        {u"Zm9vYg==", 0, "foob"},
        {u"Zm9v\r\nYg==\r\n", 0, "foob"},
        {u" Zm8=\t", 0, "fo"},
        {u"Zm9vYg==trailing", 8, "foob"},
        {u"", 0, ""},
    };
    for (const Good &g : good) {
        DWORD size = 0;
        // Measured first, because the string below takes its size from the result.
        ASSERT_TRUE(CryptStringToBinaryW(g.text.c_str(), g.textLength, CRYPT_STRING_BASE64, nullptr,
                                         &size, nullptr, nullptr));
        EXPECT_EQ(size, g.bytes.size());
        std::string bytes(size, '\0');
        // Both start at a value the call should not leave, so the checks prove they were written.
        DWORD skipped = 9, used = 9;
        ASSERT_TRUE(CryptStringToBinaryW(g.text.c_str(), g.textLength, CRYPT_STRING_BASE64,
                                         reinterpret_cast<BYTE *>(&bytes[0]), &size, &skipped,
                                         &used));
        EXPECT_EQ(bytes, g.bytes);
        EXPECT_EQ(skipped, 0u);
        EXPECT_EQ(used, CRYPT_STRING_BASE64);
    }

    // In order: a lone character, padding cut short, data after the padding, a character outside
    // the alphabet, one outside ASCII, and a full group of four followed by a single character.
    const std::u16string bad[] = {u"Z", u"Zg=", u"Zg==Zg==", u"Z!==", u"Zm\u00e9=", u"Zm9vY"};
    for (const std::u16string &text : bad) {
        DWORD size = 0;
        SetLastError(0);
        EXPECT_FALSE(CryptStringToBinaryW(text.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &size,
                                          nullptr, nullptr))
            << QString::fromStdU16String(text).toStdString();
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }

    BYTE two[2];
    DWORD size = 2;
    EXPECT_FALSE(
        CryptStringToBinaryW(u"Zm9v", 0, CRYPT_STRING_BASE64, two, &size, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(size, 3u);
}

// A fault waits for a matching call, changes that one result and is then used up, so the same call
// made again succeeds.
TEST_F(CryptStandIn, ForcedFaultsFireOnceOnTheCallTheyName)
{
    // The second value is the error to report, the third the provider type it waits for.
    hooks::addCryptFault({hooks::CryptCall::AcquireContext, 5, PROV_RSA_AES});
    // The fourth value lets that many matching calls pass first.
    hooks::addCryptFault({hooks::CryptCall::HashData, 8, 0, 1});
    // The last value makes the call succeed while reporting a length of 0.
    hooks::addCryptFault({hooks::CryptCall::BinaryToString, 0, 0, 0, true});

    const HCRYPTPROV full = acquire(PROV_RSA_FULL); // another type: untouched
    HCRYPTPROV prov = 0;
    EXPECT_FALSE(CryptAcquireContextW(&prov, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT));
    EXPECT_EQ(GetLastError(), 5u);
    const HCRYPTPROV aes = acquire(PROV_RSA_AES);

    HCRYPTHASH hash = 0;
    ASSERT_TRUE(CryptCreateHash(aes, CALG_SHA1, 0, 0, &hash));
    const BYTE a = 'a';
    EXPECT_TRUE(CryptHashData(hash, &a, 1, 0)) << "the first call is skipped";
    EXPECT_FALSE(CryptHashData(hash, &a, 1, 0));
    EXPECT_EQ(GetLastError(), 8u);
    EXPECT_TRUE(CryptHashData(hash, &a, 1, 0));

    DWORD length = 99;
    EXPECT_TRUE(CryptBinaryToStringW(&a, 1, CRYPT_STRING_BASE64, nullptr, &length));
    EXPECT_EQ(length, 0u);
    EXPECT_TRUE(CryptBinaryToStringW(&a, 1, CRYPT_STRING_BASE64, nullptr, &length));
    // Four characters, CR LF and the NUL, now that the fault is spent.
    EXPECT_EQ(length, 7u);

    const auto calls = hooks::takeAcquireCalls();
    ASSERT_EQ(calls.size(), 3u);
    // The acquire that was made to fail is recorded too, between the two that succeeded.
    EXPECT_EQ(calls[1].provType, PROV_RSA_AES);
    EXPECT_EQ(calls[1].flags, CRYPT_VERIFYCONTEXT);
    EXPECT_FALSE(calls[1].hasContainer);

    EXPECT_TRUE(CryptDestroyHash(hash));
    EXPECT_TRUE(CryptReleaseContext(aes, 0));
    EXPECT_TRUE(CryptReleaseContext(full, 0));
}
