// The tolerant JSON reader: one table of texts, their result and members.
#include "jsonxx.h"

#include <gtest/gtest.h>
#include <locale>
#include <sstream>

namespace {

// Parses JSON texts and compares the verdict and the resulting tree, the tree being flattened into
// one compact string. The two describe overloads recurse into each other: the object one walks the
// members, the value one renders scalars and arrays and hands nested objects back, so one of them
// has to be declared ahead. A table of cases is checked through that string. Two further tests
// cover number parsing under a global locale with a decimal comma, and what lookups return and
// print when a member is absent or of another kind.
std::string describe(const jsonxx::Value &value);

std::string describe(const jsonxx::Object &object)
{
    std::string out = "{";
    for (const auto &member : object.kv_map()) {
        // Only the brace is in the string before the first member, so a size above 1 means a comma
        // is due.
        if (out.size() > 1)
            out += ",";
        out += member.first + ":" + describe(*member.second);
    }
    return out + "}";
}

// N number, S string (bytes outside printable ASCII as \xNN), B boolean, Z null.
std::string describe(const jsonxx::Value &value)
{
    switch (value.kind()) {
    case jsonxx::Kind::Number: {
        std::ostringstream s;
        // A new stream takes the global locale; the classic one keeps the decimal point and leaves
        // out digit grouping. Default precision is six significant digits, so -1.5e3 shows as
        // N-1500.
        s.imbue(std::locale::classic());
        s << value.get<jsonxx::Number>();
        return "N" + s.str();
    }
    case jsonxx::Kind::String: {
        std::string out = "S'";
        // Read as unsigned char, byte 0xE9 prints as \xE9; a signed char would be widened to a
        // negative int first.
        for (unsigned char c : value.get<jsonxx::String>()) {
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
        return out + "'";
    }
    case jsonxx::Kind::Boolean:
        return value.get<jsonxx::Boolean>() ? "B1" : "B0";
    case jsonxx::Kind::Null:
        return "Z";
    case jsonxx::Kind::Array: {
        const auto &array = value.get<jsonxx::Array>();
        std::string out = "[";
        for (size_t i = 0; i < array.size(); ++i)
            out += (i ? "," : "") + describe(array.at(i));
        return out + "]";
    }
    case jsonxx::Kind::Object:
        return describe(value.get<jsonxx::Object>());
    default:
        return "?";
    }
}

TEST(Json, TextsAndWhatTheyGive)
{
    struct Case
    {
        std::string text;
        bool ok;
        std::string members; // checked when ok
    };
    // The outer object plus 255 arrays make 256 nested containers, which still parse; one array
    // more is refused.
    const std::string deep255 = "{\"a\":" + std::string(255, '[') + std::string(255, ']') + "}";
    const std::string deep256 = "{\"a\":" + std::string(256, '[') + std::string(256, ']') + "}";
    const Case cases[] = {
        {"{}", true, "{}"},
        {" {  \n\t } ", true, "{}"},
        {"{\"result\":\"true\"}", true, "{result:S'true'}"},
        {"{\"a\":1,\"b\":\"x\",}", true, "{a:N1,b:S'x'}"},
        {"{\"a\":}", true, "{}"},
        {"{'a':'b', \"c\": 'it''s'}", false, ""},
        {"{'a':'b', \"c\": 'd\\'e'}", true, "{a:S'b',c:S'd'e'}"},
        {"{ // note\n \"a\": // value next\n 2, // and\r\n\"b\"://\n'c'}", true, "{a:N2,b:S'c'}"},
        {"{ /* note */ \"a\": 2 }", false, ""},
        {"{\"a\":,\"b\":1}", true, "{a:Z,b:N1}"},
        {"{\"a\":[1,,2]}", true, "{a:[N1,Z,N2]}"},
        {"{\"a\":\"\\u0041\\u00e9\\u00zz\\uzzzzB\"}", true, "{a:S'A\\xE9\\x00B'}"},
        {"{\"a\":\"\\/\\\\\\b\\f\\n\\r\\t\\x\\'\"}", true,
         "{a:S'/\\\\x08\\x0C\\x0A\\x0D\\x09\\x\\''}"},
        {"{\"a\":1} trailing bytes {", true, "{a:N1}"},
        {"true", false, ""},
        {"[1]", false, ""},
        {"", false, ""},
        {"{\"a\":-1.5e3, \"b\":true, \"c\":false, \"d\":null}", true, "{a:N-1500,b:B1,c:B0,d:Z}"},
        {"{\"a\":\"unterminated", false, ""},
        {"{\"a\":\"x\\", false, ""},
        {"{\"a\":\"\\u00", false, ""},
        {"{\"a\":1 \"b\":2}", false, ""},
        {"{\"a\":1e}", false, ""},
        {"{\"a\":{\"b\":[true,{\"c\":\"d\"}]}}", true, "{a:{b:[B1,{c:S'd'}]}}"},
        {"{\"k\":1,\"k\":2}", true, "{k:N2}"},
        {deep255, true, "{a:" + std::string(255, '[') + std::string(255, ']') + "}"},
        {deep256, false, ""},
        {"{\"a\":" + std::string(10000, '['), false, ""},
        {std::string(10000, '['), false, ""},
    };
    for (const Case &c : cases) {
        jsonxx::Object object;
        // Shortened so that a failure on the 10000-bracket texts stays readable.
        const std::string shown = c.text.substr(0, 60);
        ASSERT_EQ(object.parse(c.text), c.ok) << shown;
        if (c.ok) {
            EXPECT_EQ(describe(object), c.members) << shown;
        }
    }
}

// A decimal comma, as a French process locale would bring.
struct CommaPunct : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};

TEST(Json, NumbersIgnoreTheProcessLocale)
{
    // The locale owns the facet and deletes it, so the bare new needs no matching delete.
    const std::locale saved
        = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    jsonxx::Object object;
    const bool ok = object.parse("{\"a\":1.5,\"b\":2,5}");
    // Restored before the first assertion, since a failing ASSERT returns at once and would leave
    // the comma locale to later tests.
    std::locale::global(saved);
    EXPECT_FALSE(ok); // "2,5" is the number 2 followed by a stray 5
    // The failed parse keeps the members it read before the error.
    ASSERT_TRUE(object.has<jsonxx::Number>("a"));
    EXPECT_EQ(object.get<jsonxx::Number>("a"), 1.5);
}

TEST(Json, LookupsOfAbsentOrOtherKindMembersPrintAndGiveEmpty)
{
    jsonxx::Object object;
    ASSERT_TRUE(object.parse("{\"result\":false, \"message\":true, \"text\":\"yes\"}"));
    EXPECT_TRUE(object.has<jsonxx::Boolean>("message"));
    EXPECT_FALSE(object.has<jsonxx::String>("message"));
    EXPECT_FALSE(object.has<jsonxx::Boolean>("Message")); // keys are case-sensitive

    testing::internal::CaptureStderr();
    EXPECT_EQ(object.get<jsonxx::String>("missing"), "");
    const std::string missing = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(missing.rfind("[JSONXX] expression 'has<T>(key)' failed at ", 0), 0u) << missing;
    EXPECT_EQ(missing.substr(missing.size() - 4), " -> ");
    EXPECT_EQ(missing.find('\n'), std::string::npos);

    testing::internal::CaptureStderr();
    EXPECT_EQ(object.get<jsonxx::String>("result"), "");
    EXPECT_FALSE(object.get<jsonxx::Boolean>("text"));
    const std::string other = testing::internal::GetCapturedStderr();
    // Two checks fail for each: the member's presence with that kind, then its kind.
    size_t count = 0;
    for (size_t at = other.find("[JSONXX]"); at != std::string::npos;
         at = other.find("[JSONXX]", at + 1))
        ++count;
    EXPECT_EQ(count, 4u);
    EXPECT_NE(other.find("'is<T>()'"), std::string::npos);

    EXPECT_EQ(object.get<jsonxx::String>("text"), "yes");
    EXPECT_TRUE(object.get<jsonxx::Boolean>("message"));
}

} // namespace
