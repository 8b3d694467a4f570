// A request read from a message cut short keeps every field it held: no
// field is taken from the part that did arrive.
#include "KDRequestAllowCategory.h"
#include "KDRequestChangePassword.h"
#include "KDRequestEnableUser.h"
#include "KDRequestSetSafeSearch.h"
#include "KDSocketStructure.h"
#include "MessageTestSupport.h"

#include <gtest/gtest.h>

using kdtest::Bytes;
using kdtest::handMessage;

namespace {

// The message with its payload cut to `keep` bytes and the header's size
// saying so, as a peer that sent a short message would.
Bytes cut(uint32_t type, const std::string &payloadHex, size_t keep)
{
    Bytes payload = kdtest::fromHex(payloadHex);
    payload.resize(keep);
    return handMessage(type, payload);
}

int readInto(KDSocketStructure &message, const Bytes &bytes)
{
    return message.fromByteArray(reinterpret_cast<const char *>(bytes.data()),
                                 uint32_t(bytes.size()));
}

TEST(RequestPartialRead, ShortPayloadChangesNoField)
{
    // Id 7, old password "a", new password "bc"; cut inside the new one.
    KDRequestChangePassword password;
    password.setUserId(1);
    password.setOldPassword(u"x");
    password.setPassword(u"y");
    const std::string passwordHex = "07000000 02000000 6100 04000000 62006300";
    for (size_t keep : {2, 4, 10, 16}) {
        EXPECT_EQ(readInto(password, cut(116, passwordHex, keep)),
                  KDSocketStructure::PARSE_TOO_SHORT)
            << keep;
        EXPECT_EQ(password.getUserId(), 1) << keep;
        EXPECT_EQ(password.getOldPassword(), u"x") << keep;
        EXPECT_EQ(password.getPassword(), u"y") << keep;
    }
    ASSERT_EQ(readInto(password, cut(116, passwordHex, 18)), KDSocketStructure::PARSE_OK);
    EXPECT_EQ(password.getUserId(), 7);
    EXPECT_EQ(password.getOldPassword(), u"a");
    EXPECT_EQ(password.getPassword(), u"bc");

    // Id 6 and a byte: the id alone is not taken.
    KDRequestEnableUser enable;
    enable.setUserId(2);
    enable.setEnabled(1);
    EXPECT_EQ(readInto(enable, cut(114, "06000000 00", 4)), KDSocketStructure::PARSE_TOO_SHORT);
    EXPECT_EQ(enable.getUserId(), 2);
    EXPECT_EQ(enable.getEnabled(), 1);

    KDRequestSetSafeSearch safeSearch;
    safeSearch.setUserId(3);
    safeSearch.setState(1);
    EXPECT_EQ(readInto(safeSearch, cut(132, "06000000 00000000", 6)),
              KDSocketStructure::PARSE_TOO_SHORT);
    EXPECT_EQ(safeSearch.getUserId(), 3);
    EXPECT_EQ(safeSearch.getState(), 1);

    // A list: a count over the limit is bad data, a short list too short.
    KDRequestAllowCategory categories;
    categories.setUserId(4);
    EXPECT_EQ(readInto(categories, cut(110, "06000000 c9000000", 8)),
              KDSocketStructure::PARSE_BAD_DATA);
    EXPECT_EQ(readInto(categories, cut(110, "06000000 01000000 0c000000", 12)),
              KDSocketStructure::PARSE_TOO_SHORT);
    EXPECT_EQ(categories.getUserId(), 4);
    EXPECT_EQ(categories.getCount(), 0u);
}

} // namespace
