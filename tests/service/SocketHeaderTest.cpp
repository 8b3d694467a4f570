/*
 * Pins down the fixed 152-byte header at the start of a message from both sides: bytes laid out by
 * test helpers go into the parser, and bytes built by a request are read back offset by offset.
 * Expected check texts come from the local hash, so builder and parser cannot share a mistake
 * unnoticed. The result codes have a tested order: 3 for a short or null buffer, and 4 for the
 * magic ahead of both 7 for the check text and 5 for another type.
 */
#include "KDReplyTrueFalse.h"
#include "KDRequestConfigEntry.h"
#include "KDSocketStructure.h"
#include "MessageTestSupport.h"

#include <gtest/gtest.h>

using kdtest::Bytes;

namespace {

// FNV-1a written out again here, so the vectors are checked against a second
// computation and not only against the code under test.
uint32_t referenceFnv(const std::string &text)
{
    uint32_t h = 2166136261u;
    // Reading as unsigned char keeps bytes above 127 from being sign-extended into the upper bits
    // of h.
    for (unsigned char c : text) {
        h = h ^ c;
        h = static_cast<uint32_t>(uint64_t(h) * 16777619u);
    }
    return h;
}

TEST(SocketHeaderTest, CheckTextVectors)
{
    // The hash covers "KDSOCKET" followed by the digits, so the empty text still has a non-zero
    // result.
    const std::pair<std::string, std::string> vectors[] = {
        {"00000000", "3272172883"}, {"12345678", "1256942499"}, {"87654321", "206391707"},
        {"99999999", "3147893899"}, {"", "1598469363"},
    };
    for (const auto &v : vectors) {
        EXPECT_EQ(KD::headerCheckText(v.first), v.second) << v.first;
        EXPECT_EQ(std::to_string(referenceFnv("KDSOCKET" + v.first)), v.second) << v.first;
    }
}

TEST(SocketHeaderTest, ParseResults)
{
    KDSocketHeader out;
    const Bytes good = kdtest::handMessage(200, Bytes{1});
    auto parse = [&](const Bytes &bytes) {
        auto copy = kdtest::exactCopy(bytes.data(), bytes.size());
        return KDSocketStructure::parseHeader(copy.get(), static_cast<uint32_t>(bytes.size()), out);
    };

    EXPECT_EQ(parse(good), 0);
    EXPECT_EQ(out.type, 200u);
    EXPECT_EQ(out.size, 153u);
    EXPECT_EQ(out.timeStamp, kdtest::kStamp);

    EXPECT_EQ(parse(Bytes(good.begin(), good.begin() + 151)), 3) << "151 bytes with a good magic";
    EXPECT_EQ(parse(Bytes()), 3);
    EXPECT_EQ(KDSocketStructure::parseHeader(nullptr, 152, out), 3);

    Bytes badMagic = good;
    badMagic[7] = 'X';
    // A decimal hash starts with '0' only when it is zero, so this reliably spoils the text.
    badMagic[137] = '0'; // a wrong check text too: the magic is looked at first
    out.type = 0;
    EXPECT_EQ(parse(badMagic), 4);
    EXPECT_EQ(out.type, 0u) << "the output stays untouched after 4";

    for (size_t digit = 128; digit < 136; ++digit) {
        Bytes changed = good;
        // Wrapping '9' to '0' keeps the byte a digit. Changing a single byte always changes
        // FNV-1a, because the xor and the odd multiplier are both reversible, so 7 is certain for
        // each position.
        changed[digit] = changed[digit] == '9' ? '0' : static_cast<uint8_t>(changed[digit] + 1);
        out.type = 0;
        EXPECT_EQ(parse(changed), 7) << "digit at " << digit;
        EXPECT_EQ(out.type, 200u) << "the header is copied out even after 7";
    }

    // A digit field without a NUL is read as its whole nine bytes.
    const std::string nine = "123456789";
    // Nine digits fill bytes 128 to 136, right up to the check text at 137.
    const std::string nineCheck = std::to_string(referenceFnv("KDSOCKET" + nine));
    EXPECT_EQ(parse(kdtest::handMessage(200, Bytes{1}, nine.c_str(), nineCheck.c_str())), 0);
    // The size, sequence and package fields are not the header check's business.
    Bytes odd = good;
    kdtest::setLE(odd, 16, 7, 4);
    // The size field claims 99999 while the buffer holds 153 bytes, and the header is still
    // accepted.
    kdtest::setLE(odd, 24, 99999, 4);
    EXPECT_EQ(parse(odd), 0);
}

TEST(SocketHeaderTest, WrongTypeIsRefusedAfterTheHeader)
{
    KDReplyTrueFalse reply;
    EXPECT_EQ(kdtest::parse(reply, kdtest::handMessage(208, Bytes{1, 0, 0, 0, 0})), 5);
    Bytes bad = kdtest::handMessage(208, Bytes{1});
    // Type and magic are now both wrong; getting 4 shows the header is judged before the type.
    bad[0] = 'k';
    EXPECT_EQ(kdtest::parse(reply, bad), 4);
}

TEST(SocketHeaderTest, BuiltHeader)
{
    KDRequestConfigEntry request;
    // Forty units overrun the 32-unit name field at bytes 64 to 127.
    const std::u16string forty(40, u'n');
    request.setName(forty.c_str());
    const char *bytes = request.toByteArray();
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(request.getSize(), 152);
    const uint8_t *b = reinterpret_cast<const uint8_t *>(bytes);

    EXPECT_EQ(std::string(bytes, 8), "KDSOCKET");
    EXPECT_EQ(static_cast<int64_t>(kdtest::getLE(b + 8, 8)), request.getTimestamp());
    EXPECT_EQ(kdtest::getLE(b + 16, 4), 0u) << "sequenceNo";
    EXPECT_EQ(kdtest::getLE(b + 20, 4), 0u) << "totalPackage";
    EXPECT_EQ(kdtest::getLE(b + 24, 4), 152u);
    EXPECT_EQ(kdtest::getLE(b + 28, 4), 121u);
    for (int i = 32; i < 64; ++i)
        EXPECT_EQ(b[i], 0) << i;
    for (int unit = 0; unit < 31; ++unit)
        EXPECT_EQ(kdtest::getLE(b + 64 + 2 * unit, 2), uint64_t(u'n')) << unit;
    EXPECT_EQ(kdtest::getLE(b + 126, 2), 0u) << "the name is cut to 31 units and a NUL";

    const std::string digits(bytes + 128, 8);
    for (char c : digits)
        EXPECT_TRUE(c >= '0' && c <= '9');
    EXPECT_EQ(b[136], 0);
    const std::string check = std::to_string(referenceFnv("KDSOCKET" + digits));
    // A 32-bit value has at most ten digits, so the text and its NUL fit in the 15 bytes from 137.
    EXPECT_EQ(std::string(bytes + 137), check);
    for (size_t i = 137 + check.size(); i < 152; ++i)
        EXPECT_EQ(b[i], 0) << i;

    KDSocketHeader out;
    EXPECT_EQ(KDSocketStructure::parseHeader(bytes, 152, out), 0);
    EXPECT_EQ(out.getName(), forty.substr(0, 31));

    // A null name changes nothing; an empty one leaves 64 zero bytes.
    request.setName(nullptr);
    // The full forty units are still there: the cut happens when the bytes are written, not in
    // setName().
    EXPECT_EQ(request.getName(), forty);
    request.setName(u"");
    // The bytes are built again and b is set again, so nothing relies on the buffer staying in
    // place.
    b = reinterpret_cast<const uint8_t *>(request.toByteArray());
    for (int i = 64; i < 128; ++i)
        EXPECT_EQ(b[i], 0) << i;
}

TEST(SocketHeaderTest, AllocationLimits)
{
    KDRequestConfigEntry request;
    EXPECT_EQ(request.allocateBuffer(-1), 1);
    EXPECT_EQ(request.getSize(), 0);
    EXPECT_EQ(request.getBuffer(), nullptr);
    // The same object allocates normally after the refused size.
    EXPECT_EQ(request.allocateBuffer(10), 0);
    EXPECT_EQ(request.getSize(), 10);
}

} // namespace
