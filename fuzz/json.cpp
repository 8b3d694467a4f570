// The web service's JSON answers: parse, then visit every value by kind as
// the callers' typed look-ups do.
#include "FuzzSupport.h"

#include "jsonxx.h"

#include <string>

namespace {

void visit(const jsonxx::Value &value, int depth);

void visitObject(const jsonxx::Object &object, int depth)
{
    for (const auto &member : object.kv_map()) {
        (void)object.has<jsonxx::String>(member.first);
        visit(*member.second, depth + 1);
    }
}

void visit(const jsonxx::Value &value, int depth)
{
    // The parser bounds the nesting; a deeper tree is a fault of its own.
    if (depth > jsonxx::MaxDepth + 1)
        __builtin_trap();
    switch (value.kind()) {
    case jsonxx::Kind::Number:
        (void)value.get<jsonxx::Number>();
        break;
    case jsonxx::Kind::String:
        (void)value.get<jsonxx::String>().size();
        break;
    case jsonxx::Kind::Boolean:
        (void)value.get<jsonxx::Boolean>();
        break;
    case jsonxx::Kind::Array: {
        const jsonxx::Array &array = value.get<jsonxx::Array>();
        for (size_t i = 0; i < array.size(); ++i)
            visit(array.at(i), depth + 1);
        break;
    }
    case jsonxx::Kind::Object:
        visitObject(value.get<jsonxx::Object>(), depth);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kdfuzz::init();
    jsonxx::Object object;
    object.parse(std::string(reinterpret_cast<const char *>(data), size));
    // Members read before a failure stay, and callers may still look at them.
    visitObject(object, 0);
    return 0;
}
