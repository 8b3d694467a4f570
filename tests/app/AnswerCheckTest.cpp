// The secret answer checked against the hash forms the service keeps (vectors
// computed apart from the program). The answers are compared, never printed.
#include "KDAnswerCheck.h"

#include <gtest/gtest.h>

namespace {

// "Rex": SHA-256 of its UTF-16LE units and NUL, and the Base64 SHA-1 of the
// same bytes followed by the salt bytes 0a 1b 2c 3d 4e 5f 60 71.
const std::u16string kRex256 = u"5ab35591c033109c32150a73586894a82d0b7c6e5c4b0a1a2ea0d5b72b383003";
const std::u16string kRexSha1 = u"3hWVdKQeZ8oLEJ+7JLZigmk3jiU=";
const std::u16string kSalt = u"ChssPU5fYHE=";
// "Médor", SHA-256 form: the units are hashed, not a narrow encoding.
const std::u16string kMedor256
    = u"92a9b645d206de595892a2345fd32bcab712a0f7333aef4bc79a73084cad26b3";

TEST(SecretAnswerHashes, StoredFormsDecideTheVerdict)
{
    struct Case
    {
        const char *name;
        QString answer;
        std::u16string hash256, hash, salt;
        bool accepted;
    };
    const Case cases[] = {
        {"SHA-256 form", "Rex", kRex256, u"", u"", true},
        {"SHA-256 of accented units", QStringLiteral("Médor"), kMedor256, u"", u"", true},
        {"salted SHA-1 form", "Rex", u"", kRexSha1, kSalt, true},
        {"other letter case", "rex", kRex256, kRexSha1, kSalt, false},
        {"leading space", " Rex", kRex256, u"", u"", false},
        {"trailing space", "Rex ", u"", kRexSha1, kSalt, false},
        {"empty answer", "", kRex256, u"", u"", false},
        // A SHA-256 form present decides alone, even when it fails.
        {"SHA-256 form wins", "Rex", kMedor256, kRexSha1, kSalt, false},
        {"upper-case hex", "Rex", QString::fromStdU16String(kRex256).toUpper().toStdU16String(),
         u"", u"", false},
        {"older hash without salt", "Rex", u"", kRexSha1, u"", false},
        {"wrong salt", "Rex", u"", kRexSha1, u"AAAAAAAAAAA=", false},
        {"salt not Base64", "Rex", u"", kRexSha1, u"***", false},
        {"nothing stored", "Rex", u"", u"", u"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KD::AnswerCheck::matches(c.answer, c.hash256, c.hash, c.salt), c.accepted)
            << c.name;
}

} // namespace
