/*
 * Turns JSON text into a tree of values by recursive descent, with one byte position moving
 * through the caller's string. Object::parse runs a Parser on its own members at depth 1; object()
 * and array() read their items through value(), which tries one kind after another and goes back
 * into them one level deeper. The alternatives work because match() and number() restore the
 * position when they fail. A nested container is handed to its value only once read whole, while
 * the outermost object fills as it goes.
 */
#include "jsonxx.h"

#include <cstdio>
#include <locale>
#include <sstream>

namespace jsonxx {

void reportFailedCheck(const char *check, const char *file, int line)
{
    std::fprintf(stderr, "[JSONXX] expression '%s' failed at %s:%d -> ", check, file, line);
}

// Defined here, where Array and Object are complete types; destroying the unique_ptr members needs
// that.
Value::Value() = default;
Value::~Value() = default;

void Value::reset()
{
    string.reset();
    array.reset();
    object.reset();
    // number and boolean keep their old contents; Invalid is what stops get() from returning them.
    type = Kind::Invalid;
}

Array::Array() = default;
Array::~Array() = default;

void Array::reset()
{
    values.clear();
}

Object::Object() = default;
Object::~Object()
{
    reset();
}

void Object::reset()
{
    members.clear();
}

// The grammar, read byte by byte from the start of the text. Failed steps put
// back what they matched, so the next alternative sees the same input.
class Parser
{
public:
    explicit Parser(const std::string &text) : text(text) {}

    // Each pass reads one key, colon and value, and without a comma the brace must follow. Depth
    // 256 is still read; 257 is refused before its brace is consumed.
    bool object(Object &target, int depth)
    {
        target.reset();
        if (depth > MaxDepth || !match("{"))
            return false;
        if (match("}"))
            return true;
        for (;;) {
            String key;
            if (!string(key)) {
                // A comma before the closing brace is accepted.
                if (nextByte() == '}')
                    return match("}");
                return false;
            }
            if (!match(":"))
                return false;
            auto member = std::make_unique<Value>();
            if (!value(*member, depth))
                return match("}"); // a member without a value ends the list
            // A repeated key replaces the earlier value, so {"a":1,"a":2} leaves 2.
            target.members[key] = std::move(member);
            if (!match(","))
                return match("}");
        }
    }

private:
    static bool isSpace(int c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    bool readable() const { return position < text.size(); }
    // The unsigned cast keeps a byte such as 0xFF at 255, apart from the -1 that means end of
    // text.
    int peek() const { return readable() ? static_cast<unsigned char>(text[position]) : -1; }
    int get() { return readable() ? static_cast<unsigned char>(text[position++]) : -1; }

    void skipSpace()
    {
        while (isSpace(peek()))
            ++position;
    }

    // Only the "//" form exists; it runs to the end of its line.
    bool comment()
    {
        if (peek() != '/' || position + 1 >= text.size() || text[position + 1] != '/')
            return false;
        position += 2;
        while (readable() && text[position] != '\r' && text[position] != '\n')
            ++position;
        skipSpace();
        return true;
    }

    // White space and comments are skipped wherever the next byte decides.
    int nextByte()
    {
        skipSpace();
        while (comment()) {
        }
        return peek();
    }

    // A mismatch is forgiven when a comment starts there, so comments may stand before the token
    // or inside it. Failure goes back to the token's first byte, with leading white space already
    // passed.
    bool match(const char *token)
    {
        skipSpace();
        const size_t start = position;
        const char *next = token;
        while (*next && readable()) {
            if (text[position] == *next) {
                ++position;
                ++next;
            } else if (!comment()) {
                break;
            }
        }
        if (*next == '\0')
            return true;
        position = start;
        return false;
    }

    // The opening quote, double or single, is also the one that closes, so 'a"b' gives a"b. An
    // unterminated string leaves the position at the end of the text, where the alternatives tried
    // next fail too.
    bool string(String &target)
    {
        char quote = '"';
        if (!match("\"")) {
            if (nextByte() != '\'')
                return false;
            quote = static_cast<char>(get());
        }
        target.clear();
        while (readable()) {
            const char c = static_cast<char>(get());
            if (c == quote)
                return true;
            if (c != '\\') {
                target += c;
                continue;
            }
            if (!readable())
                return false;
            const char escaped = static_cast<char>(get());
            switch (escaped) {
            case '/':
            case '\\':
                target += escaped;
                break;
            case 'b':
                target += '\b';
                break;
            case 'f':
                target += '\f';
                break;
            case 'n':
                target += '\n';
                break;
            case 'r':
                target += '\r';
                break;
            case 't':
                target += '\t';
                break;
            case 'u':
                unicodeEscape(target);
                break;
            default:
                // Only the quote in use can be escaped: inside double quotes \' keeps its
                // backslash, as does an unknown escape such as \q.
                if (escaped == quote) {
                    target += escaped;
                } else {
                    target += '\\';
                    target += escaped;
                }
            }
        }
        return false;
    }

    // Four bytes are taken; their longest hexadecimal prefix gives one byte
    // (the low eight bits). Fewer than four bytes left give nothing.
    void unicodeEscape(String &target)
    {
        if (text.size() - position < 4) {
            // Moving to the end makes string() fail as unterminated.
            position = text.size();
            return;
        }
        unsigned value = 0;
        int digits = 0;
        for (; digits < 4; ++digits) {
            const char c = text[position + digits];
            int v = -1;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            if (v < 0)
                break;
            value = value * 16 + static_cast<unsigned>(v);
        }
        // All four bytes go even when fewer were digits: 0041 gives 'A', 20AC gives byte 0xAC, and
        // 12zz gives byte 0x12.
        position += 4;
        if (digits > 0)
            target += static_cast<char>(value & 0xFF);
    }

    // The stream extraction of the classic locale, whatever the process
    // locale says: "1.5" is one and a half everywhere.
    bool number(Number &target)
    {
        const size_t start = position;
        nextByte();
        size_t end = position;
        while (end < text.size()
               && std::string("0123456789+-.eE").find(text[end]) != std::string::npos)
            ++end;
        if (end == position) {
            position = start;
            return false;
        }
        std::istringstream stream(text.substr(position, end - position));
        stream.imbue(std::locale::classic());
        Number value = 0;
        stream >> value;
        if (stream.fail()) {
            position = start;
            return false;
        }
        // At end of stream tellg() reports -1, so the whole run counts as used; otherwise the
        // bytes the extraction left stay for the next step.
        const std::streamoff used
            = stream.eof() ? std::streamoff(end - position) : std::streamoff(stream.tellg());
        position += static_cast<size_t>(used);
        target = value;
        return true;
    }

    // A comma before the bracket is accepted: in [1,] value() fails at the bracket and the loop
    // ends with one item. An empty place is a null, so [1,,2] has three items.
    bool array(Array &target, int depth)
    {
        target.reset();
        if (depth > MaxDepth || !match("["))
            return false;
        if (match("]"))
            return true;
        do {
            auto item = std::make_unique<Value>();
            if (!value(*item, depth))
                break;
            target.values.push_back(std::move(item));
        } while (match(","));
        return match("]");
    }

    // depth: that of the container holding the value.
    bool value(Value &target, int depth)
    {
        // Each branch sets the type after its payload is in place, because get() dereferences the
        // pointer on the type's word alone. On failure the value stays Invalid.
        target.reset();
        String text;
        if (string(text)) {
            target.string = std::make_unique<String>(std::move(text));
            target.type = Kind::String;
            return true;
        }
        if (number(target.number)) {
            target.type = Kind::Number;
            return true;
        }
        const bool isTrue = match("true");
        if (isTrue || match("false")) {
            target.boolean = isTrue;
            target.type = Kind::Boolean;
            return true;
        }
        // The comma is only looked at, so the caller's match(",") still finds it: {"a":,"b":1}
        // makes a null.
        if (match("null") || nextByte() == ',') {
            target.type = Kind::Null;
            return true;
        }
        if (nextByte() == '[') {
            auto nested = std::make_unique<Array>();
            if (!array(*nested, depth + 1))
                return false;
            target.array = std::move(nested);
            target.type = Kind::Array;
            return true;
        }
        auto nested = std::make_unique<Object>();
        if (!object(*nested, depth + 1))
            return false;
        target.object = std::move(nested);
        target.type = Kind::Object;
        return true;
    }

    // A reference, so the text must outlive the parser.
    const std::string &text;
    // Never exceeds text.size(), which keeps the subtraction in unicodeEscape() from wrapping.
    size_t position = 0;
};

bool Object::parse(const std::string &text)
{
    Parser parser(text);
    return parser.object(*this, 1);
}

} // namespace jsonxx
