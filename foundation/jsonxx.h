// Reader of the small JSON answers of the web service: values, arrays and
// objects, a tolerant parser that fills an object from a text, and typed
// member lookups. A lookup that finds nothing of the asked kind prints a
// diagnostic on the standard error stream and hands back an empty value, so
// a surprising answer never stops the program.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace jsonxx {

using Number = double;
using String = std::string; // the bytes as they stood in the text
using Boolean = bool;
class Array;
class Object;

// Nesting of arrays and objects beyond this depth fails the parse: a hostile
// answer must not be able to exhaust the stack.
constexpr int MaxDepth = 256;

enum class Kind { Number = 0, String, Boolean, Null, Array, Object, Invalid };

class Value
{
public:
    Value();
    ~Value();
    Value(const Value &) = delete;
    Value &operator=(const Value &) = delete;

    void reset();
    Kind kind() const { return type; }

    template<typename T>
    bool is() const;
    // The payload when the value has kind T; else a diagnostic and an empty T.
    template<typename T>
    const T &get() const;

private:
    friend class Parser;
    Kind type = Kind::Invalid;
    Number number = 0;
    Boolean boolean = false;
    std::unique_ptr<String> string;
    std::unique_ptr<Array> array;
    std::unique_ptr<Object> object;
};

class Array
{
public:
    Array();
    ~Array();
    void reset();
    size_t size() const { return values.size(); }
    const Value &at(size_t index) const { return *values.at(index); }

private:
    friend class Parser;
    std::vector<std::unique_ptr<Value>> values;
};

class Object
{
public:
    using Map = std::map<std::string, std::unique_ptr<Value>>;

    Object();
    ~Object();
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    // Empties the object, then reads one object from the start of the text;
    // what follows its closing brace is not looked at. On false the object
    // may hold the members read before the failure.
    bool parse(const std::string &text);
    void reset();

    template<typename T>
    bool has(const std::string &key) const;
    // The member's payload when present with kind T; else one or two
    // diagnostics and an empty T.
    template<typename T>
    const T &get(const std::string &key) const;

    size_t size() const { return members.size(); }
    const Map &kv_map() const { return members; }

private:
    friend class Parser;
    Map members;
};

// Writes "[JSONXX] expression '<check>' failed at <file>:<line> -> " to the
// standard error stream, without a line end.
void reportFailedCheck(const char *check, const char *file, int line);

#define JSONXX_CHECK(expression)                                                                   \
    do {                                                                                           \
        if (!(expression))                                                                         \
            ::jsonxx::reportFailedCheck(#expression, __FILE__, __LINE__);                          \
    } while (0)

// What a failed lookup hands back: one empty value per kind, never a member.
template<typename T>
const T &emptyValue()
{
    static const T empty{};
    return empty;
}

template<typename T>
bool Value::is() const
{
    if constexpr (std::is_same<T, Number>::value)
        return type == Kind::Number;
    else if constexpr (std::is_same<T, String>::value)
        return type == Kind::String;
    else if constexpr (std::is_same<T, Boolean>::value)
        return type == Kind::Boolean;
    else if constexpr (std::is_same<T, Array>::value)
        return type == Kind::Array;
    else
        return std::is_same<T, Object>::value && type == Kind::Object;
}

template<typename T>
const T &Value::get() const
{
    JSONXX_CHECK(is<T>());
    if (!is<T>())
        return emptyValue<T>();
    if constexpr (std::is_same<T, Number>::value)
        return number;
    else if constexpr (std::is_same<T, String>::value)
        return *string;
    else if constexpr (std::is_same<T, Boolean>::value)
        return boolean;
    else if constexpr (std::is_same<T, Array>::value)
        return *array;
    else
        return *object;
}

template<typename T>
bool Object::has(const std::string &key) const
{
    const auto it = members.find(key);
    return it != members.end() && it->second->is<T>();
}

template<typename T>
const T &Object::get(const std::string &key) const
{
    JSONXX_CHECK(has<T>(key));
    const auto it = members.find(key);
    if (it == members.end())
        return emptyValue<T>();
    return it->second->get<T>();
}

} // namespace jsonxx
