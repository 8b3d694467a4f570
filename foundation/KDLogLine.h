// One line of the text log. A statement opens a line at a level, feeds it with
// <<, and the line is queued, whole and in order, when the object ends. One
// background writer puts the queued lines into the file in batches; a FATAL
// line, flush(), a change of the log's path and the end of the process write
// everything queued before they return. The file stays open between batches
// (a file moved or removed meanwhile is let go of and the log starts anew at
// its path) and is emptied once it has reached 2 MiB, so the log needs no
// rotation.
//
// Texts fed as std::string or UTF-16 are values (names, addresses, anything a
// peer or a user chose): their control characters are written escaped ("\r",
// "\n", "\t", "\x1b"), and so are the code points a reader could take for a
// line break or that reorder what follows them (C1 controls as "\u0085",
// U+2028 and U+2029, the bidirectional overrides and isolates as "\u202e")
// and bytes that are no well-formed UTF-8 ("\x85"), so a value can never
// start a line of its own nor disguise one. A NUL-terminated narrow text is
// the program's own wording and is written as it stands.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <system_error>

class KDLogLine
{
public:
    explicit KDLogLine(int level);
    ~KDLogLine();
    KDLogLine(const KDLogLine &) = delete;
    KDLogLine &operator=(const KDLogLine &) = delete;

    static KDLogLine fatal() { return KDLogLine(1); }
    static KDLogLine warn() { return KDLogLine(2); }
    static KDLogLine info() { return KDLogLine(3); }
    static KDLogLine debug() { return KDLogLine(4); }
    static KDLogLine trace() { return KDLogLine(5); }

    bool isEnabled() const { return enabled; }

    static void setMaxLevel(int level);
    // Writes the lines queued for the former path there first.
    static void setFilePath(const std::string &path);
    // Returns once every line queued so far is in the file (or dropped, when
    // the file cannot be opened). Readers of the log in this process call it
    // before they read.
    static void flush();

    // "DD/MM/YYYY HH:MM:SS.mmm " followed by the level's tag, from one clock
    // reading so that the milliseconds belong to the second shown.
    static std::string prefix(std::chrono::system_clock::time_point when, int level);

    KDLogLine &operator<<(const char *text);
    KDLogLine &operator<<(const std::string &text);
    KDLogLine &operator<<(const char16_t *text);
    KDLogLine &operator<<(const std::u16string &text);
    KDLogLine &operator<<(bool value);
    KDLogLine &operator<<(unsigned short value);
    KDLogLine &operator<<(int value);
    KDLogLine &operator<<(unsigned int value);
    KDLogLine &operator<<(long value);
    KDLogLine &operator<<(unsigned long value);
    KDLogLine &operator<<(long long value);
    KDLogLine &operator<<(unsigned long long value);
    KDLogLine &operator<<(const std::system_error &error);

    static int maxLevel;
    static std::string &filePath;

private:
    void appendValue(const char *data, size_t size);

    std::string text; // the whole line, queued when the object ends
    int level;
    bool enabled;
};

// Lets overloads written for other types (taking KDLogLine&) also follow a
// factory directly: KDLogLine::trace() << someId.
template<typename T>
KDLogLine &operator<<(KDLogLine &&line, const T &item)
{
    return line << item;
}
