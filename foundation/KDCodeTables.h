// Fixed code-to-text lookups: web-category ids, socket message codes,
// weekdays and protection levels. Each has a fallback text, so a code the
// service invents later still prints as something readable.
#pragma once

#include "KDLogLine.h"

#include <cstdint>
#include <string>

namespace KD {

// Ids below 100 are web categories, 100 and above category groups. A type of
// its own so that log lines can print it unsigned without changing how plain
// ints print.
enum CategoryID : int32_t {};

// Protection level of a profile; one byte in every record that carries it.
enum UserLevel : uint8_t {
    LevelUndefined = 0,
    LevelChild = 1,
    LevelPreTeenager = 2,
    LevelTeenager = 3,
    LevelAdult = 4,
    LevelChild6Years = 5,
    LevelCustom = 6,
    LevelParent = 7,
};

// "Child 3+", "Teenager 13+", ...; "Unknown" outside 0 to 7.
const std::string &toString(UserLevel level);

// French display label of a category or group; "Undefined" for an id without one.
std::string categoryLabel(int id);
// Symbolic name ("ALCOHOL_TOBACO", "PARENT_SEX"); "UNDEFINED" for an id without one.
std::string categoryName(int id);
// Constant name of a message code ("REPLY_TRUE_FALSE"); "UNKNOWN" for 0 and
// "Undefined - <code as unsigned>" for a code without a name.
std::string messageTypeName(int code);
// "Sun" to "Sat" by the argument's low byte; "Undefined" otherwise.
std::string dayName(int day);

KDLogLine &operator<<(KDLogLine &line, CategoryID id);
KDLogLine &operator<<(KDLogLine &line, UserLevel level);

} // namespace KD
