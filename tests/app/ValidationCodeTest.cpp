// The validation code's parts that need no web service: the random digits and
// the check digits the web service recognises (its request is tested against
// the web-service stand-in with the kit).
#include "KDValidationCode.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(ValidationCode, CheckDigitsAreTheRemainderLessTheOffsetOnTwoDigits)
{
    const struct
    {
        const char *code;
        int modulus;
        int offset;
        const char *expected;
    } cases[] = {
        {"123456", 97, 3, "12345669"},      // 123456 % 97 = 72, less 3
        {"000000", 97, 3, "00000003"},      // |0 - 3|, padded
        {"abc", 97, 50, "abc50"},           // not a number: taken as 0
        {"123456", 0, 7, "12345600"},       // no modulus: "00"
        {"999999", 1000, -5, "9999991004"}, // more than two digits are kept whole
    };
    for (const auto &c : cases)
        EXPECT_EQ(KD::ValidationCode::withCheckDigits(c.code, c.modulus, c.offset), c.expected)
            << c.code << " " << c.modulus << " " << c.offset;
}

TEST(ValidationCode, RandomDigitsHaveTheCountAskedFor)
{
    EXPECT_EQ(KD::ValidationCode::randomDigits(0), "");
    EXPECT_EQ(KD::ValidationCode::randomDigits(-3), "");
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString code = KD::ValidationCode::randomDigits(6);
        EXPECT_TRUE(QRegularExpression("^[0-9]{6}$").match(code).hasMatch());
        seen.insert(code);
    }
    EXPECT_GT(seen.size(), 15) << "codes repeat far too often";
}

} // namespace
