/*
 * Pins the byte layout a CXRHash exports and checks that Import restores it. Expected records are
 * spelled out byte by byte, so a layout change that Export and Import share still fails. The
 * object is also used directly, with createHash choosing the algorithm before Buffer hashes data
 * in one call. Damaged input is covered by bad magics and by a sweep over every shorter prefix.
 */
#include "CXRHash.h"
#include "KdCrypt.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace modeltest;

TEST(Hash, NewHashRecordIsPinned)
{
    const std::vector<uint8_t> golden = {
        0x48, 0x6D, 0xA3, 0x55,                         // magic
        0x00, 0x00, 0x00, 0x00,                         // no algorithm
        0x4B, 0xBF, 0xD2, 0x71, 0x00, 0x00, 0x00, 0x00, // empty value blob
        0x4B, 0xBF, 0xD2, 0x71, 0x00, 0x00, 0x00, 0x00, // empty salt blob
    };
    CXRHash h;
    EXPECT_EQ(exported(h), golden);
}

TEST(Hash, RecordRoundTripKeepsAlgorithmValueAndSalt)
{
    CXRHash h;
    ASSERT_EQ(h.createHash(kdwin::CALG_SHA_256), 0);
    const uint8_t digest[3] = {0xAB, 0xCD, 0xEF};
    h.value.Append(digest, 3);
    const uint8_t saltBytes[2] = {0x01, 0x02};
    h.salt.Append(saltBytes, 2);
    const std::vector<uint8_t> record = exported(h);
    // The algorithm id 0x800C follows the magic as 0C 80 00 00; each blob is its own magic, a
    // 32-bit length and the bytes, value before salt.
    EXPECT_EQ(record,
              (std::vector<uint8_t>{0x48, 0x6D, 0xA3, 0x55, 0x0C, 0x80, 0x00, 0x00, 0x4B, 0xBF,
                                    0xD2, 0x71, 0x03, 0x00, 0x00, 0x00, 0xAB, 0xCD, 0xEF, 0x4B,
                                    0xBF, 0xD2, 0x71, 0x02, 0x00, 0x00, 0x00, 0x01, 0x02}));
    CXRHash read;
    CUBuffer b = bufferOf(record);
    ASSERT_EQ(read.Import(b), 0);
    EXPECT_EQ(read.GetAlgId(), kdwin::CALG_SHA_256);
    EXPECT_EQ(bytesOf(read.value), (std::vector<uint8_t>{0xAB, 0xCD, 0xEF}));
    EXPECT_EQ(bytesOf(read.salt), (std::vector<uint8_t>{0x01, 0x02}));

    // An algorithm the hash object does not know leaves it without one.
    std::vector<uint8_t> unknown = record;
    // Byte 4 is the low byte of the algorithm id, so 0x800C becomes 0x8099. The object still holds
    // SHA-256 from the first import, so the 0 below shows that Import replaced it.
    unknown[4] = 0x99;
    CUBuffer u = bufferOf(unknown);
    ASSERT_EQ(read.Import(u), 0);
    EXPECT_EQ(read.GetAlgId(), 0u);
}

TEST(Hash, UsedAsAPlainHashObject)
{
    // SHA-256 of "abc" as UTF-16LE with its NUL.
    CXRHash h;
    ASSERT_EQ(h.createHash(kdwin::CALG_SHA_256), 0);
    CUBuffer data(u"abc");
    CUBuffer out;
    ASSERT_EQ(h.Buffer(&data, out), 0);
    EXPECT_EQ(out.GetSize(), 32u);
    EXPECT_EQ(out.GetData()[0], 0x54);
    EXPECT_EQ(out.GetData()[31], 0xDC);
    // Algorithm 0 is accepted and clears the previous choice.
    ASSERT_EQ(h.createHash(0), 0);
    EXPECT_EQ(h.GetAlgId(), 0u);
}

TEST(Hash, MissingOrWrongMagicAndCutShortRecords)
{
    CXRHash h;
    for (const std::vector<uint8_t> &bytes :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{0x48, 0x6D, 0xA3},
          std::vector<uint8_t>{0x49, 0x6D, 0xA3, 0x55, 0, 0, 0, 0}}) {
        CUBuffer b = bufferOf(bytes);
        EXPECT_EQ(code(h.Import(b)), code(BadFormat)) << bytes.size();
    }
    CXRHash full;
    full.createHash(kdwin::CALG_SHA1);
    const uint8_t v[2] = {1, 2};
    full.value.Append(v, 2);
    full.salt.Append(v, 1);
    // The record has 27 bytes: a prefix of 17 cuts the value, one of 26 lacks just the salt byte.
    // Below 4 bytes the magic itself is incomplete, hence the different code.
    sweepPrefixes(
        exported(full),
        [](CUBuffer &b) {
            CXRHash fresh;
            return fresh.Import(b);
        },
        [](size_t n) { return n < 4 ? BadFormat : InvalidData; });
}
