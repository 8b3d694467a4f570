// One line of the text log. A statement opens a line at a level, feeds it with
// <<, and the line reaches the file when the object ends. The file stays open
// between lines (a file moved or removed meanwhile is let go of and the log
// starts anew at its path) and is emptied once it has reached 2 MiB, so the log
// needs no rotation and no shut-down step.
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
    static void setFilePath(const std::string &path);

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
    std::string text; // the whole line, written with one write() when the object ends
    bool enabled;
};

// Lets overloads written for other types (taking KDLogLine&) also follow a
// factory directly: KDLogLine::trace() << someId.
template<typename T>
KDLogLine &operator<<(KDLogLine &&line, const T &item)
{
    return line << item;
}
